// Topic names and identities of the online game service, shared by the
// game's host, the game-service daemon and the broker's authentication
// plugin. Player ids and guest client ids hold only [a-z0-9-], so they can
// never carry an MQTT wildcard or level separator.
#pragma once

#include <string>
#include <string_view>

namespace service {

// The broker user names of the two roles that are not players.
inline constexpr std::string_view SERVICE_USER = "service";
inline constexpr std::string_view GUEST_USER = "guest";

// "p" followed by 8 to 40 lowercase letters or digits.
bool isPlayerId(std::string_view id);
// "guest-" followed by 16 to 64 lowercase letters or digits.
bool isGuestClientId(std::string_view clientId);

// Invitation codes: INVITE_CODE_LENGTH capitals and digits.
inline constexpr size_t INVITE_CODE_LENGTH = 6;
bool isInviteCode(std::string_view code);

// player -> daemon: commands; also the player's last will.
std::string commandTopic(std::string_view player);
// player -> daemon: the commands whose order matters (match, room, will),
// on the player's partition ("pp/u/P/ctl/D", D the id's first digit after
// the "p"), so that one daemon takes all of one player's in order.
std::string controlTopic(std::string_view player);
char partitionOf(std::string_view player);
// What a daemon that serves partition `digit` subscribes to.
std::string partitionFilter(char digit);
inline constexpr std::string_view ALL_PARTITIONS = "0123456789abcdefghijklmnopqrstuvwxyz";
// daemon -> daemon: work for the instance that owns a room.
std::string instanceTopic(std::string_view instance);
bool isInstanceName(std::string_view name);

// daemon -> player: events.
std::string eventTopic(std::string_view player);
// player -> player: peer messages, the sender's id last (the broker vouches for it).
std::string peerTopic(std::string_view to, std::string_view from);
// What a player subscribes to: its events and every peer message to it.
std::string inboxFilter(std::string_view player);
// guest -> daemon: a token request; daemon -> guest: the answer.
std::string guestRequestTopic(std::string_view clientId);
std::string guestReplyTopic(std::string_view clientId);
// What the daemons share (any instance may take any of them).
inline constexpr std::string_view ALL_COMMANDS = "$share/pocketpool/pp/u/+/out";
inline constexpr std::string_view ALL_GUEST_REQUESTS = "$share/pocketpool/pp/guest/+/req";

// The pieces of a topic of the service.
struct TopicParts
{
    enum Kind
    {
        NONE,
        COMMAND,
        CONTROL,
        EVENT,
        PEER,
        GUEST_REQUEST,
        GUEST_REPLY,
        INSTANCE
    } kind = NONE;
    std::string owner;  // the player (or guest client) the topic belongs to
    std::string sender; // PEER only
};
TopicParts parseTopic(std::string_view topic);

} // namespace service
