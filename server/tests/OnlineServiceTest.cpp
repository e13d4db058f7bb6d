// The online service end to end: our broker plugin in a real mosquitto, the
// daemon as its own process, and the game's host service as the client.
#include "server/testing/ServiceStack.h"

#include "host/MqttGameService.h"
#include "host/ServiceText.h"
#include "host/ServiceTopics.h"
#include "server/auth/Jwt.h"
#include "server/service/PgStorage.h"
#include "server/testing/PgCluster.h"

#include <libpq-fe.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using service_test::ServiceStack;
using service_test::waitUntil;

// One game's host service and the events it handed to the game.
class GameClient
{
public:
    // An empty address means the stack's plain listener. A second client with the same name gets
    // the same data folder and so plays as the same player.
    GameClient(const ServiceStack& stack, const std::string& name, int keepAliveS = 5, const std::string& invite = "",
               const std::string& address = "", const std::string& caFile = "")
        : m_folder(stack.clientFolder(name))
    {
        host::MqttServiceSettings settings;
        settings.address = address.empty() ? stack.address() : address;
        settings.caFile = caFile;
        settings.dataDir = m_folder;
        settings.keepAliveS = keepAliveS;
        // The game's own: a loaded machine may take more than 5 s to hand out
        // a token, and signIn waits long enough for the token and the answer.
        settings.signInTimeoutMs = 10000;
        // Events come in while the test polls count and texts, so the list is touched only under
        // m_mutex. Text that is not a JSON object fails the test.
        settings.eventSink = [this](const std::string& text) {
            Json::Value event;
            std::string reason;
            EXPECT_TRUE(service::parseObject(text, event, reason)) << text;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(event);
        };
        settings.notice = [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_notices.push_back(text);
        };
        settings.clipboard = [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_clipboard = text;
        };
        settings.inviteCode = invite;
        // Made last, because the service gets its settings, callbacks included, at construction.
        service = std::make_unique<host::MqttGameService>(settings);
    }

    // `extra` is pasted in as it is, so it has to begin with a comma and be valid JSON. The
    // returned text is only the immediate answer; results arrive later as events.
    std::string send(const std::string& command, const std::string& extra = "")
    {
        return service->vxPlayGameMessage("{\"command\": \"" + command + "\"" + extra + "}");
    }
    // Goes through a JSON writer, unlike send, so quotes and line breaks in the text are escaped
    // properly.
    std::string sendMessage(const std::string& text)
    {
        Json::Value command(Json::objectValue);
        command["command"] = "sendmessage";
        command["ret_msg"] = text;
        return service->vxPlayGameMessage(Json::StyledWriter().write(command));
    }
    bool signIn()
    {
        // Only a success ends the wait early; a sign-in that fails uses up the full time before
        // this returns false.
        send("googlelogin");
        // Generous: a loaded machine running the sanitizer build signs in slowly.
        return waitUntil([this] { return count("googlelogin", "0") > 0; }, 20000);
    }
    // Events with this command (and ret_code, when given).
    int count(const std::string& command, const std::string& code = "") const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        // The codes are strings in the events, so "0" is compared as text; an empty code matches
        // all of them.
        for (const Json::Value& event : m_events)
            if (event["command"] == command && (code.empty() || event["ret_code"] == code))
                ++n;
        return n;
    }
    // Each onsetdata event carries a second JSON document as text in ret_msg, and its setdatacom
    // names what happened in the room. The lock is left to texts, since m_mutex cannot be taken
    // twice by one thread.
    std::vector<std::string> roomEvents() const
    {
        std::vector<std::string> names;
        for (const std::string& text : texts("onsetdata")) {
            Json::Value data;
            std::string reason;
            service::parseObject(text, data, reason);
            names.push_back(data["setdatacom"].asString());
        }
        return names;
    }
    bool hasRoomEvent(const std::string& name) const
    {
        std::vector<std::string> names = roomEvents();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // The ret_msg of every event with this command, in order.
    std::vector<std::string> texts(const std::string& command) const
    {
        // Returns copies, so the caller can go through them while new events come in.
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> out;
        for (const Json::Value& event : m_events)
            if (event["command"] == command)
                out.push_back(event["ret_msg"].asString());
        return out;
    }
    size_t notices() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notices.size();
    }
    const std::string& folder() const { return m_folder; }
    std::string clipboard() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clipboard;
    }

    // Public so that a test can reset it, which closes the game while the events stay readable.
    std::unique_ptr<host::MqttGameService> service;

