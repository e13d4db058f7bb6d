#pragma once

#include <string>
#include <vector>

// Command line of pocketpool-sim, checked but not yet run.
struct SimArgs
{
    enum class Command
    {
        None,
        Help,
        Shot,
        Bench,
        Replay
    };

    Command command = Command::None;
    std::string error; // non-empty when the arguments are bad

    // shot
    unsigned int gameKind = 0;
    float cueX = 240.0f, cueY = 220.0f; // table px
    bool hasDir = false, hasAt = false;
    float dirX = 0.0f, dirY = 0.0f; // aim direction, any length
    float atX = 0.0f, atY = 0.0f;   // aim point, table px
    float power = 0.0f;             // 0-100
    bool hasPower = false;
    float spinX = 0.0f, spinY = 0.0f; // spin-control px

    // bench
    std::string shotsFile; // empty: the default file
    int reps = 5;
    int threads = 0; // 0: no threaded run

    // replay
    std::string recordFile;

    static SimArgs parse(const std::vector<std::string>& args);
};
