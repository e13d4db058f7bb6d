#include "computer/ComputerLevel.h"

#include <cstring>

LevelTraits levelTraits(ComputerLevel level)
{
    LevelTraits t;
    TurnOptions& o = t.search;
    switch (level)
    {
    case ComputerLevel::EASY:
        o.potCandidates = 12;
        o.safeties = 4;
        o.placements = 1;
        o.robust = 0;
        o.seconds = 0.6;
        t.aimNoise = 1.1f;
        t.powerNoise = 0.12f;
        break;
    case ComputerLevel::MEDIUM:
        o.potCandidates = 80;
        o.safeties = 12;
        o.placements = 2;
        o.robust = 2;
        o.missAim = 0.006f;
        o.seconds = 1.2;
        t.aimNoise = 0.4f;
        t.powerNoise = 0.06f;
        break;
    case ComputerLevel::HARD:
        o.potCandidates = 240;
        o.safeties = 24;
        o.placements = 4;
        o.robust = 5;
        o.missAim = 0.003f;
        o.seconds = 1.6;
        t.aimNoise = 0.08f;
        t.powerNoise = 0.02f;
        break;
    }
    return t;
}

const char* levelName(ComputerLevel level)
{
    switch (level)
    {
    case ComputerLevel::EASY:
        return "easy";
    case ComputerLevel::MEDIUM:
        return "medium";
    case ComputerLevel::HARD:
        return "hard";
    }
    return "easy";
}

bool levelFromName(const char* name, ComputerLevel& out)
{
    for (ComputerLevel l : {ComputerLevel::EASY, ComputerLevel::MEDIUM, ComputerLevel::HARD})
        if (name != nullptr && std::strcmp(name, levelName(l)) == 0)
        {
            out = l;
            return true;
        }
    return false;
}