private:
    std::string m_folder;
    // Mutable because the const getters lock it too.
    mutable std::mutex m_mutex;
    std::vector<Json::Value> m_events;
    std::vector<std::string> m_notices;
    std::string m_clipboard;
};

// Two signed-in games in one room.
bool pair(GameClient& a, GameClient& b)
{
    // Both have to be signed in before they ask for a match. The "setopp" event on both sides is
    // the sign that the room exists.
    if (!a.signIn() || !b.signIn())
        return false;
    a.send("startmatch");
    b.send("startmatch");
    return waitUntil([&] { return a.hasRoomEvent("setopp") && b.hasRoomEvent("setopp"); });
}

// A bare MQTT client with a token of the stack's secret, for what no game would send.
class RawClient
{
public:
    // Returns once the broker has accepted or refused the connection, or after the default wait.
    // An empty secret means the stack's own and an empty client id means the same as the user
    // name, so each argument can be falsified separately.
    RawClient(const ServiceStack& stack, const std::string& id, const std::string& secret = "",
              const std::string& clientId = "", const std::string& role = "player")
    {
        // Passing `this` gives the callbacks their object as `self`, since lambdas used as C
        // callbacks cannot capture anything.
        m_mosq = mosquitto_new((clientId.empty() ? id : clientId).c_str(), true, this);
        mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        // The token goes in as the password, valid from now for 600 seconds.
        std::string token = auth::signToken({id, role, std::time(nullptr), std::time(nullptr) + 600},
                                            secret.empty() ? stack.secret() : secret);
        mosquitto_username_pw_set(m_mosq, id.c_str(), token.c_str());
        mosquitto_message_v5_callback_set(
            m_mosq, [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
                // Runs on mosquitto's network thread, hence the lock. Only the topic is kept, as
                // the tests ask who reached whom and not what was said.
                auto* client = static_cast<RawClient*>(self);
                std::lock_guard<std::mutex> lock(client->m_mutex);
                client->m_received.push_back(message->topic);
            });
        mosquitto_subscribe_v5_callback_set(
            m_mosq, [](mosquitto*, void* self, int, int count, const int* granted, const mosquitto_property*) {
                auto* client = static_cast<RawClient*>(self);
                std::lock_guard<std::mutex> lock(client->m_mutex);
                // One code per filter: 0 to 2 is the granted quality of service, anything higher a
                // refusal.
                client->m_granted.insert(client->m_granted.end(), granted, granted + count);
            });
        mosquitto_connect_v5_callback_set(m_mosq, [](mosquitto*, void* self, int code, int, const mosquitto_property*) {
            // 0 means no answer yet, 1 accepted and 2 refused, so the constructor's wait ends on a
            // refusal as well.
            static_cast<RawClient*>(self)->m_connack = code == 0 ? 1 : 2;
        });
        mosquitto_connect_bind_v5(m_mosq, "127.0.0.1", stack.port(), 5, nullptr, nullptr);
        // Started after the callbacks are set, so the first answer cannot be missed.
        mosquitto_loop_start(m_mosq);
        waitUntil([this] { return m_connack != 0; });
    }
    ~RawClient()
    {
        // The disconnect lets the network thread finish by itself, which the unforced stop waits
        // for. Only then may the client be destroyed, because the thread uses it.
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    bool connected() const { return m_connack == 1; }
    void subscribe(const std::string& filter)
    {
        mosquitto_subscribe_v5(m_mosq, nullptr, filter.c_str(), 1, 0, nullptr);
    }
    void publish(const std::string& topic, const std::string& payload)
    {
        // Sent with quality of service 1 and not retained. The result is not checked here: a
        // refused message shows by not arriving.
        mosquitto_publish_v5(m_mosq, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1, false, nullptr);
    }
    std::vector<std::string> received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    std::vector<int> granted() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_granted;
    }

private:
    mosquitto* m_mosq;
    // Atomic because the network thread sets it while the constructor polls it.
    std::atomic<int> m_connack{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::vector<int> m_granted;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(OnlineService, SignInMakesCredentialsOnceAndReusesThem)
{
    ServiceStack stack;
    ASSERT_TRUE(stack.start());
    std::string id, token;
    {
        // This scope closes the first game before another one uses the same folder.
        GameClient game(stack, "a");
        ASSERT_TRUE(game.signIn());
        id = game.service->playerId();
        EXPECT_TRUE(service::isPlayerId(id));
        std::string path = host::MqttGameService::tokenPath(game.folder());
        struct stat info
        {
        };
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // Only the owner may read or write the file, since whoever holds the token can sign in as
        // this player.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        token = readFile(path);
    }
    // The name "a" leads to the same folder, so the saved token has to be found and used again,
    // byte for byte.
    GameClient again(stack, "a");
    ASSERT_TRUE(again.signIn());
    EXPECT_EQ(again.service->playerId(), id);
    EXPECT_EQ(readFile(host::MqttGameService::tokenPath(again.folder())), token);
    // Signing out reaches the game as the logout event.
    again.send("googlelogout");
    EXPECT_TRUE(waitUntil([&] { return again.count("googlelogout", "0") == 1; }));
}

TEST(OnlineService, ABrokerThatIsDownFailsTheSignInWithANotice)
{
    ServiceStack stack; // nothing started
    GameClient game(stack, "a");
    // The immediate answer only says that the command was taken; the failure follows as an event
    // with code 1.
    EXPECT_EQ(game.send("googlelogin"), "{\"ret_code\": \"0\"}");
    EXPECT_TRUE(waitUntil([&] { return game.count("googlelogin", "1") == 1; }));
    EXPECT_EQ(game.notices(), 1u);
    // Without a sign-in the refusal is immediate.
    EXPECT_EQ(game.send("startmatch"), "{\"ret_code\": \"1\"}");
}

TEST(OnlineService, APlayerCanNeitherReadAnotherPlayersTopicsNorSendAsAnother)
{
    ServiceStack stack;
    // The broker alone is enough, because its plugin decides on the rights and no daemon takes
    // part.
    ASSERT_TRUE(stack.startBroker());
    const std::string alice = "palice00001", bob = "pbob000002", carol = "pcarol00003";
    RawClient a(stack, alice), b(stack, bob), c(stack, carol);
    ASSERT_TRUE(a.connected() && b.connected() && c.connected());

    a.subscribe(service::inboxFilter(bob));
    ASSERT_TRUE(waitUntil([&] { return a.granted().size() == 1; }));
    // The broker answers the subscription with a refusal, so Alice is told instead of just hearing
    // nothing.
    EXPECT_EQ(a.granted()[0], MQTT_RC_NOT_AUTHORIZED);
    b.subscribe(service::inboxFilter(bob));
    ASSERT_TRUE(waitUntil([&] { return b.granted().size() == 1; }));
    EXPECT_LT(b.granted()[0], 3);

    // Alice posing as Carol, then as herself: only the second reaches Bob, and never Alice.
    a.publish(service::peerTopic(bob, carol), "{}");
    a.publish(service::commandTopic(bob), "{}");
    // Carol sends to the very topic that Alice tried to forge. Had the forged message passed, Bob
    // would hold this topic twice and the comparison below would fail.
    c.publish(service::peerTopic(bob, carol), "{}");
    a.publish(service::peerTopic(bob, alice), "{}");
    ASSERT_TRUE(waitUntil([&] { return b.received().size() >= 2; }));
    // Gives a third message, which must not come, the time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Two senders: no order between them.
    std::vector<std::string> got = b.received();
    // Sorted, the topic from "palice00001" comes before the one from "pcarol00003", as in the
    // expected list.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{service::peerTopic(bob, alice), service::peerTopic(bob, carol)}));
    EXPECT_TRUE(a.received().empty());

    // A token of another secret, or a good one under another client id, does not get in at all.
    RawClient forged(stack, "pmallory0004", std::string(64, 'x'));
    EXPECT_FALSE(forged.connected());
    // The token is Alice's and correctly signed; only the client id differs from the user name.
    RawClient impostor(stack, alice, stack.secret(), "pimpostor06");
    EXPECT_FALSE(impostor.connected());
}

TEST(OnlineService, QuickMatchPairsTwoGamesAndTheirTextsArriveUnchangedInOrderOnce)
{
    ServiceStack stack;
    ASSERT_TRUE(stack.start());
    GameClient a(stack, "a"), b(stack, "b"), c(stack, "c");
    ASSERT_TRUE(pair(a, b));
    // Each side hears about itself first and then about its opponent, once each.
    EXPECT_EQ(a.roomEvents(), (std::vector<std::string>{"setmy", "setopp"}));
    EXPECT_EQ(b.roomEvents(), (std::vector<std::string>{"setmy", "setopp"}));
    // Signed in but in no room, so c shows whether texts leak out of the pair.
    ASSERT_TRUE(c.signIn());

    std::vector<std::string> sent;
    // Line breaks, uneven spacing, escaped quotes and a character of several bytes would reveal
    // any rewriting of the text on the way. The running number reveals a swap, a loss or a repeat.
    for (int i = 0; i < 300; ++i) {
        std::string text = "{\n   \"msg\" : \"shot\",\n   \"n\" : " + std::to_string(i) +
                           ",\n   \"name\" : \"\xea\xb3\xb5 \\\"8\\\"\"\n}\n";
        sent.push_back(text);
        ASSERT_EQ(a.sendMessage(text), "{\"ret_code\": \"0\"}");
    }
    ASSERT_TRUE(waitUntil([&] { return b.texts("onmessage").size() >= sent.size(); }));
    // The wait above ends at 300 texts; a repeated one would still come in during this pause and
    // break the equality.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(b.texts("onmessage"), sent);
    EXPECT_TRUE(a.texts("onmessage").empty());
    EXPECT_TRUE(c.texts("onmessage").empty());
    // Nobody to send to outside a room.
    EXPECT_EQ(c.sendMessage("hello"), "{\"ret_code\": \"1\"}");

    // A stranger writing into B's inbox under its own name is dropped by B.
    RawClient stranger(stack, "pstranger07");
    // Read before the message is sent, so that the drop cannot be missed.
    uint64_t dropped = b.service->droppedTexts();
    // The broker lets this through, since the stranger writes under its own name. The receiving
    // game has to notice that the sender is not its opponent.
    stranger.publish(service::peerTopic(b.service->playerId(), "pstranger07"), R"({"room":"r1","seq":1,"text":"x"})");
    EXPECT_TRUE(waitUntil([&] { return b.service->droppedTexts() > dropped; }));
    EXPECT_EQ(b.texts("onmessage").size(), sent.size());
}

// A room may end twice ("oppout" and "disconroom" both, or after the game's own
// "leavematch"): the game hears of its end once, and nothing is dropped for it.
// Another room's end is still dropped. A second daemon of the test's own sends
// the ends; the last, foreign one shows when the ones before it were handled.
TEST(OnlineService, ARoomThatEndsTwiceEndsTheGameOnceAndDropsNothing)
{
    ServiceStack stack;
    ASSERT_TRUE(stack.start());
    // Uses the service's user name and role but a client id of its own, so it does not displace
    // the real daemon's connection.
    RawClient daemon(stack, std::string(service::SERVICE_USER), "", "ptestdaemon01", "service");
    ASSERT_TRUE(daemon.connected());
    struct Case
    {
        const char* name;
        bool leaveFirst;
        std::vector<std::string> ends;
        std::vector<std::string> heard;
    };
    // The first end that arrives is the one the game hears, whichever kind it is. After the game's
    // own "leavematch" it hears neither.
    for (const Case& c : {Case{"oppout then disconroom", false, {"oppout", "disconroom"}, {"oppout"}},
                          Case{"disconroom then oppout", false, {"disconroom", "oppout"}, {"disconroom"}},
                          Case{"oppout twice", false, {"oppout", "oppout"}, {"oppout"}},
                          Case{"after leavematch", true, {"oppout", "disconroom"}, {}}}) {
        SCOPED_TRACE(c.name);
        // Names that differ per case give new players, so no room of an earlier case can
        // interfere.
        GameClient a(stack, std::string("a-") + c.name), b(stack, std::string("b-") + c.name);
        ASSERT_TRUE(pair(a, b));
        Json::Value opp;
        std::string reason;
        // The latest room event is "setopp", which carries the id of the room.
        ASSERT_TRUE(service::parseObject(b.texts("onsetdata").back(), opp, reason));
        std::string room = opp["room"].asString();
        ASSERT_FALSE(room.empty());
        if (c.leaveFirst)
            b.send("leavematch");
        // Taken after the optional "leavematch" and before the ends, so the difference covers just
        // the messages sent here.
        uint64_t dropped = b.service->droppedTexts();
        // Wraps the data as text inside the event, in the same two layers that roomEvents takes
        // apart again.
        auto end = [&](const std::string& kind, const std::string& inRoom) {
            Json::Value data(Json::objectValue);
            data["setdatacom"] = kind;
            data["room"] = inRoom;
            Json::Value event(Json::objectValue);
            event["command"] = "onsetdata";
            event["ret_code"] = "0";
            event["ret_msg"] = service::compactJson(data);
            daemon.publish(service::eventTopic(b.service->playerId()), service::compactJson(event));
        };
        for (const std::string& kind : c.ends)
            end(kind, room);
        // Sent by the same client to the same topic, so it arrives after the ends above; its drop
        // shows that they have been handled.
        end("oppout", "rforeign0000001");
        ASSERT_TRUE(waitUntil([&] { return b.service->droppedTexts() > dropped; }));
        // Exactly one: a drop caused by the second end would make it two or more.
        EXPECT_EQ(b.service->droppedTexts(), dropped + 1);
        std::vector<std::string> heard = b.roomEvents();
        // Removes the "setmy" and "setopp" of the pairing, so that only the ends are compared.
        heard.erase(heard.begin(), heard.begin() + 2);
        EXPECT_EQ(heard, c.heard);
    }
}

TEST(OnlineService, AnInvitationCodeJoinsTheFriendWhoStartsWithIt)
{
    ServiceStack stack;
    ASSERT_TRUE(stack.start());
    GameClient a(stack, "a");
    ASSERT_TRUE(a.signIn());
    a.send("googleinvite");
    // The code reaches the player through the clipboard callback, which is how the test gets hold
    // of it.
    ASSERT_TRUE(waitUntil([&] { return !a.clipboard().empty(); }));
    std::string code = a.clipboard();
    EXPECT_EQ(a.notices(), 1u);

    // The code is given at the start of the game, as if the friend had opened the invitation, and
    // is reported only after the sign-in.
    GameClient friendGame(stack, "b", 5, code);
    ASSERT_TRUE(friendGame.signIn());
    // The game's title accepts what it was told of.
    ASSERT_TRUE(waitUntil([&] { return friendGame.count("googleinviteed") == 1; }));
    EXPECT_EQ(friendGame.send("googleinviteedok"), "{\"ret_code\": \"0\"}");
    EXPECT_TRUE(waitUntil([&] { return a.hasRoomEvent("setopp") && friendGame.hasRoomEvent("setopp"); }));
    // The invitation is used up on the friend's side as well, so accepting it again is refused at
    // once.
    EXPECT_EQ(friendGame.send("googleinviteedok"), "{\"ret_code\": \"1\"}");

    // Used once: a second friend is told so.
    GameClient late(stack, "c", 5, code);
    ASSERT_TRUE(late.signIn());
    ASSERT_TRUE(waitUntil([&] { return late.count("googleinviteed") == 1; }));
    // The late game does hear of the invitation; it is the acceptance that ends in an error event.
    late.send("googleinviteedok");
    ASSERT_TRUE(waitUntil([&] { return late.count("onerror") == 1; }));
    EXPECT_NE(late.texts("onerror")[0].find("already used"), std::string::npos);
}

TEST(OnlineService, OverTlsGamesSignInAndPlayAndAnUnknownCaIsRefused)
{
    ServiceStack stack;
    // Has to come before start, since the broker's listener and the daemon's address both depend
    // on it.
    ASSERT_TRUE(stack.enableTls());
    ASSERT_TRUE(stack.start());
    // The test's CA is known only to this stack, so each client needs its file to accept the
    // broker's certificate.
    GameClient a(stack, "a", 5, "", stack.tlsAddress(), stack.caFile());
    GameClient b(stack, "b", 5, "", stack.tlsAddress(), stack.caFile());
    ASSERT_TRUE(pair(a, b));
    a.sendMessage("over TLS");
    EXPECT_TRUE(waitUntil([&] { return b.texts("onmessage") == std::vector<std::string>{"over TLS"}; }));

    // The system's CAs do not vouch for this broker: the sign-in fails like an unreachable one.
    GameClient stranger(stack, "c", 5, "", stack.tlsAddress());
    stranger.send("googlelogin");
    EXPECT_TRUE(waitUntil([&] { return stranger.count("googlelogin", "1") == 1; }, 8000));
    EXPECT_EQ(stranger.notices(), 1u);
}

// A stack whose daemon keeps its state in a PostgreSQL server of its own.
class OnPostgresql : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A machine without a usable PostgreSQL skips these tests instead of failing them.
        if (!postgres.start(error))
            GTEST_SKIP() << "no PostgreSQL: " << error;
        // Set before any test body starts the daemon, which reads the address from its arguments.
        stack.database = postgres.freshDatabase();
    }

