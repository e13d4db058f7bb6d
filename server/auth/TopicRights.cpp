/*
 * Decides whether one identity may use one topic, keeping no state between calls. isAllowed picks
 * the rule by role and first checks the form of a player's or guest's identity, so playerMay and
 * guestMay see only identities that passed. A topic that matches no rule is refused.
 */
#include "server/auth/TopicRights.h"

#include "host/ServiceTopics.h"

#include <string>

namespace auth {

namespace {

bool playerMay(std::string_view me, Access access, std::string_view topic)
{
    if (access == Access::SUBSCRIBE) {
        std::string events = service::eventTopic(me);
        // The filter is compared as a whole string with three built from `me`, so a wider wildcard
        // filter is refused instead of being narrowed.
        return topic == events || topic == events + "/+" || topic == service::inboxFilter(me);
    }
    service::TopicParts parts = service::parseTopic(topic);
    if (access == Access::READ)
        return (parts.kind == service::TopicParts::EVENT || parts.kind == service::TopicParts::PEER) &&
               parts.owner == me;
    switch (parts.kind) {
    case service::TopicParts::COMMAND:
    case service::TopicParts::CONTROL:
        return parts.owner == me;
    case service::TopicParts::PEER:
        return parts.sender == me && parts.owner != me;
    default:
        return false;
    }
}

bool guestMay(std::string_view me, Access access, std::string_view topic)
{
    if (access == Access::WRITE)
        return topic == service::guestRequestTopic(me);
    return topic == service::guestReplyTopic(me);
}

} // namespace

bool isAllowed(Role role, std::string_view identity, Access access, std::string_view topic)
{
    switch (role) {
    case Role::SERVICE:
        return true;
    case Role::PLAYER:
        return service::isPlayerId(identity) && playerMay(identity, access, topic);
    case Role::GUEST:
        return service::isGuestClientId(identity) && guestMay(identity, access, topic);
    }
    return false;
}

} // namespace auth
