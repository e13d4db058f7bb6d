#pragma once

#include "physics/PenaltyBlock.h"
#include "replay/MatchRecord.h"

#include <deque>
#include <memory>
#include <string>

class GameEngine;

// How one re-struck shot compared with the record.
struct ShotCheck
{
    bool identical = false; // every position, flag and the evaluation as recorded
    bool settled = true;    // the balls came to rest within the step limit
    int steps = 0;          // world steps from the strike to rest
    int result = 0;         // the evaluation here
    bool resultSame = true;
    int ballsMoved = 0;      // balls whose position or flag differ
    double largestGap = 0.0; // largest position difference, table px
};

// Strikes a recorded game again on a table, shot by shot, doing to the
// engine what the match manager did: the rack, the placed cue ball, the
// called pocket, the strike, the evaluation, a re-rack, the end-of-turn
// snap and, online, the adopted positions. The engine is not owned and must
// be fresh (just constructed with the record's game kind).
class MatchReplay
{
public:
    static constexpr int MAX_SHOT_STEPS = 60 * 600; // ten simulated minutes

    MatchReplay(GameEngine& table, const MatchRecord& record);
    ~MatchReplay();
    MatchReplay(const MatchReplay&) = delete;
    MatchReplay& operator=(const MatchReplay&) = delete;

    // Racks the table as the record's game began. False with a reason when the
    // rack here differs from the recorded one (then nothing can match).
    bool rack(std::string& reason);

    int shotCount() const;
    int nextShot() const { return next; }
    bool done() const;
    // The shot about to be struck (valid while !done()).
    const RecordShot& upcoming() const;

    // A shot in two halves, so a window can show the balls rolling between
    // them: beginShot puts the cue ball, calls the pocket and strikes; the
    // caller ticks until the engine's shotRunning is false; finishShot
    // evaluates, settles the table and compares.
    void beginShot();
    ShotCheck finishShot(int steps);
    // Both halves with the steps run here.
    ShotCheck playShot();

    GameEngine& engine() { return table; }
    const MatchRecord& record() const { return rec; }

private:
    void layOut();
    void placeCueBall(double x, double y);

    GameEngine& table;
    const MatchRecord& rec;
    std::deque<PenaltyBlock> blocks; // stable addresses: the engine keeps pointers
    int next = 0;
};

// A record struck again on a headless table of its own.
class HeadlessReplay
{
public:
    explicit HeadlessReplay(const MatchRecord& record);
    ~HeadlessReplay();
    MatchReplay& replay() { return *play; }

private:
    std::unique_ptr<GameEngine> table;
    std::unique_ptr<MatchReplay> play;
};
