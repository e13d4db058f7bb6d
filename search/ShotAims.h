#pragma once

#include "quest/QuestShot.h"

#include <array>
#include <vector>

// Aim geometry of a shot search, on the table's pixel face: ghost-ball aims
// at a target for each open pocket (straight in or off one cushion), straight
// at a target, and the near misses a player's hand makes of a shot.
namespace ShotAims {
constexpr float BALL = 14.625f; // radius, table px
// Pocket centres by pocket number, table px.
constexpr float POCKETS[6][2] = {{48.25f, 679.0f}, {29.5f, 363.25f},   {361.75f, 679.0f},
                                 {361.75f, 46.0f}, {381.25f, 363.25f}, {48.25f, 46.0f}};
// Where a ball's centre stops against each cushion: left, right, bottom, top (table px).
constexpr float RAIL_LEFT = 62.875f, RAIL_RIGHT = 350.875f, RAIL_BOTTOM = 59.125f, RAIL_TOP = 669.625f;

enum AimKind
{
    AIM_POT = 0,      // the target straight at the pocket
    AIM_BANK = 1,     // the target off one cushion into the pocket
    AIM_STRAIGHT = 2, // full at the target's centre
};

// The balls as the search sees them (table px).
struct Layout
{
    std::array<float, 16> x{}, y{};
    std::array<bool, 16> onTable{};
    std::vector<int> targets; // balls the shooter may aim at
    std::array<bool, 6> open{true, true, true, true, true, true};
};

struct AimLine
{
    float angle = 0.0f; // radians, the cue ball's direction
    float cost = 0.0f;  // lower is easier
    int target = 0;
    int pocket = -1; // -1 for AIM_STRAIGHT
    AimKind kind = AIM_STRAIGHT;
    float cut = 1.0f; // cosine between the cue ball's path and the target's
    int blockers = 0; // balls in the way of the cue ball or of the target
};

// Ghost-ball aims for every target and open pocket whose cut is at most about
// 78 degrees, banks off each cushion when asked, then a straight aim at every
// target; in order of cost (the order is the same on every machine).
std::vector<AimLine> aims(const Layout& table, bool banks);

// The ghost ball that sends a ball at (bx, by) towards (px, py): the unit
// direction (ux, uy), the cue ball's centre at contact (gx, gy) and the
// distance; false when the points lie closer than a pixel.
bool ghostBall(float bx, float by, float px, float py, float& ux, float& uy, float& gx, float& gy, float& distance);

// Balls other than `a` and `b` whose centres lie closer than two radii to the
// segment from (x1, y1) to (x2, y2).
int blockersOnPath(const Layout& table, float x1, float y1, float x2, float y2, int a, int b);

// How many targets could be potted straight in from the cue ball at (cx, cy):
// a clear path to the ghost ball and from the target to the pocket, and a cut
// with a cosine of at least minCut.
int pottable(const Layout& table, float cx, float cy, float minCut);

// A shot along `angle` radians.
QuestShot shotAt(float angle, int power, float spinX, float spinY);

// A shot's near misses: the aim `aim` radians to either side, the power
// `power` steps either way (kept within 1-100).
std::array<QuestShot, 4> nearMisses(const QuestShot& shot, float aim, int power);
} // namespace ShotAims
