#pragma once

#include "physics/CueStrike.h"
#include "physics/GameEngine.h"
#include "physics/TableState.h"

#include <box2d/b2_body.h>

#include <initializer_list>
#include <memory>

struct PlacedBall
{
    int ball;
    float x, y; // table px
};

// A table of `kind` with only the listed balls in play (the others parked on
// player 0's rail) and the break over, as a state a search can be given.
inline TableState tableWith(unsigned kind, std::initializer_list<PlacedBall> balls)
{
    auto table = std::make_unique<GameEngine>(kind, nullptr);
    table->setBall(240.0f, 220.0f);
    table->breakShot = false;
    int slot = 0;
    for (int i = 1; i < GameEngine::BALL_COUNT; ++i) {
        bool listed = false;
        for (const PlacedBall& b : balls)
            listed = listed || b.ball == i;
        if (listed)
            continue;
        const b2Vec2 p = GameEngine::getRailSlotPos(0, slot++);
        table->setBallPos(i, p.x, p.y);
        table->ballRemove(i);
        table->railBalls[0].push_back(table->getBallBody(i));
    }
    for (const PlacedBall& b : balls)
        table->setBallPos(b.ball, b.x, b.y);
    return TableState::of(*table);
}

// Strikes a shot as the match manager does on a copy of `state`, placing the cue ball and
// calling the pocket first when asked; returns the copy after the evaluation.
struct Struck
{
    std::unique_ptr<GameEngine> table;
    int result = 0;
    int firstHit = 0;
};

inline Struck strikeOnCopy(const TableState& state, float dirX, float dirY, int power, float spinX, float spinY,
                           const float* place = nullptr, int pocket = -1)
{
    Struck s;
    s.table = state.build();
    GameEngine& t = *s.table;
    if (place != nullptr)
        t.setBallPos(0, place[0], place[1]);
    if (pocket >= 0)
        t.ruleStates[t.currentPlayer].calledPocket = pocket;
    strikeCue(t, CueStrike{dirX, dirY, power, spinX, spinY}, UnitAim::RENORMALISED);
    for (int i = 0; i < 60 * 120 && t.shotRunning; ++i)
        t.tick(GameEngine::STEP_LENGTH);
    s.firstHit = t.ruleStates[t.currentPlayer].firstHitBall;
    s.result = t.checkTurnResult();
    return s;
}
