// The lines of the game service's two boards, from the daemon's lists and
// the string table: the achievements with their progress, and the top of
// the online-wins leaderboard with the player's own rank.
#pragma once

#include <json/json.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

// A text of the string table by key; "" when there is none.
using TextLookup = std::function<std::string(const std::string& key)>;

struct AchievementRow
{
    const char* key;
    int needed; // a one-shot achievement's count; 0: a running count
};
// Every achievement the game reports, in the order the board lists them.
extern const AchievementRow ACHIEVEMENTS[16];

// `list`: [{"key", "progress"}...] as the daemon sends it.
std::vector<std::string> achievementLines(const Json::Value& list, const TextLookup& text);
// `board`: {"top": [{"rank", "name", "wins"}...], "me": {...}}.
std::vector<std::string> leaderboardLines(const Json::Value& board, const TextLookup& text);

} // namespace host
