#pragma once

#include "replay/MatchRecord.h"

#include <memory>
#include <string>

class GameEngine;
class MatchRecordStore;

// Keeps the record of the game being played, fed by the match manager at
// the rack, the strike, the evaluation and the end of the turn; the record
// is saved after every settled shot when a store is set. Main thread only.
class MatchRecorder
{
public:
    MatchRecorder();
    ~MatchRecorder();

    // Records go into this folder; "" keeps them in memory only.
    void setFolder(const std::string& folder);
    // Off: nothing is recorded (a replay shown on the table records nothing).
    void setEnabled(bool on) { enabled = on; }

    // A game was racked. stage: the quest stage laid out, or null.
    void gameStarted(const GameEngine& table, int gameKind, int gameMode, int firstTurn, float cueStartX,
                     float cueStartY, const QuestData* stage, int stageIndex, const std::string& player0,
                     const std::string& player1);
    // The engine just took a strike.
    void shotStarted(const GameEngine& table);
    void shotEvaluated(int result);
    // Online, the opponent's shot: the shooter's positions as received, before
    // they replace this table's own, and how far this table's own simulation
    // was from them (the largest difference, table px).
    void shotAdopted(const float* x16, const float* y16, const bool* alive16, double desync);
    // The turn is settled: the table as the next shot finds it. Saves.
    void shotSettled(const GameEngine& table);

    bool recording() const { return active; }
    const MatchRecord& record() const { return rec; }
    // The file of the current game ("" when not saved).
    std::string currentPath() const;
    // The last settled shot and the table before it, for watching it again.
    bool hasLastShot() const { return active && !rec.shots.empty(); }
    const RecordTable& tableBeforeLastShot() const { return before; }

private:
    std::unique_ptr<MatchRecordStore> store;
    std::string fileName;
    bool enabled = true;
    bool active = false;
    bool shotOpen = false;
    MatchRecord rec;
    RecordShot pending;
    RecordTable settled; // as the last turn ended (or the rack)
    RecordTable before;  // as the last recorded shot found it
};
