// What a game playing by itself online wrote (its "autoplay: ..." lines and
// the match manager's per-shot desync line), read back for the end-to-end
// tests and the online benchmark.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace online_log {

struct Strike
{
    bool local = false;
    long long us = 0; // the system's monotonic clock
};

struct Result
{
    int game = 0;
    bool won = false;
    int wins = 0;
    int losses = 0;
};

struct Match
{
    // (game, shot) -> the sixteen balls once the shot is over, as logged.
    std::map<std::pair<int, int>, std::string> rests;
    std::map<std::pair<int, int>, Strike> strikes;
    std::vector<Result> results;
    // Each "shots differing D of N" of the match manager, in order.
    std::vector<int> desyncCounts;
    // The saved online record the last time the title showed; -1 when it never did.
    int titleWins = -1;
    int titleLosses = -1;
};

// The game's flags for `games` decided online games against `server`, with its
// data in `folder` and its choices from `seed`.
std::vector<std::string> autoplayArgs(const std::string& folder, unsigned seed, const std::string& server, int games);

Match read(const std::vector<std::string>& lines);

// Shooter's strike to receiver's strike, ms, for every shot both logged.
std::vector<double> strikeDelays(const Match& a, const Match& b);
// "N shots: median M ms, p95 P ms, largest L ms" of the delays (`what` names them).
std::string summary(std::vector<double> delays, const char* what = "shots");

} // namespace online_log
