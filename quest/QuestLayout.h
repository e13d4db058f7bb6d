#pragma once

#include "quest/QuestData.h"

class GameEngine;

// Puts a stage's balls on a table. The game's play scene and the stage tools
// share this, so a stored solution meets the table exactly as the game lays it out.
namespace QuestLayout {
// Number of the ball listed at i: i + 1, and in mission 1 the numbering skips the 8.
int ballNumber(const QuestData& stage, int i);
// Racks afresh, then puts the cue ball and the listed balls at their places,
// the other balls out of play at their parking places and, in mission 1, the
// key ball at its own place. Returns how many balls stand where the placement
// check would refuse them (on another ball, a cushion or off the table).
int placeBalls(GameEngine& table, const QuestData& stage);
} // namespace QuestLayout
