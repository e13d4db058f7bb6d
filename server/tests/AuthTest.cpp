/*
 * Checks the pure rules behind the online service without a broker or a daemon: token signatures
 * and expiry, who may use which topic, the form of player ids, and the parsing of server
 * addresses. Most tests walk a table of cases and print the failing one. Times are passed in as
 * plain numbers, so no result depends on the clock.
 */
#include "host/ServiceAddress.h"
#include "host/ServiceTopics.h"
#include "server/auth/Jwt.h"
#include "server/auth/TopicRights.h"

#include <gtest/gtest.h>

namespace {

// Forty characters, because verifyToken refuses a secret as short as "short" whatever the token.
const std::string SECRET(40, 's');
const std::string ALICE = "palice0001";
const std::string BOB = "pbob000002";

TEST(Jwt, SignedTokensVerifyAndCarryTheirClaims)
{
    // The last value is the expiry: at 1500 the token is valid, and at exactly 2000 it already
    // counts as expired.
    auth::TokenClaims claims{ALICE, "player", 1000, 2000};
    std::string token = auth::signToken(claims, SECRET);
    auth::TokenClaims read;
    EXPECT_EQ(auth::verifyToken(token, SECRET, 1500, &read), auth::TokenCheck::VALID);
    EXPECT_EQ(read.subject, ALICE);
    EXPECT_EQ(read.role, "player");
    EXPECT_EQ(read.expiresAt, 2000);
    // Expired, yet still recognised as ours (for a renewal).
    EXPECT_EQ(auth::verifyToken(token, SECRET, 2000, &read), auth::TokenCheck::EXPIRED);
    EXPECT_EQ(read.subject, ALICE);
}

TEST(Jwt, ForgedOrBrokenTokensAreRefused)
{
    std::string token = auth::signToken({ALICE, "player", 1000, 2000}, SECRET);
    std::string bobToken = auth::signToken({BOB, "player", 1000, 2000}, SECRET);
    // A token is header, payload and signature with dots between them, so the first and last dot
    // enclose the payload.
    size_t firstDot = token.find('.'), lastDot = token.rfind('.');
    // Bob's claims under Alice's signature.
    std::string swapped = token.substr(0, firstDot) +
                          bobToken.substr(bobToken.find('.'), bobToken.rfind('.') - bobToken.find('.')) +
                          token.substr(lastDot);
    // {"alg":"none"} with the same payload and no signature.
    std::string unsigned_ = "eyJhbGciOiJub25lIn0" + token.substr(firstDot, lastDot - firstDot) + ".";
    // The first three tokens have the right shape and fail on their signature; the others fail on
    // their form, size or secret before a signature can count.
    struct Case
    {
        const char* what;
        // Kept as strings of their own, since some cases are built from temporaries.
        std::string token;
        std::string secret;
        auth::TokenCheck expected;
    } cases[] = {
        {"other secret", token, std::string(40, 't'), auth::TokenCheck::BAD_SIGNATURE},
        {"claims swapped", swapped, SECRET, auth::TokenCheck::BAD_SIGNATURE},
        {"no signature", unsigned_, SECRET, auth::TokenCheck::BAD_SIGNATURE},
        {"not a token", "hello", SECRET, auth::TokenCheck::MALFORMED},
        {"empty", "", SECRET, auth::TokenCheck::MALFORMED},
        {"short secret", token, "short", auth::TokenCheck::MALFORMED},
        {"oversized", std::string(auth::MAX_TOKEN_BYTES + 1, 'a') + ".b.c", SECRET, auth::TokenCheck::MALFORMED},
    };
    // No claims are asked for, hence the null pointer: only the verdict matters here.
    for (const Case& c : cases)
        EXPECT_EQ(auth::verifyToken(c.token, c.secret, 1500, nullptr), c.expected) << c.what;
}

// peerTopic takes the owner of the inbox first and the sender second. Alice may therefore write to
// peerTopic(BOB, ALICE) but not read it, and with peerTopic(ALICE, BOB) it is the reading that is
// allowed.
TEST(TopicRights, EachPlayerReachesOnlyItsOwnTopics)
{
    using auth::Access;
    using auth::Role;
    // A guest's rights hang on its full id: another guest's request topic is refused, and so is
    // the bare name "guest" in the player role.
    const std::string guest = "guest-0123456789abcdef";
    // The wildcard cases matter because one subscription to "#" or "pp/u/+/in/#" would take in the
    // inboxes of all players. The service role may use such a pattern, as its last row shows.
    struct Case
    {
        Role role;
        std::string who;
        Access access;
        std::string topic;
        bool allowed;
    } cases[] = {
        {Role::PLAYER, ALICE, Access::WRITE, service::commandTopic(ALICE), true},
        {Role::PLAYER, ALICE, Access::WRITE, service::commandTopic(BOB), false},
        {Role::PLAYER, ALICE, Access::WRITE, service::controlTopic(ALICE), true},
        {Role::PLAYER, ALICE, Access::WRITE, service::controlTopic(BOB), false},
        {Role::PLAYER, ALICE, Access::WRITE, "pp/u/" + ALICE + "/ctl/9", false},
        {Role::PLAYER, ALICE, Access::WRITE, service::peerTopic(BOB, ALICE), true},
        {Role::PLAYER, ALICE, Access::WRITE, service::peerTopic(BOB, "pcarol0003"), false},
        {Role::PLAYER, ALICE, Access::WRITE, service::peerTopic(ALICE, ALICE), false},
        {Role::PLAYER, ALICE, Access::WRITE, service::eventTopic(BOB), false},
        {Role::PLAYER, ALICE, Access::WRITE, "pp/u/+/in/" + ALICE, false},
        {Role::PLAYER, ALICE, Access::READ, service::eventTopic(ALICE), true},
        {Role::PLAYER, ALICE, Access::READ, service::peerTopic(ALICE, BOB), true},
        {Role::PLAYER, ALICE, Access::READ, service::peerTopic(BOB, ALICE), false},
        {Role::PLAYER, ALICE, Access::READ, service::commandTopic(BOB), false},
        {Role::PLAYER, ALICE, Access::SUBSCRIBE, service::inboxFilter(ALICE), true},
        {Role::PLAYER, ALICE, Access::SUBSCRIBE, service::inboxFilter(BOB), false},
        {Role::PLAYER, ALICE, Access::SUBSCRIBE, "pp/u/+/in/#", false},
        {Role::PLAYER, ALICE, Access::SUBSCRIBE, "#", false},
        {Role::PLAYER, "guest", Access::WRITE, service::guestRequestTopic("guest"), false},
        {Role::GUEST, guest, Access::WRITE, service::guestRequestTopic(guest), true},
        {Role::GUEST, guest, Access::SUBSCRIBE, service::guestReplyTopic(guest), true},
        {Role::GUEST, guest, Access::WRITE, service::commandTopic(ALICE), false},
        {Role::GUEST, guest, Access::SUBSCRIBE, service::inboxFilter(ALICE), false},
        {Role::GUEST, guest, Access::WRITE, service::guestRequestTopic("guest-fedcba9876543210"), false},
        {Role::SERVICE, "service", Access::SUBSCRIBE, "pp/u/+/out", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auth::isAllowed(c.role, c.who, c.access, c.topic), c.allowed) << c.who << " " << c.topic;
}

// An id becomes one level of a topic, so a plus, a hash or a slash in it would change which topics
// a filter matches.
TEST(ServiceTopics, IdsCannotCarryWildcardsOrLevels)
{
    // Besides wildcards and a slash, the list holds ids that are too short, one with capital
    // letters and one with another first letter.
    for (const char* bad : {"p", "palice", "p+0000000", "p#0000000", "pAB0000000", "p/0000000/x", "xalice0001"})
        EXPECT_FALSE(service::isPlayerId(bad)) << bad;
    EXPECT_TRUE(service::isPlayerId(ALICE));
    // Builds a topic and takes it apart again, which shows that owner and sender do not change
    // places on the way.
    service::TopicParts peer = service::parseTopic(service::peerTopic(BOB, ALICE));
    EXPECT_EQ(peer.kind, service::TopicParts::PEER);
    EXPECT_EQ(peer.owner, BOB);
    EXPECT_EQ(peer.sender, ALICE);
    // One level too many makes the topic unknown instead of being ignored.
    EXPECT_EQ(service::parseTopic("pp/u/" + ALICE + "/out/x").kind, service::TopicParts::NONE);
}

TEST(ServiceAddress, ParsesSchemesHostsAndPorts)
{
    // A missing port gives the default one, and the brackets of an IPv6 host are removed. Port
    // 99999 is above 65535, and "12x" must not be read as 12.
    struct Case
    {
        std::string url;
        bool ok;
        std::string host;
        int port;
        bool tls;
    } cases[] = {
        {"mqtt://127.0.0.1:18830", true, "127.0.0.1", 18830, false},
        {"mqtts://play.example:8883", true, "play.example", 8883, true},
        {"mqtt://localhost", true, "localhost", service::DEFAULT_PORT, false},
        {"mqtts://[::1]:9", true, "::1", 9, true},
        {"http://localhost", false, "", 0, false},
        {"mqtt://", false, "", 0, false},
        {"mqtt://host:99999", false, "", 0, false},
        {"mqtt://host:12x", false, "", 0, false},
        {"mqtt://user@host", false, "", 0, false},
    };
    for (const Case& c : cases) {
        service::ServiceAddress address;
        std::string error;
        // Stops the test on a wrong verdict, so the fields below are compared only after a parse
        // that succeeded.
        ASSERT_EQ(service::parseServiceAddress(c.url, address, error), c.ok) << c.url;
        // A refused address has to come with a reason; its other fields are not looked at.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
        EXPECT_EQ(address.tls, c.tls);
    }
}

} // namespace
