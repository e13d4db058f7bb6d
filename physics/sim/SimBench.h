#pragma once

#include <json/json.h>

#include <string>
#include <vector>

// One strike on a fresh 8-ball rack, as the shot file lists it (table px).
struct BenchShot
{
    float cueX = 0.0f, cueY = 0.0f;
    float forceX = 0.0f, forceY = 0.0f;
    float side = 0.0f, vert = 0.0f;
};

// Times shot sets on fresh racks; world building is not timed.
class SimBench
{
public:
    // Reads the shot file; false with a message when it is unreadable or malformed.
    static bool loadShots(const std::string& path, std::vector<BenchShot>& shots, std::string& error);
    // The two break shots: straight up the table, and power 60 at ball 9.
    static std::vector<BenchShot> breakStraight();
    static std::vector<BenchShot> breakAtNine();
    // Runs every shot `reps` times; returns the set's figures as JSON.
    static Json::Value run(const std::string& name, const std::vector<BenchShot>& shots, int reps);
    // Runs the set `reps` times on one thread, then spread over `threads`
    // threads, each shot on a table of its own (building included in the
    // time); returns both rates, their ratio and whether every shot ended
    // bit-identical on every thread.
    static Json::Value runThreaded(const std::vector<BenchShot>& shots, int reps, int threads);
};
