/*
 * Builds the record of a game in memory and saves it after each settled shot. gameStarted must
 * come first; each shot then runs from shotStarted through shotEvaluated and, if a peer's table is
 * taken over, shotAdopted, to shotSettled. The shotOpen flag ties these together: calls outside an
 * open shot are ignored.
 */
#include "match/MatchRecorder.h"

#include "match/MatchRecordStore.h"
#include "physics/GameEngine.h"
#include "replay/RecordTable.h"

#include <algorithm>
#include <cmath>
#include <ctime>

MatchRecorder::MatchRecorder() = default;
MatchRecorder::~MatchRecorder() = default;

void MatchRecorder::setFolder(const std::string& folder)
{
    store = folder.empty() ? nullptr : std::make_unique<MatchRecordStore>(folder);
    // Clearing the name stops a game already under way from being saved in the new folder; the
    // next gameStarted picks a fresh one.
    fileName.clear();
}

std::string MatchRecorder::currentPath() const
{
    return store && !fileName.empty() ? store->pathOf(fileName) : std::string();
}

void MatchRecorder::gameStarted(const GameEngine& table, int gameKind, int gameMode, int firstTurn, float cueStartX,
                                float cueStartY, const QuestData* stage, int stageIndex, const std::string& player0,
                                const std::string& player1)
{
    // The setting is sampled once per game, so changing enabled midway has no effect until the
    // next start.
    active = enabled;
    shotOpen = false;
    fileName.clear();
    if (!active)
        return;
    rec = MatchRecord();
    rec.gameKind = gameKind;
    rec.gameMode = gameMode;
    rec.firstTurn = firstTurn;
    rec.cueStartX = cueStartX;
    rec.cueStartY = cueStartY;
    rec.rack = recordTableOf(table);
    if (gameMode == 0 && stage != nullptr) {
        rec.stage = *stage;
        rec.stageIndex = stageIndex < 0 ? 0 : stageIndex;
    }
    // Names are cut to 64 bytes; shorter ones pass whole.
    rec.players[0] = player0.substr(0, 64);
    rec.players[1] = player1.substr(0, 64);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    rec.started = stamp;
    // The rack is the baseline for judging whether the cue ball was moved before the first shot.
    settled = rec.rack;
    if (store)
        fileName = store->newName();
}

void MatchRecorder::shotStarted(const GameEngine& table)
{
    // A shot refused here never opens, so the later calls for it change nothing.
    if (!active || int(rec.shots.size()) >= MatchRecord::MAX_SHOTS)
        return;
    const RecordShot* last = rec.shots.empty() ? nullptr : &rec.shots.back();
    if (last != nullptr && turnEndsGame(last->result))
        return;
    pending = RecordShot();
    const GameEngine::StrikeInputs& s = table.getLastStrike();
    // Anything but 1 counts as player 0, which keeps the ruleStates index below within 0 and 1.
    pending.shooter = table.currentPlayer == 1 ? 1 : 0;
    const RecordTable now = recordTableOf(table);
    pending.cueX = now[0].x;
    pending.cueY = now[0].y;
    // The comparison is exact: a cue ball settled at x 1.0 and now at 1.2 was placed by hand,
    // while an untouched one matches.
    pending.placed = now[0].x != settled[0].x || now[0].y != settled[0].y;
    pending.forceX = s.forceX;
    pending.forceY = s.forceY;
    pending.side = s.side;
    pending.vert = s.vert;
    pending.calledPocket = table.ruleStates[pending.shooter].calledPocket;
    before = now;
    shotOpen = true;
}

void MatchRecorder::shotEvaluated(int result)
{
    if (shotOpen)
        pending.result = result;
}

void MatchRecorder::shotAdopted(const float* x16, const float* y16, const bool* alive16, double desync)
{
    if (!shotOpen)
        return;
    pending.adopted = true;
    // All three arrays must hold at least 16 entries, indexed by ball number.
    for (size_t i = 0; i < 16; ++i) {
        pending.peerX[i] = x16[i];
        pending.peerY[i] = y16[i];
        pending.peerOnTable[i] = alive16[i];
    }
    pending.desync = desync;
}

void MatchRecorder::shotSettled(const GameEngine& table)
{
    if (!shotOpen)
        return;
    shotOpen = false;
    pending.after = recordTableOf(table);
    settled = pending.after;
    rec.shots.push_back(pending);
    // The whole record is written each time, so a shot missed by a failed save is included in the
    // next successful one.
    if (store && !fileName.empty())
        store->save(fileName, rec);
}
