#pragma once

#include "physics/GameEngine.h"

#include <memory>
#include <vector>

// One pocketed ball, in capture order.
struct SimCapture
{
    int ball = 0;
    int pocket = 0;
};

// A fresh rack with the listener that records what a shot did.
class SimTable : public GameEngineListener
{
public:
    // kind 0 8-ball, 1 9-ball; cue position in table px.
    SimTable(unsigned int kind, float cueX, float cueY);

    GameEngine& engine() { return *table; }
    // Steps the world until every ball has stopped; returns the steps run.
    int runShot(int maxSteps);
    const std::vector<SimCapture>& captures() const { return captured; }

    void Step(float dt) override { ++steps; }
    void Hole_TurnEvent(int pocket, int ball) override { captured.push_back({ball, pocket}); }

private:
    std::unique_ptr<GameEngine> table;
    std::vector<SimCapture> captured;
    int steps = 0;
};
