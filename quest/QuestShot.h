#pragma once

#include <string>
#include <vector>

// One shot as a player enters it: the cue's unit direction, the power handle
// (1-100) and the spin point (offset from the spin control's centre, within 56).
struct QuestShot
{
    float dirX = 0.0f;
    float dirY = 1.0f;
    int power = 0;
    float spinX = 0.0f;
    float spinY = 0.0f;

    // "dirX dirY power spinX spinY" shots separated by ";", floats written so
    // that they read back to the same bits.
    static std::string formatList(const std::vector<QuestShot>& shots);
    // False on any malformed shot (missing or non-finite number, power outside 1-100).
    static bool parseList(const std::string& text, std::vector<QuestShot>& out);
};