    // Declared before the stack and so destroyed after it: the daemons stop while their database
    // is still running.
    service_test::PgCluster postgres;
    ServiceStack stack;
};

TEST_F(OnPostgresql, TheDaemonPairsGamesAndKeepsTheirScoresOverARestart)
{
    ASSERT_TRUE(stack.start());
    GameClient a(stack, "a"), b(stack, "b");
    ASSERT_TRUE(pair(a, b));
    a.send("changeleaderboard", ", \"value\": 6");
    stack.stopDaemon();
    ASSERT_TRUE(stack.startDaemon());
    a.send("googleleaderboard");
    // The leaderboard stays null until the first answer has come in.
    ASSERT_TRUE(waitUntil([&] { return !a.service->leaderboard().isNull(); }));
    EXPECT_EQ(a.service->leaderboard()["me"]["wins"], 6);
    // The new process has to know the room made by the old one, or b's leaving would not reach a.
    b.send("leavematch");
    EXPECT_TRUE(waitUntil([&] { return a.hasRoomEvent("oppout"); }));
}

TEST_F(OnPostgresql, TwoDaemonsOnOneDatabaseMatchPlayersEachOfThemServes)
{
    // The two daemons get eight digits each with no overlap, so each player is served by exactly
    // one of them.
    stack.partitions = "01234567";
    ASSERT_TRUE(stack.start());
    ASSERT_TRUE(stack.startSecondDaemon("89abcdef"));

    // Players until one falls to each daemon (by the first digit of its id).
    std::vector<std::unique_ptr<GameClient>> games;
    GameClient* first = nullptr;
    GameClient* second = nullptr;
    // Ends as soon as both daemons have a player, and gives up after 24 sign-ins.
    for (int i = 0; i < 24 && !(first && second); ++i) {
        games.push_back(std::make_unique<GameClient>(stack, "p" + std::to_string(i)));
        ASSERT_TRUE(games.back()->signIn());
        // The digits '0' to '7' sort below '8' and the letters 'a' to 'f' above it, so one
        // comparison tells which daemon serves the player.
        char digit = service::partitionOf(games.back()->service->playerId());
        (digit < '8' ? first : second) = games.back().get();
    }
    ASSERT_TRUE(first && second);
    // The first waits; the second daemon pairs them and owns the room.
    std::string error;
    auto storage = service::PgStorage::open(stack.database, error);
    ASSERT_TRUE(storage) << error;
    first->send("startmatch");
    // Waits until the first player is in the table. If both asked at once, either daemon could
    // make the pair and the owner checked below would be open.
    ASSERT_TRUE(waitUntil([&] {
        PGconn* db = PQconnectdb(stack.database.c_str());
        PGresult* rows = PQexec(db, "SELECT 1 FROM waiting");
        // A failed query also has no rows, so the poll simply goes on.
        bool waiting = PQntuples(rows) == 1;
        PQclear(rows);
        PQfinish(db);
        return waiting;
    }));
    second->send("startmatch");
    ASSERT_TRUE(waitUntil([&] { return first->hasRoomEvent("setopp") && second->hasRoomEvent("setopp"); }));
    std::optional<service::Room> room = storage->roomOf(first->service->playerId());
    ASSERT_TRUE(room);
    // "2" is the instance name that startSecondDaemon passes on.
    EXPECT_EQ(room->owner, "2");
    EXPECT_EQ(first->roomEvents(), (std::vector<std::string>{"setmy", "setopp"}));
    first->sendMessage("across daemons");
    EXPECT_TRUE(waitUntil([&] { return second->texts("onmessage") == std::vector<std::string>{"across daemons"}; }));

    // The first daemon closes the room the second one owns; the owner tells the opponent.
    first->send("leavematch");
    EXPECT_TRUE(waitUntil([&] { return second->hasRoomEvent("oppout"); }));
    // The complete list shows that "oppout" came once, although two daemons took part in closing
    // the room.
    EXPECT_EQ(second->roomEvents(), (std::vector<std::string>{"setmy", "setopp", "oppout"}));
}

