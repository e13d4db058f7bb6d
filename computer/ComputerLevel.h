#pragma once

#include "search/TurnSearch.h"

// The computer's levels. They differ in how many candidates the search
// weighs and in how steady the hand is (seeded noise on aim and power),
// never in what they see of the table.
enum class ComputerLevel
{
    EASY = 0,
    MEDIUM = 1,
    HARD = 2,
};

struct LevelTraits
{
    TurnOptions search;
    float aimNoise = 0.0f;   // standard deviation, degrees
    float powerNoise = 0.0f; // standard deviation, fraction of the power
};

LevelTraits levelTraits(ComputerLevel level);
// "easy", "medium", "hard".
const char* levelName(ComputerLevel level);
// The level of a name above; false for any other text.
bool levelFromName(const char* name, ComputerLevel& out);
