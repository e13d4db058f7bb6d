// What each broker user may do, derived from its identity alone, so that a
// new player needs no change in the broker.
//   player P: write its commands (pp/u/P/out, pp/u/P/ctl/D) and peer messages signed with
//             its own id (pp/u/X/in/P); subscribe to and read only its inbox
//             (pp/u/P/in and pp/u/P/in/X).
//   guest G:  write its token request, read its answer; nothing else.
//   service:  everything.
#pragma once

#include <string_view>

namespace auth {

enum class Role
{
    PLAYER,
    GUEST,
    SERVICE
};
enum class Access
{
    READ,
    WRITE,
    SUBSCRIBE
};

// `identity` is the player id or the guest client id; `topic` is a topic,
// or for SUBSCRIBE a subscription filter.
bool isAllowed(Role role, std::string_view identity, Access access, std::string_view topic);

} // namespace auth
