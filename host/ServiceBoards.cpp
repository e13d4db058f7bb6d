/*
 * Turns the daemon's JSON lists into display lines. Names and captions go through the caller's
 * string table, and members are read by helpers that replace a missing or mistyped value with 0 or
 * an empty text, so incomplete data still gives a board. The achievement board follows the fixed
 * table here, the leaderboard the order of the received list.
 */
#include "host/ServiceBoards.h"

namespace host {

const AchievementRow ACHIEVEMENTS[16] = {
    {"achievement_first_win", 1},
    {"achievement_5_win", 5},
    {"achievement_win_progress", 0},
    {"achievement_quest_first_win", 1},
    {"achievement_quest_3_clear", 3},
    {"achievement_quest_5_clear", 5},
    {"achievement_quest_10_clear", 10},
    {"achievement_quest_50_clear", 50},
    {"achievement_quest_100_clear", 100},
    {"achievement_quest_200_clear", 200},
    {"achievement_quest_300_clear", 300},
    {"achievement_quest_400_clear", 400},
    {"achievement_quest_500_clear", 500},
    {"achievement_holein_progress", 0},
    {"achievement_spin_holein_progress", 0},
    {"achievement_angle_holein_progress", 0},
};

namespace {

// Falls back to the key itself when there is no table or no entry, so a line is never left without
// a name.
std::string lookup(const TextLookup& text, const std::string& key)
{
    std::string found = text ? text(key) : std::string();
    return found.empty() ? key : found;
}

// A whole number member, or 0.
int64_t count(const Json::Value& object, const char* key)
{
    // The const operator[] gives a null value for a missing key and adds nothing, but it needs an
    // object, which is why callers test isObject() first.
    const Json::Value& value = object[key];
    return value.isIntegral() ? value.asInt64() : 0;
}

std::string text(const Json::Value& object, const char* key)
{
    const Json::Value& value = object[key];
    return value.isString() ? value.asString() : std::string();
}

} // namespace

std::vector<std::string> achievementLines(const Json::Value& list, const TextLookup& texts)
{
    std::vector<std::string> lines;
    for (const AchievementRow& row : ACHIEVEMENTS) {
        // Stays 0 when the list is no array or lacks this key; if a key occurs twice, the later
        // item wins.
        int64_t progress = 0;
        if (list.isArray())
            for (const Json::Value& item : list)
                if (item.isObject() && text(item, "key") == row.key)
                    progress = count(item, "progress");
        std::string name = lookup(texts, row.key);
        // `needed` only picks the form of the line: a check box, or for a running count the
        // number, so progress 7 ends the line in ": 7".
        if (row.needed > 0)
            lines.push_back((progress > 0 ? "[x] " : "[  ] ") + name);
        else
            lines.push_back(name + ": " + std::to_string(progress));
    }
    return lines;
}

std::vector<std::string> leaderboardLines(const Json::Value& board, const TextLookup& texts)
{
    std::vector<std::string> lines;
    // Both branches are lasting const values, so the reference stays valid without a copy; a null
    // `top` simply skips the loop.
    const Json::Value& top = board.isObject() ? board["top"] : Json::Value::nullSingleton();
    if (top.isArray())
        for (const Json::Value& entry : top)
            if (entry.isObject())
                lines.push_back(std::to_string(count(entry, "rank")) + ".  " + text(entry, "name") + "   " +
                                std::to_string(count(entry, "wins")));
    // Also reached when `top` holds no objects, so the board always has a first line.
    if (lines.empty())
        lines.push_back(lookup(texts, "board_empty"));
    if (board.isObject() && board["me"].isObject()) {
        const Json::Value& me = board["me"];
        lines.push_back("");
        // Rank 4 with 12 wins ends in ": 4  (12)".
        lines.push_back(lookup(texts, "board_myrank") + ": " + std::to_string(count(me, "rank")) + "  (" +
                        std::to_string(count(me, "wins")) + ")");
    }
    return lines;
}

} // namespace host
