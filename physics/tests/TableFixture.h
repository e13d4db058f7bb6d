#pragma once

#include "physics/GameEngine.h"

#include <box2d/b2_body.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Listener that records what the table reported.
class RecordingListener : public GameEngineListener
{
public:
    void Step(float) override
    {
        ++steps;
        order.push_back("step");
    }
    void StepEnd(float) override { ++stepEnds; }
    void Turn_Run_start() override
    {
        log.push_back("start");
        order.push_back("start");
    }
    void Turn_Run_end() override
    {
        log.push_back("end");
        order.push_back("end");
    }
    void Hole_TurnEvent(int pocket, int ball) override
    {
        turnHoles.emplace_back(pocket, ball);
        order.push_back("hole " + std::to_string(ball));
    }
    void Hole_Event(int pocket, int ball, bool respotted) override { holes.push_back({pocket, ball, respotted}); }
    void Hole_EventEnd() override { ++holeEventEnds; }
    void OnDestroyPenaltyBody(b2Body* body, bool byHit) override { destroyed.emplace_back(body, byHit); }
    void onBlockBodyCollide(b2Body* body) override { blockHits.push_back(body); }

    struct Hole
    {
        int pocket;
        int ball;
        bool respotted;
    };

    int steps = 0;
    int stepEnds = 0;
    int holeEventEnds = 0;
    std::vector<std::string> log;               // shot start and end
    std::vector<std::string> order;             // shot events, captures and steps as they came
    std::vector<std::pair<int, int>> turnHoles; // (pocket, ball)
    std::vector<Hole> holes;
    std::vector<std::pair<b2Body*, bool>> destroyed;
    std::vector<b2Body*> blockHits;
};

// A fresh 8-ball table with its listener.
struct Table
{
    RecordingListener events;
    std::unique_ptr<GameEngine> engine;

    explicit Table(unsigned int kind = 0) : engine(std::make_unique<GameEngine>(kind, &events))
    {
        engine->setBall(240.0f, 220.0f);
    }

    // Moves every ball not in `keep` far above the table and out of play.
    void keepOnly(std::initializer_list<int> keep)
    {
        for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
            bool kept = false;
            for (int k : keep)
                kept = kept || k == i;
            if (!kept) {
                engine->setBallPos(i, 40.0f + 40.0f * float(i), 2000.0f);
                engine->ballRemove(i);
            }
        }
    }

    b2Body* ball(int i) const { return engine->getBallBody(i); }
    BallData* data(int i) const { return engine->getBallData(i); }
    float px(int i) const { return engine->getBallPosPx(i).x; }
    float py(int i) const { return engine->getBallPosPx(i).y; }

    // Steps until the shot is over or `limit` steps have run; returns the steps run.
    int runShot(int limit = 60 * 120)
    {
        int n = 0;
        while (engine->shotRunning && n < limit) {
            engine->tick(GameEngine::STEP_LENGTH);
            ++n;
        }
        return n;
    }

    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            engine->tick(GameEngine::STEP_LENGTH);
    }
};
