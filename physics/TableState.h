#pragma once

#include "physics/GameEngine.h"
#include "physics/PlayerRuleState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A table between shots as plain values: the rules' records and every ball's
// place (metres and angle, exact) and whether it is in play. Taken on the
// table's own thread, it lets any thread build a private table that plays on
// from the same place, as a search needs. Obstacles are not kept.
struct TableState
{
    struct Ball
    {
        float x = 0.0f, y = 0.0f; // m
        float angle = 0.0f;       // rad
        bool onTable = false;
    };

    uint32_t gameKind = 0; // 0 8-ball, 1 9-ball
    int gameMode = 1;
    int questRuleKind = 0;
    int32_t currentPlayer = 0;
    bool breakShot = false;
    PlayerRuleState rules[2];
    std::array<Ball, GameEngine::BALL_COUNT> balls;
    std::array<std::vector<int>, 2> rail; // ball numbers parked on each player's rail, in order

    static TableState of(const GameEngine& table);
    // A new table in this state; the listener is not owned and may be null.
    std::unique_ptr<GameEngine> build(GameEngineListener* listener = nullptr) const;
    // Puts a table of the same game kind into this state, every ball at rest.
    void applyTo(GameEngine& table) const;

    // Table px of ball i.
    float pxX(int i) const { return balls[size_t(i)].x * GameEngine::PX_PER_METRE; }
    float pxY(int i) const { return balls[size_t(i)].y * GameEngine::PX_PER_METRE; }
};
