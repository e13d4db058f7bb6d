// pocketpool-sim: the table physics and rules on the command line.

#include "physics/sim/SimArgs.h"
#include "physics/sim/SimBench.h"
#include "physics/sim/SimReplay.h"
#include "physics/sim/SimTable.h"

#include <json/json.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifndef POCKETPOOL_DEFAULT_SHOTS
// The build may supply this path. runBench falls back on it when --shots is not given and refuses
// it unless it names a regular file.
#define POCKETPOOL_DEFAULT_SHOTS ""
#endif

namespace {
constexpr int MAX_SHOT_STEPS = 60 * 600; // ten simulated minutes

const char* const USAGE =
    "usage: pocketpool-sim shot --game 8ball|9ball [--cue X,Y] (--dir DX,DY | --at X,Y) --power P [--spin SX,SY]\n"
    "       pocketpool-sim bench [--shots FILE] [--reps N] [--threads N]\n"
    "       pocketpool-sim replay FILE\n"
    "       pocketpool-sim --help\n";

const char* const HELP = "Strikes shots on the pool table simulation and prints what happened as JSON.\n"
                         "\n"
                         "shot   strikes one shot on a fresh rack and prints steps, captured ({ball, pocket}\n"
                         "       in capture order), firstHit, result (turn evaluation of the shot as the\n"
                         "       break) and balls (16 x {index, x, y, onTable} after the evaluation).\n"
                         "       --game 8ball|9ball  rule set and rack\n"
                         "       --cue X,Y           cue ball position in table px (default 240,220)\n"
                         "       --dir DX,DY         aim direction (any length, not 0,0)\n"
                         "       --at X,Y            aim at this table point instead\n"
                         "       --power P           0 to 100; the cue ball leaves at about P x 0.1 m/s\n"
                         "       --spin SX,SY        spin point in spin-control px (within 56 of the\n"
                         "                           centre); SX side, SY follow (+) or draw (-)\n"
                         "\n"
                         "bench  replays a shot file and two break shots, each shot on a fresh rack\n"
                         "       (building the rack is not timed), and prints per shot set the median\n"
                         "       and 95th-percentile wall time per shot, total steps, steps per second\n"
                         "       whether every repetition gave bit-identical results, and a digest of\n"
                         "       every shot's steps and final state, to compare two builds.\n"
                         "       --shots FILE        shot file (default: the build's 200-shot set, bench/shots.json)\n"
                         "       --reps N            repetitions of every set (default 5)\n"
                         "       --threads N         then runs the shot file's set --reps times on one\n"
                         "                           thread and the same shots spread over N threads, each\n"
                         "                           on a table of its own; prints \"threaded\": both rates in steps\n"
                         "                           per second (wall time, rack building included), the\n"
                         "                           scaling (N-thread rate / one-thread rate), the\n"
                         "                           cpuEfficiency (processor time of the one-thread run\n"
                         "                           over that of the N-thread run; 1 when the threads\n"
                         "                           do not slow each other) and whether every shot\n"
                         "                           ended bit-identical to the one-thread run\n"
                         "\n"
                         "replay strikes every shot of a saved match record (the game keeps the last 50\n"
                         "       in the replays folder of its data folder) again on this build's table\n"
                         "       and prints per shot whether the sixteen balls and the evaluation came out\n"
                         "       exactly as recorded. A damaged or edited record, or one made by a build\n"
                         "       whose physics differ, is refused with the reason.\n"
                         "\n"
                         "Table px: x right, y up, origin at the table's lower left; 270 px per metre.\n"
                         "Exit status: 0 done, 1 the shot file or record could not be used, 2 bad arguments,\n"
                         "3 a replayed shot did not come out as recorded.\n";

std::string toJson(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    // Nine significant digits are enough to tell any two different floats apart, so positions
    // printed by two builds can be compared from the text alone.
    builder["precision"] = 9;
    return Json::writeString(builder, value) + "\n";
}

// Message and usage go to stderr, which leaves stdout to results. The 2 travels back through main
// as the exit status, so callers return this call directly.
int badArgs(const std::string& message)
{
    std::cerr << "pocketpool-sim: " << message << "\n" << USAGE;
    return 2;
}

// Places the cue ball, turns the aim into a unit direction, strikes, steps the table and then
// evaluates the turn. The JSON is printed at the very end, so a rejected argument leaves stdout
// empty.
int runShot(const SimArgs& args)
{
    // The rack is built with the cue ball on its standard start, and the requested place is tested
    // on that finished table. The test has to come before the move, while a refusal can still end
    // the command.
    SimTable table(args.gameKind, GameEngine::CUE_START_X, GameEngine::CUE_START_Y);
    GameEngine& engine = table.engine();
    if (engine.givenPosCollide(0, args.cueX, args.cueY))
        return badArgs("the cue ball cannot be placed at --cue");
    engine.setBallPos(0, args.cueX, args.cueY);

    float dx = args.dirX;
    float dy = args.dirY;
    if (args.hasAt) {
        // With --at the direction runs from the cue ball to the point and replaces --dir. Cue
        // 240,220 and --at 240,500 give (0, 280), straight up the table.
        dx = args.atX - args.cueX;
        dy = args.atY - args.cueY;
    }
    const float len = std::sqrt(dx * dx + dy * dy);
    // Must precede the division by len. Written as !(len > 0) so that NaN is refused along with
    // zero, which is what --at on the cue ball itself yields; isfinite refuses a length whose
    // squares overflow, as 1e30 does in float.
    if (!(len > 0.0f) || !std::isfinite(len))
        return badArgs("the aim direction has no length");

    // Dividing by len leaves the strength to power alone: --dir 3,4 with --power 50 has len 5 and
    // gives the force (30, 40), whose length is 50. The spin point is scaled by SPIN_TO_TIP on
    // both axes.
    engine.applyForce(0, args.power * dx / len, args.power * dy / len, args.spinX * GameEngine::SPIN_TO_TIP,
                      args.spinY * GameEngine::SPIN_TO_TIP);
    Json::Value out(Json::objectValue);
    out["steps"] = table.runShot(MAX_SHOT_STEPS);

    Json::Value captured(Json::arrayValue);
    for (const SimCapture& c : table.captures()) {
        Json::Value entry(Json::objectValue);
        entry["ball"] = c.ball;
        entry["pocket"] = c.pocket;
        captured.append(entry);
    }
    out["captured"] = captured;
    // Read before checkTurnResult, together with currentPlayer, so it describes the shot itself
    // and not the state after the evaluation.
    out["firstHit"] = engine.ruleStates[engine.currentPlayer].firstHitBall;
    out["result"] = engine.checkTurnResult();

    Json::Value balls(Json::arrayValue);
    // Runs after the evaluation, so a ball that it moves is listed where it ended up. Balls off
    // the table are listed too, with onTable false.
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i) {
        Json::Value ball(Json::objectValue);
        ball["index"] = i;
        const b2Vec2 at = engine.getBallPosPx(i);
        ball["x"] = double(at.x);
        ball["y"] = double(at.y);
        ball["onTable"] = engine.getBallData(i)->onTable;
        balls.append(ball);
    }
    out["balls"] = balls;
    std::cout << toJson(out);
    return 0;
}

