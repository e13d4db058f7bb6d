#pragma once

#include <json/json.h>

class SaveData;

// The two progress messages built from the save data, sent through the
// game-service channel.
class WinLoseReport
{
public:
    // The match protocol's version in "sendsavedata"; a peer below it is refused.
    static constexpr int PROTOCOL_VERSION = 1;

    // {"command": "changejavadata", "value": styled text of the record's counters}.
    static Json::Value makeMyWinLose(const SaveData& data);
    // Hands the record to the host for safe keeping.
    static void setMyWinLose(const SaveData& data);

    // {"command": "sendmessage", "ret_msg": styled text of this player's
    // "sendsavedata" message with win, lose, "ver" 1 and country}.
    static Json::Value makeSendMyWinLose(int win, int lose, const std::string& country);
    // Tells the online opponent this player's record (win and lose from the
    // local player's record; the country from the server variables).
    static void sendMyWinLose(int win, int lose);
};
