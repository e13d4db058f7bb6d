// pocketpool-sim-reference: the benchmark sets of pocketpool-sim bench, built
// over Box2D without the speed patches, for physics_patch_guard.
//   pocketpool-sim-reference bench --shots FILE [--reps N]

#include "physics/sim/SimBench.h"

#include <json/json.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    std::string shotsFile;
    int reps = 1;
    // Options come in pairs after the subcommand. A last option without a value ends the loop
    // unread, and an unknown option is skipped together with its value.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--shots")
            shotsFile = argv[i + 1];
        else if (opt == "--reps")
            reps = std::atoi(argv[i + 1]);
    }
    // The argc test must come first, since argv[1] is read right after it. A count that is not a
    // number becomes 0 in atoi and is refused here.
    if (argc < 2 || std::string(argv[1]) != "bench" || shotsFile.empty() || reps < 1) {
        std::cerr << "usage: pocketpool-sim-reference bench --shots FILE [--reps N]\n";
        // Exit code 2 means wrong usage; 1 means the shot file could not be loaded.
        return 2;
    }
    std::vector<BenchShot> shots;
    std::string error;
    if (!SimBench::loadShots(shotsFile, shots, error)) {
        std::cerr << "pocketpool-sim-reference: " << error << "\n";
        return 1;
    }
    // The result is one JSON object whose "sets" array keeps the order in which the sets are run.
    Json::Value out(Json::objectValue);
    Json::Value sets(Json::arrayValue);
    sets.append(SimBench::run("shots", shots, reps));
    sets.append(SimBench::run("break_straight", SimBench::breakStraight(), reps));
    sets.append(SimBench::run("break_at_nine", SimBench::breakAtNine(), reps));
    out["sets"] = sets;
    std::cout << Json::writeString(Json::StreamWriterBuilder(), out) << "\n";
    return 0;
}
