/*
 * Builds the MQTT topic strings of the service and takes received ones apart again. The builders
 * put their pieces together unchecked, so an id has to pass its check before it goes in.
 * parseTopic applies the same checks to what arrives, so a topic built from valid ids comes back
 * with its kind and owner, and one that breaks the scheme comes back as NONE. Nothing here keeps
 * state.
 */
#include "host/ServiceTopics.h"

#include <vector>

namespace service {

namespace {

bool isLowerAlnum(std::string_view text)
{
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The pieces are views into `topic` and die with its storage. Empty levels are kept: "pp//x" gives
// "pp", "", "x", and an empty topic gives one empty piece, so the result has at least one element.
std::vector<std::string_view> levels(std::string_view topic)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t slash = topic.find('/', start);
        parts.push_back(topic.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

std::string join(std::initializer_list<std::string_view> parts)
{
    std::string topic;
    for (std::string_view part : parts) {
        // The test is on the text so far, not on the part: an empty part in the middle still
        // leaves its level, as in "pp/u//out".
        if (!topic.empty())
            topic += '/';
        topic += part;
    }
    return topic;
}

} // namespace

bool isPlayerId(std::string_view id)
{
    // The size test comes first because id[0] must exist; 9 and 41 are the "p" plus 8 and 40
    // characters.
    return id.size() >= 9 && id.size() <= 41 && id[0] == 'p' && isLowerAlnum(id.substr(1));
}

bool isGuestClientId(std::string_view clientId)
{
    constexpr std::string_view prefix = "guest-";
    // substr clamps its count, so an id shorter than the prefix compares unequal instead of
    // throwing.
    if (clientId.substr(0, prefix.size()) != prefix)
        return false;
    std::string_view rest = clientId.substr(prefix.size());
    return rest.size() >= 16 && rest.size() <= 64 && isLowerAlnum(rest);
}

bool isInviteCode(std::string_view code)
{
    if (code.size() != INVITE_CODE_LENGTH)
        return false;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string commandTopic(std::string_view player)
{
    return join({"pp/u", player, "out"});
}
char partitionOf(std::string_view player)
{
    // The id "p7k..." lies in partition '7'; an id too short to have a second character falls back
    // to '0'.
    return player.size() > 1 ? player[1] : '0';
}
std::string controlTopic(std::string_view player)
{
    const char digit[2] = {partitionOf(player), '\0'};
    return join({"pp/u", player, "ctl", digit});
}
std::string partitionFilter(char digit)
{
    return "pp/u/+/ctl/" + std::string(1, digit);
}
std::string instanceTopic(std::string_view instance)
{
    return join({"pp/svc", instance});
}

bool isInstanceName(std::string_view name)
{
    if (name.empty() || name.size() > 32)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    return true;
}

std::string eventTopic(std::string_view player)
{
    return join({"pp/u", player, "in"});
}
std::string peerTopic(std::string_view to, std::string_view from)
{
    return join({"pp/u", to, "in", from});
}
std::string inboxFilter(std::string_view player)
{
    return join({"pp/u", player, "in/#"});
}
std::string guestRequestTopic(std::string_view clientId)
{
    return join({"pp/guest", clientId, "req"});
}
std::string guestReplyTopic(std::string_view clientId)
{
    return join({"pp/guest", clientId, "res"});
}

TopicParts parseTopic(std::string_view topic)
{
    TopicParts parts;
    std::vector<std::string_view> level = levels(topic);
    // Instance topics have three levels, so they must be recognised before the four-level minimum
    // below turns them away.
    if (level.size() == 3 && level[0] == "pp" && level[1] == "svc" && isInstanceName(level[2])) {
        parts.kind = TopicParts::INSTANCE;
        parts.owner = level[2];
        return parts;
    }
    if (level.size() < 4 || level[0] != "pp")
        return parts;
    if (level[1] == "u" && isPlayerId(level[2])) {
        // A control topic counts only on its owner's own partition: for the player "p7k...",
        // ".../ctl/7" is CONTROL and ".../ctl/3" stays NONE.
        if (level.size() == 4 && level[3] == "out")
            parts.kind = TopicParts::COMMAND;
        else if (level.size() == 5 && level[3] == "ctl" && level[4].size() == 1 && level[4][0] == partitionOf(level[2]))
            parts.kind = TopicParts::CONTROL;
        else if (level.size() == 4 && level[3] == "in")
            parts.kind = TopicParts::EVENT;
        else if (level.size() == 5 && level[3] == "in" && isPlayerId(level[4])) {
            parts.kind = TopicParts::PEER;
            parts.sender = level[4];
        }
    } else if (level[1] == "guest" && level.size() == 4 && isGuestClientId(level[2])) {
        if (level[3] == "req")
            parts.kind = TopicParts::GUEST_REQUEST;
        else if (level[3] == "res")
            parts.kind = TopicParts::GUEST_REPLY;
    }
    // An unrecognised topic leaves the owner empty, so no caller sees an id without a kind.
    if (parts.kind != TopicParts::NONE)
        parts.owner = level[2];
    return parts;
}

} // namespace service
