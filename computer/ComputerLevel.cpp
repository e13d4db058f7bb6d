/*
 * Maps each level to its search options and hand noise, and converts between levels and their
 * names.
 */
#include "computer/ComputerLevel.h"

#include <cstring>

LevelTraits levelTraits(ComputerLevel level)
{
    LevelTraits t;
    // What a case does not set keeps its TurnOptions default, such as missAim for EASY.
    TurnOptions& o = t.search;
    switch (level) {
    case ComputerLevel::EASY:
        o.potCandidates = 10;
        o.safeties = 4;
        o.placements = 1;
        o.robust = 0;
        o.seconds = 0.6;
        t.aimNoise = 1.3f;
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
        // A draw of one standard deviation turns power 50 into 53.
        t.powerNoise = 0.06f;
        break;
    case ComputerLevel::HARD:
        o.potCandidates = 400;
        o.safeties = 32;
        o.placements = 6;
        o.robust = 12;
        o.missAim = 0.0015f;
        o.seconds = 1.6;
        t.aimNoise = 0.05f;
        t.powerNoise = 0.015f;
        break;
    }
    return t;
}

const char* levelName(ComputerLevel level)
{
    switch (level) {
    case ComputerLevel::EASY:
        return "easy";
    case ComputerLevel::MEDIUM:
        return "medium";
    case ComputerLevel::HARD:
        return "hard";
    }
    // Reached for a value outside the three enumerators, for instance one cast from an int.
    return "easy";
}

bool levelFromName(const char* name, ComputerLevel& out)
{
    // Compares with levelName, so the spellings stay in one place. Case matters, and out is
    // untouched when nothing matches. A new level has to be added to this list too.
    for (ComputerLevel l : {ComputerLevel::EASY, ComputerLevel::MEDIUM, ComputerLevel::HARD})
        if (name != nullptr && std::strcmp(name, levelName(l)) == 0) {
            out = l;
            return true;
        }
    return false;
}
