#pragma once

#include "quest/QuestData.h"
#include "quest/QuestShot.h"

#include <vector>

// Searches for a winning shot sequence of a stage: depth first over shots
// that each pot a ball the mission allows, every candidate simulated on the
// engine from a fresh layout (so the sequence replays exactly).
class StageSolver
{
public:
    struct Result
    {
        bool solved = false;
        std::vector<QuestShot> shots;
        int simulatedShots = 0; // shots struck on the engine, prefixes included
    };

    // budget: shots struck on the engine before giving up; without spin only
    // centre-ball shots are tried.
    static Result solve(const QuestData& stage, int budget, bool spin = true);
};
