// What the game-service daemon does with each text it receives: commands
// from signed-in players, token requests from guests, and its clock. Talks
// to the network only through `Publish`, so it runs the same over a broker
// and in tests. One thread.
#pragma once

#include "server/service/Storage.h"

#include <json/json.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace service {

struct ServiceOptions
{
    std::string secret;                     // signs the players' tokens
    std::string instance = "1";             // this daemon's name among those sharing the broker
    int64_t tokenLifetime = 30 * 24 * 3600; // s
    int64_t renewWindow = 365 * 24 * 3600;  // s after expiry during which a token may be renewed
    int64_t matchWait = 60;                 // s in the quick-match queue before the player is told
    // s a player whose will arrived may take to come back before it counts
    // as gone: a broker that restarts sends the wills of everyone it had.
    int64_t goneGrace = 3;
    int leaderboardSize = 20;
    int64_t inviteLifetime = 600; // s an invitation code stays open
};

class GameServiceLogic
{
public:
    // QoS 1 publication of `payload` on `topic`.
    using Publish = std::function<void(const std::string& topic, const std::string& payload)>;

    GameServiceLogic(Storage& storage, ServiceOptions options, Publish publish);

    // A text on a player's command topic (the broker vouches for `player`).
    void onCommand(const std::string& player, std::string_view text, int64_t now);
    // A text on a guest's request topic.
    void onGuestRequest(const std::string& clientId, std::string_view text, int64_t now);
    // Work another daemon hands to this one, the owner of a room.
    void onInstanceWork(std::string_view text);
    // Called about once a second.
    void tick(int64_t now);
    // The daemon's own link to the broker is back. Wills heard before it went
    // (a broker that stops sends everyone's) get their whole grace again from
    // `now`: while the daemon was away, nobody could be heard coming back.
    void brokerBack(int64_t now);

    // Texts dropped so far (not JSON, wrong types, oversized, unknown commands).
    uint64_t droppedTexts() const { return m_dropped; }

private:
    void drop(const std::string& from, const std::string& why);
    void sendEvent(const std::string& player, const std::string& command, const std::string& code,
                   const std::string& message);
    void sendRoomEvent(const std::string& player, const Json::Value& event);
    void sendError(const std::string& player, const std::string& message);

    void signIn(const std::string& player);
    void signOut(const std::string& player);
    void startMatch(const std::string& player, int64_t now);
    // Ends whatever `player` is in (queue or room); its opponent gets "oppout"
    // from the room's owner.
    void leave(const std::string& player);
    void tellOppout(const std::string& to, const std::string& roomId);
    void resume(const std::string& player, const Json::Value& command);
    void unlockAchievement(const std::string& player, const Json::Value& command);
    void changeLeaderboard(const std::string& player, const Json::Value& command);
    void changeSavedRecord(const std::string& player, const Json::Value& command);
    void showAchievements(const std::string& player);
    void showLeaderboard(const std::string& player);
    void setName(const std::string& player, const Json::Value& command);
    void invite(const std::string& player, int64_t now);
    void showInvites(const std::string& player, int64_t now);
    void acceptInvite(const std::string& player, const Json::Value& command, int64_t now);
    // setmy and setopp to both players of a new room.
    void announceRoom(const Room& room);

    std::string newId(char prefix) const;
    std::string displayName(const std::string& player);

    Storage& m_storage;
    ServiceOptions m_options;
    Publish m_publish;
    uint64_t m_dropped = 0;
    std::map<std::string, int64_t> m_willSince; // player -> when its will arrived
};

} // namespace service