TEST(OnlineService, AKilledGameMakesItsOpponentGetOppout)
{
    ServiceStack stack;
    ASSERT_TRUE(stack.start());
    GameClient a(stack, "a");
    ASSERT_TRUE(a.signIn());
    // a waits for an opponent before the other game exists, so that game finds it at once.
    a.send("startmatch");

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::string folder = stack.clientFolder("killed");
    // The opponent is a process of its own, because only killing a whole process ends its
    // connection without a goodbye.
    pid_t child = ::fork();
    if (child == 0) {
        host::MqttServiceSettings settings;
        settings.address = stack.address();
        settings.dataDir = folder;
        // Atomic, as the event callback sets it while the loop below polls it.
        std::atomic<bool> paired{false};
        settings.eventSink = [&](const std::string& text) {
            if (text.find("setopp") != std::string::npos)
                paired = true;
        };
        host::MqttGameService game(settings);
        game.vxPlayGameMessage("{\"command\": \"googlelogin\"}");
        // A match can be asked for only after the sign-in, and the player id is filled in by then.
        waitUntil([&] { return !game.playerId().empty(); }, 8000);
        game.vxPlayGameMessage("{\"command\": \"startmatch\"}");
        waitUntil([&] { return paired.load(); }, 8000);
        char byte = 1;
        // Tells the parent that the game has finished its steps; it then sleeps until it is
        // killed.
        ssize_t written = ::write(ready[1], &byte, 1);
        (void)written;
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child reports. The parent has closed its own writing end, so if the child
    // dies early the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    // The child reports even when its waits ran out, so this is the check that the room was really
    // made.
    EXPECT_TRUE(waitUntil([&] { return a.hasRoomEvent("setopp"); }));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // No message announces the end here: the service has to conclude it from the lost connection.
    EXPECT_TRUE(waitUntil([&] { return a.hasRoomEvent("oppout"); }, 15000));
    // The room is gone: nothing is sent to the old opponent any more.
    EXPECT_EQ(a.sendMessage("anyone?"), "{\"ret_code\": \"1\"}");
}

TEST(OnlineService, AMatchGoesOnOverBrokerAndDaemonRestarts)
{
    ServiceStack stack;
    ASSERT_TRUE(stack.start());
    GameClient a(stack, "a"), b(stack, "b");
    ASSERT_TRUE(pair(a, b));
    a.sendMessage("before");
    // The first text has arrived before the broker goes, so only "during" is on its way in the
    // gap.
    ASSERT_TRUE(waitUntil([&] { return b.texts("onmessage").size() == 1; }));

    stack.stopBroker();
    // Sent while the broker is away: kept and sent again on the reconnect.
    a.sendMessage("during");
    // It listens on the same port again, so the games can reconnect without a new address.
    ASSERT_TRUE(stack.startBroker());
    EXPECT_TRUE(waitUntil([&] { return b.texts("onmessage").size() == 2; }, 20000));
    a.sendMessage("after");
    EXPECT_TRUE(waitUntil([&] { return b.texts("onmessage").size() == 3; }, 10000));
    // The full comparison shows that the reconnect neither repeated a text nor changed the order.
    EXPECT_EQ(b.texts("onmessage"), (std::vector<std::string>{"before", "during", "after"}));

    // The daemon dies; a score sent meanwhile waits in the broker for its return.
    stack.stopDaemon(true);
    a.send("changeleaderboard", ", \"value\": 4");
    a.sendMessage("no daemon needed");
    // Texts pass from game to game through the broker alone, so they arrive while no daemon runs.
    EXPECT_TRUE(waitUntil([&] { return b.texts("onmessage").size() == 4; }));
    ASSERT_TRUE(stack.startDaemon());
    // The queued score and the query are commands whose order the service does
    // not keep, so the query is asked again until the score is in.
    a.send("googleleaderboard");
    // waitUntil calls the condition about every 10 ms, so 50 calls make the half second between
    // two queries.
    int polls = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (a.service->leaderboard()["me"]["wins"] == 4)
                return true;
            if (++polls % 50 == 0) // every half second
                a.send("googleleaderboard");
            return false;
        },
        15000));
    EXPECT_EQ(a.service->leaderboard()["me"]["wins"], 4);
    // Neither restart produced a second pairing: both games still hold only the events of the
    // first one.
    EXPECT_EQ(a.roomEvents(), (std::vector<std::string>{"setmy", "setopp"}));
    EXPECT_EQ(b.roomEvents(), (std::vector<std::string>{"setmy", "setopp"}));
    // Still the same room: closing the game leaves it, and the opponent is told.
    a.service.reset();
    EXPECT_TRUE(waitUntil([&] { return b.hasRoomEvent("oppout"); }));
}