// A missing default file is a usage error with status 2, while a file that loadShots rejects gives
// status 1. The JSON is printed once, after every set has run, so neither failure leaves partial
// output.
int runBench(const SimArgs& args)
{
    std::string path = args.shotsFile;
    if (path.empty()) {
        // With an error_code, is_regular_file answers false for a path it cannot examine instead
        // of throwing.
        std::error_code ec;
        path = POCKETPOOL_DEFAULT_SHOTS;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec))
            return badArgs("no default shot file here; give --shots FILE");
    }
    std::vector<BenchShot> shots;
    std::string error;
    if (!SimBench::loadShots(path, shots, error)) {
        std::cerr << "pocketpool-sim: " << error << "\n";
        return 1;
    }

    Json::Value out(Json::objectValue);
    out["shotFile"] = path;
    Json::Value sets(Json::arrayValue);
    sets.append(SimBench::run("shots", shots, args.reps));
    sets.append(SimBench::run("break_straight", SimBench::breakStraight(), args.reps));
    sets.append(SimBench::run("break_at_nine", SimBench::breakAtNine(), args.reps));
    out["sets"] = sets;
    // With 0 threads the "threaded" key is left out. The comparison uses the shot file's set
    // alone, not the two breaks.
    if (args.threads > 0)
        out["threaded"] = SimBench::runThreaded(shots, args.reps, args.threads);
    std::cout << toJson(out);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    const SimArgs args = SimArgs::parse(words);
    if (!args.error.empty())
        return badArgs(args.error);
    switch (args.command) {
    case SimArgs::Command::Help:
        std::cout << USAGE << "\n" << HELP;
        return 0;
    case SimArgs::Command::Shot:
        return runShot(args);
    case SimArgs::Command::Bench:
        return runBench(args);
    case SimArgs::Command::Replay:
        return runSimReplay(args.recordFile, std::cout, std::cerr);
    // Leaves the switch for the message below. Without a default label, compilers can warn when a
    // new Command value is not handled here.
    case SimArgs::Command::None:
        break;
    }
    return badArgs("no command given");
}
