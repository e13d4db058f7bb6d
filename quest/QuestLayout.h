#pragma once

#include "quest/QuestData.h"

class GameEngine;

// Puts a stage's balls on a table. The game's play scene and the stage tools
// share this, so a stored solution meets the table exactly as the game lays it out.
namespace QuestLayout
{
// Table px of the parking place of ball n (1-15) far above the table; (0, 0) otherwise.
void parkingPos(int ball, float& x, float& y);
// Number of the ball listed at i: i + 1, and in mission 1 the numbering skips the 8.
int ballNumber(const QuestData& stage, int i);
// True when ball n is on the table in the stage's layout (the cue ball always is).
bool inPlay(const QuestData& stage, int ball);
// Racks afresh, then puts the cue ball and the listed balls at their places,
// the other balls out of play at their parking places and, in mission 1, the
// key ball at its own place. Returns how many balls stand where the placement
// check would refuse them (on another ball, a cushion or off the table).
int placeBalls(GameEngine& table, const QuestData& stage);
}  // namespace QuestLayout
