#pragma once

#include "physics/TableState.h"
#include "quest/QuestShot.h"

#include <atomic>
#include <vector>

class TaskPool;

// How hard a search looks: how many candidates it weighs and how long it may
// take. Every level sees the same table.
struct TurnOptions
{
    int potCandidates = 240; // pot and bank shots weighed, at most
    int safeties = 24;       // safety shots weighed, at most
    int placements = 4;      // cue-ball places weighed with ball in hand, besides where it stands
    int robust = 4;          // best pots struck again as near misses before one is chosen
    float missAim = 0.004f;  // radians either side, for those near misses
    int missPower = 3;       // power steps either way
    double seconds = 1.0;    // time budget
};

// What the shooter does with the turn, in the order a player does it.
struct TurnPlan
{
    bool placed = false;            // ball in hand: the cue ball goes to (cueX, cueY)
    float cueX = 0.0f, cueY = 0.0f; // table px
    int pocket = -1;                // 8-ball on the 8: the pocket to call; -1 otherwise
    QuestShot shot;                 // direction, power 1-100, spin point
    int target = 0;                 // the ball the shot is aimed at
    bool potAttempt = false;        // meant to pot a ball (not a safety or the break)
    double score = 0.0;
    int candidates = 0;     // candidates built
    int scored = 0;         // candidates struck on private tables
    bool outOfTime = false; // the budget ended the search before every candidate was struck
};

// The search of one turn of 8-ball or 9-ball for the player on turn in
// `table`: ghost-ball aims at every legal target and open pocket, straight
// and off one cushion, with cut, power and spin variations, each struck on a
// private copy of the table and judged by the table's own rules; a pot of
// the shooter's ball scores, and more so where the cue ball stops with balls
// to pot next; fouls and scratches cost; a miss is weighed as a safety by what
// it leaves the opponent. With ball in hand it also chooses the cue ball's
// place; on the 8 the pocket to call; on the break a hard break.
namespace TurnSearch {
TurnPlan plan(const TableState& table, bool ballInHand, const TurnOptions& options, TaskPool* pool,
              const std::atomic<bool>* cancel = nullptr);

// The balls the player on turn may aim at.
std::vector<int> legalTargets(const TableState& table);

// A legal shot found without striking anything: the easiest ghost-ball aim
// (straight at a legal ball when none is open) at a medium power; what a
// search that runs out of time before its first result plays.
TurnPlan quickPlan(const TableState& table);
} // namespace TurnSearch