TEST(OnlineService, AchievementsLeaderboardAndSavedRecordComeBack)
{
    ServiceStack stack;
    ASSERT_TRUE(stack.start());
    {
        GameClient a(stack, "a");
        ASSERT_TRUE(a.signIn());
        a.send("unlockachivement", ", \"value\": \"ONLINE_WIN_10\", \"subvalue\": 3");
        a.send("changeleaderboard", ", \"value\": 12");
        // The record is JSON text inside a JSON string, so its quotes and line breaks are escaped
        // once for JSON and once more for C++.
        a.send("changejavadata", ", \"value\": \"{\\n   \\\"win\\\" : 12,\\n   \\\"lose\\\" : 3\\n}\\n\"");
        a.send("googleachivement");
        ASSERT_TRUE(waitUntil([&] { return !a.service->achievements().isNull(); }));
        // Only the unlocked achievement comes back, with its progress of 3 as a number.
        ASSERT_EQ(a.service->achievements().size(), 1u);
        EXPECT_EQ(a.service->achievements()[0]["key"], "ONLINE_WIN_10");
        EXPECT_EQ(a.service->achievements()[0]["progress"], 3);
        a.send("googleleaderboard");
        ASSERT_TRUE(waitUntil([&] { return !a.service->leaderboard().isNull(); }));
        EXPECT_EQ(a.service->leaderboard()["top"][0]["wins"], 12);
        // The stack has a single player, who is therefore first.
        EXPECT_EQ(a.service->leaderboard()["me"]["rank"], 1);
    }
    // Another sign-in of the same player gets the saved record to merge.
    GameClient again(stack, "a");
    ASSERT_TRUE(again.signIn());
    ASSERT_TRUE(waitUntil([&] { return again.hasRoomEvent("checksavedata"); }));
    Json::Value data, record;
    std::string reason;
    // No match was started, so the latest room event is the "checksavedata" that was waited for.
    ASSERT_TRUE(service::parseObject(again.texts("onsetdata").back(), data, reason));
    // The record comes back as text within the data and needs a second parse; 12 and 3 are the
    // values saved above.
    ASSERT_TRUE(service::parseObject(data["value"].asString(), record, reason));
    EXPECT_EQ(record["win"], 12);
    EXPECT_EQ(record["lose"], 3);
}

} // namespace
