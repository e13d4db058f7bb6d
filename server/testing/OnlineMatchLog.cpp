/*
 * Reads what a self-playing online game wrote to its log back into values that tests can compare,
 * and builds the arguments that start such a game. read sorts the lines by their prefix into a
 * Match, keyed by game and shot so that the logs of both sides can be joined. strikeDelays joins
 * two of them, and summary turns the delays into one line of text. Nothing is kept between calls.
 */
#include "server/testing/OnlineMatchLog.h"

#include "server/testing/GameProcess.h"
#include "server/testing/ServiceStack.h"

#include <algorithm>
#include <cstdio>

namespace online_log {

using service_test::field;

namespace {

// A missing key gives -1; a value that does not begin with a number makes std::stoi throw.
int number(const std::string& line, const std::string& key)
{
    const std::string text = field(line, key);
    return text.empty() ? -1 : std::stoi(text);
}

} // namespace

std::vector<std::string> autoplayArgs(const std::string& folder, unsigned seed, const std::string& server, int games)
{
    return {"--data-dir", folder, "--lang", "en", "--seed", std::to_string(seed), "--server", server,
            // Nobody answers there: no notice, no gift.
            "--door", "http://127.0.0.1:" + std::to_string(service_test::freePort()), "--autoplay", "online",
            "--autoplay-games", std::to_string(games)};
}

Match read(const std::vector<std::string>& lines)
{
    Match m;
    const std::string differing = "shots differing ";
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("autoplay: rest ", 0) == 0) {
            m.rests[{number(line, "game"), number(line, "shot")}] = field(line, "balls");
        } else if (line.rfind("autoplay: strike ", 0) == 0) {
            Strike strike;
            strike.local = field(line, "by") == "local";
            strike.us = std::stoll(field(line, "us"));
            m.strikes[{number(line, "game"), number(line, "shot")}] = strike;
        } else if (line.rfind("autoplay: result ", 0) == 0) {
            Result result;
            result.game = number(line, "game");
            result.won = field(line, "won") == "1";
            result.wins = number(line, "wins");
            result.losses = number(line, "losses");
            m.results.push_back(result);
        } else if (line.rfind("autoplay: title ", 0) == 0) {
            m.titleWins = number(line, "wins");
            m.titleLosses = number(line, "losses");
        } else if (std::size_t at = line.find(differing); at != std::string::npos) {
            // std::stoi stops at the first character that is no digit: "shots differing 2 of 40"
            // gives 2.
            m.desyncCounts.push_back(std::stoi(line.substr(at + differing.size())));
        }
    }
    return m;
}

std::vector<double> strikeDelays(const Match& a, const Match& b)
{
    std::vector<double> delays;
    for (const auto& [shot, strike] : a.strikes) {
        auto other = b.strikes.find(shot);
        // A delay needs one shooter and one receiver, so a shot that both logs call local, or
        // neither does, is left out.
        if (other == b.strikes.end() || strike.local == other->second.local)
            continue;
        const Strike& shooter = strike.local ? strike : other->second;
        const Strike& receiver = strike.local ? other->second : strike;
        // From microseconds to milliseconds: strikes at 5000 and 6500 give 1.5.
        delays.push_back(double(receiver.us - shooter.us) / 1000.0);
    }
    return delays;
}

std::string summary(std::vector<double> delays, const char* what)
{
    if (delays.empty())
        return std::string("no ") + what;
    std::sort(delays.begin(), delays.end());
    // Takes the sorted value at index q * n, rounded down: of 10 delays the median is index 5 and
    // p95 is index 9, the largest.
    auto at = [&](double q) { return delays[std::min(delays.size() - 1, std::size_t(q * double(delays.size())))]; };
    char text[160];
    std::snprintf(text, sizeof text, "%zu %s: median %.1f ms, p95 %.1f ms, largest %.1f ms", delays.size(), what,
                  at(0.5), at(0.95), delays.back());
    return text;
}

} // namespace online_log
