/*
 * Strikes the shots of a saved match again without a display and prints one line per shot saying
 * whether the table came out as recorded. Control runs from reading the file, through racking a
 * HeadlessReplay, to a loop that plays shots until the replay is done. The report goes to out and
 * refusals go to err; a failed rack shares exit status 3 with a shot that differs.
 */
#include "physics/sim/SimReplay.h"

#include "replay/MatchRecordFile.h"
#include "replay/MatchReplay.h"
#include "replay/PhysicsFingerprint.h"

#include <cstdio>
#include <ostream>

namespace {
const char* kindName(int kind)
{
    return kind == 1 ? "9-ball" : "8-ball";
}

const char* modeName(int mode)
{
    return mode == 0 ? "quest stage" : (mode == 2 ? "online" : "two players");
}

const char* resultName(int r)
{
    switch (r) {
    case 1:
        return "plays again";
    case 0:
        return "turn passes";
    case -1:
        return "foul";
    case -2:
        return "foul, 9 re-spotted";
    case -3:
        return "re-rack";
    case 10:
        return "shooter wins";
    case 20:
        return "shooter loses";
    default:
        return "?";
    }
}
} // namespace

int runSimReplay(const std::string& path, std::ostream& out, std::ostream& err)
{
    const MatchRecordFile::ReadResult read = MatchRecordFile::read(path);
    if (!read.ok) {
        err << "pocketpool-sim: " << path << ": " << read.reason << "\n";
        return 1;
    }
    const MatchRecord& rec = read.record;
    out << path << ": " << kindName(rec.gameKind) << ", " << modeName(rec.gameMode);
    // stageIndex counts from 0, so index 0 is printed as stage 1.
    if (rec.gameMode == 0)
        out << " " << rec.stageIndex + 1;
    out << ", " << rec.shots.size() << " shots, physics " << read.fingerprint << "\n";

    HeadlessReplay headless(rec);
    MatchReplay& replay = headless.replay();
    std::string reason;
    if (!replay.rack(reason)) {
        err << "pocketpool-sim: " << path << ": " << reason << "\n";
        return 3;
    }
    int same = 0;
    while (!replay.done()) {
        const int n = replay.nextShot() + 1;
        // Copied before playShot, because the lines printed afterwards still need the recorded
        // shooter, result and desync.
        const RecordShot shot = replay.upcoming();
        const ShotCheck c = replay.playShot();
        char line[160];
        // The result is padded to 18 characters, the length of "foul, 9 re-spotted", so the
        // verdicts line up. The buffer is reused below, which works because each piece is written
        // to out first.
        std::snprintf(line, sizeof line, "shot %3d  player %d  power %3d  aim %7.2f  %-18s  ", n, shot.shooter + 1,
                      shot.power(), shot.aimDegrees(), resultName(c.result));
        out << line;
        if (c.identical) {
            ++same;
            out << "identical";
        } else {
            out << "DIFFERS:";
            if (!c.settled)
                out << " still rolling after " << c.steps << " steps;";
            if (!c.resultSame)
                out << " recorded " << resultName(shot.result) << ";";
            if (c.ballsMoved > 0) {
                std::snprintf(line, sizeof line, " %d balls elsewhere, up to %.6g px", c.ballsMoved, c.largestGap);
                out << line;
            }
        }
        if (shot.adopted) {
            std::snprintf(line, sizeof line, "  (positions adopted from the shooter; desync %.6g px)", shot.desync);
            out << line;
        }
        out << "\n";
    }
    out << same << " of " << rec.shots.size() << " shots identical\n";
    // A record without shots counts as reproduced: 0 of 0 gives status 0.
    return same == int(rec.shots.size()) ? 0 : 3;
}
