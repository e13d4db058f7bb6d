#pragma once

#include "physics/GameEngine.h"
#include "quest/QuestData.h"
#include "quest/QuestShot.h"

#include <deque>
#include <memory>

// A quest stage on a headless table: the stage layout, shots struck as the
// game strikes them, and the quest result of each shot. Used by the stage
// tools and the campaign checks; the game's match manager does the same work
// with its pictures.
class QuestTable : public GameEngineListener
{
public:
    static constexpr int MAX_SHOT_STEPS = 60 * 120; // a shot still rolling after 2 min counts as failed

    explicit QuestTable(const QuestData& stage);
    ~QuestTable();
    QuestTable(const QuestTable&) = delete;
    QuestTable& operator=(const QuestTable&) = delete;

    // Lays the stage out afresh (balls, parked balls, blocks) with its full shot count.
    void layout();
    // Strikes one shot and runs it to rest; 10 cleared, 20 failed, 0 play on,
    // -1 when the stage is already over.
    int shoot(const QuestShot& shot);
    // Plays shots from a fresh layout; the last result (-1 for no shots).
    int play(const std::vector<QuestShot>& shots);

    GameEngine& engine() { return *table; }
    const QuestData& stage() const { return data; }
    int shotsLeft() const { return shots; }
    bool over() const { return finished; }
    // Balls placed where the placement check refused them, and blocks the engine refused.
    int refusedBalls() const { return badBalls; }
    int refusedBlocks() const { return badBlocks; }
    // Number of the ball listed at i (mission 1 skips the 8).
    int ballNumber(int i) const;
    int pocketedThisShot() const { return pocketed; }
    bool wrongPocketThisShot() const { return wrongPocket; }

    void Hole_TurnEvent(int pocket, int ball) override;

private:
    void addBlocks();

    QuestData data;
    std::unique_ptr<GameEngine> table;
    std::deque<PenaltyBlock> blocks; // stable addresses: the engine keeps pointers
    int shots = 0;
    bool finished = false;
    bool wrongPocket = false;
    int pocketed = 0;
    int badBalls = 0;
    int badBlocks = 0;
};
