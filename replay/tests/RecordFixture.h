#pragma once

#include "physics/GameEngine.h"
#include "replay/MatchRecord.h"
#include "replay/RecordTable.h"

#include <vector>

// A strike as a test gives it: force and tip offsets (table px).
struct TestStrike
{
    float forceX = 0.0f, forceY = 100.0f;
    float side = 0.0f, vert = 0.0f;
};

// Plays strikes on a table and writes down what they did, the way the match
// manager's record is made: evaluation, re-rack, and player 0's end-of-turn snap.
inline MatchRecord playEightBall(const std::vector<TestStrike>& strikes)
{
    GameEngine t(0, nullptr);
    t.setGameMode(1);
    MatchRecord rec;
    rec.gameMode = 1;
    t.setBall(rec.cueStartX, rec.cueStartY);
    rec.rack = recordTableOf(t);
    int player = 0;
    for (const TestStrike& s : strikes) {
        RecordShot shot;
        shot.shooter = player;
        t.currentPlayer = player;
        shot.cueX = recordPx(t.getBallPosX(0));
        shot.cueY = recordPx(t.getBallPosY(0));
        shot.forceX = s.forceX;
        shot.forceY = s.forceY;
        shot.side = s.side;
        shot.vert = s.vert;
        shot.calledPocket = t.ruleStates[player].calledPocket;
        t.applyForce(0, s.forceX, s.forceY, s.side, s.vert);
        while (t.shotRunning)
            t.tick(GameEngine::STEP_LENGTH);
        shot.result = t.checkTurnResult();
        if (shot.result == -3)
            t.setBall(rec.cueStartX, rec.cueStartY);
        if (player == 0)
            for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
                t.setBallPos(i, t.getBallPosPx(i).x, t.getBallPosPx(i).y);
        shot.after = recordTableOf(t);
        rec.shots.push_back(shot);
        if (shot.result == 10 || shot.result == 20)
            break;
        if (shot.result != 1)
            player ^= 1;
    }
    return rec;
}

inline std::vector<TestStrike> someStrikes()
{
    return {{2.0f, 99.9f, 0.0f, 0.0f},
            {-40.0f, 55.0f, 3.0f, -4.0f},
            {25.0f, -60.0f, -2.0f, 5.0f},
            {70.0f, 20.0f, 0.0f, 8.0f},
            {-10.0f, -80.0f, 6.0f, 0.0f}};
}
