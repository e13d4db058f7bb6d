#pragma once

#include <cstdint>
#include <string>

// Lays out quest stages along the campaign's difficulty curve. The first
// stages each teach one thing; later ones mix missions, add balls, blocks
// with several hits and covered pockets. Every ball and block passes the
// engine's placement checks.
class StageGenerator
{
public:
    static constexpr int TEACHING_STAGES = 8;

    // The entry text of stage `index` (0-based) for one attempt; a different
    // attempt gives a different layout. The shot count is a generous first
    // value; shotsFor() gives the final one from the solution's length.
    static std::string make(int index, uint64_t attempt);
    // True for the stage that teaches spin: it is kept only when centre-ball
    // shots cannot clear it.
    static bool needsSpin(int index);
    // The shot limit of stage `index` whose solution takes `solutionShots`.
    static int shotsFor(int index, int solutionShots);
    // The entry with its shot count replaced.
    static std::string withShots(const std::string& entry, int shots);
};
