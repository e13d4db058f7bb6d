/*
 * Drives GameServiceLogic through its public calls, once over SQLite and once over PostgreSQL, and
 * checks what it sends and stores. A case passes in JSON text together with the time to assume, so
 * graces, waits and expiries are tested without sleeping. Whatever the logic publishes goes to a
 * callback that parses it into m_sent, which the roomEvents and lastEvent helpers then search;
 * other checks ask the storage directly. Since newPlayer empties m_sent, a case creates its
 * players before it triggers the events it wants to read. The PostgreSQL server is started on
 * first use and shared, while each case gets its own database.
 */
#include "host/ServiceText.h"
#include "host/ServiceTopics.h"
#include "server/auth/Jwt.h"
#include "server/service/GameServiceLogic.h"
#include "server/service/PgStorage.h"
#include "server/service/SqliteStorage.h"
#include "server/testing/PgCluster.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Stops the shared PostgreSQL server when the suite ends.
class ClusterStop : public ::testing::Environment
{
public:
    // Holds a reference to the static pointer inside postgres(), not the cluster itself, so
    // TearDown empties that very pointer and the server goes before static destruction begins.
    explicit ClusterStop(std::unique_ptr<service_test::PgCluster>& cluster) : m_cluster(cluster) {}
    void TearDown() override { m_cluster.reset(); }

private:
    std::unique_ptr<service_test::PgCluster>& m_cluster;
};

struct Sent
{
    std::string topic;
    Json::Value body;
};

// One PostgreSQL server for every case that uses it, each case with a database of its own.
service_test::PgCluster* postgres(std::string& error)
{
    // Both statics outlive the call. A start that fails with a message leaves `failure` set, so
    // later cases get the same text at once instead of trying to start the server again.
    static std::unique_ptr<service_test::PgCluster> cluster;
    static std::string failure;
    if (!cluster && failure.empty()) {
        cluster = std::make_unique<service_test::PgCluster>();
        if (!cluster->start(failure))
            cluster.reset();
        else
            ::testing::AddGlobalTestEnvironment(new ClusterStop(cluster));
    }
    error = failure;
    return cluster.get();
}

// The daemon's logic over each storage: a SQLite file in a temporary folder,
// and a PostgreSQL database.
class ServiceLogicTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        m_folder = m_temp.path();
        if (GetParam() == "postgres") {
            std::string error;
            service_test::PgCluster* cluster = postgres(error);
            // GTEST_SKIP returns from SetUp before reopen(), so the case body does not run and
            // m_logic and m_storage stay null; TearDown still runs and resetting null pointers
            // does nothing.
            if (!cluster)
                GTEST_SKIP() << "no PostgreSQL: " << error;
            m_url = cluster->freshDatabase();
        }
        reopen();
    }
    void TearDown() override
    {
        // The logic was built on *m_storage, so it must go before the storage it refers to.
        m_logic.reset();
        m_storage.reset();
    }
    // A daemon restart: new objects on the same file.
    void reopen()
    {
        // The old pair is dropped before the storage is opened again, so nothing held only in
        // memory carries over. m_sent and m_guests belong to the fixture and keep their contents.
        m_logic.reset();
        m_storage.reset();
        std::string error;
        if (GetParam() == "postgres")
            m_storage = service::PgStorage::open(m_url, error);
        else
            m_storage = service::SqliteStorage::open(m_folder + "/service.db", error);
        ASSERT_TRUE(m_storage) << error;
        service::ServiceOptions options;
        // The token case verifies and forges signatures against this exact secret, so the two have
        // to change together.
        options.secret = std::string(40, 'k');
        // The waiting case depends on this value: a player queued at 100 is still waiting at 120
        // and has waited too long at 131.
        options.matchWait = 30;
        m_logic = std::make_unique<service::GameServiceLogic>(
            *m_storage, options, [this](const std::string& topic, const std::string& payload) {
                // Each published payload has to be a JSON object; one that is not fails the
                // running case here, whichever call caused it.
                Sent sent{topic, Json::Value()};
                std::string reason;
                EXPECT_TRUE(service::parseObject(payload, sent.body, reason)) << payload;
                m_sent.push_back(sent);
            });
    }
    // A new player through the guest door; returns its id.
    std::string newPlayer()
    {
        // The counter gives each player of a case a different guest name: sixteen times 'a' for
        // the first, sixteen times 'b' for the second.
        std::string guest = "guest-" + std::string(16, char('a' + m_guests++));
        m_logic->onGuestRequest(guest, R"({"command":"token"})", 100);
        EXPECT_FALSE(m_sent.empty());
        std::string id = m_sent.back().body["id"].asString();
        // Drops the token reply, and with it everything else recorded so far, so that a case
        // starts counting events from here.
        m_sent.clear();
        return id;
    }
    // Sends one player command as if it arrived at `now`. Cases in which time plays no part leave
    // it at 100, the time at which newPlayer also asks for its tokens.
    void command(const std::string& player, const std::string& text, int64_t now = 100)
    {
        m_logic->onCommand(player, text, now);
    }
    // a and b quick-match into one room; returns its id.
    std::string pairInARoom(const std::string& a, const std::string& b)
    {
        command(a, R"({"command":"startmatch"})");
        command(b, R"({"command":"startmatch"})");
        // The room is read from the storage, so the "setmy" and "setopp" events of the pairing
        // stay in m_sent and head the lists that later checks compare.
        std::optional<service::Room> room = m_storage->roomOf(a);
        EXPECT_TRUE(room);
        return room ? room->id : std::string();
    }
    // The room events `player` got, in order, as their "setdatacom" names.
    std::vector<std::string> roomEvents(const std::string& player)
    {
        std::vector<std::string> names;
        for (const Sent& sent : m_sent) {
            if (sent.topic != service::eventTopic(player) || sent.body["command"] != "onsetdata")
                continue;
            // The event's "ret_msg" is a string that itself contains JSON, so it needs a second
            // parse to reach "setdatacom".
            Json::Value data;
            std::string reason;
            service::parseObject(sent.body["ret_msg"].asString(), data, reason);
            names.push_back(data["setdatacom"].asString());
        }
        return names;
    }
    Json::Value lastEvent(const std::string& player, const std::string& command)
    {
        // Searches from the newest message back, so an earlier answer of the same kind cannot hide
        // the latest one. A null value means there was none, which cases use to check that nothing
        // was sent.
        for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it)
            if (it->topic == service::eventTopic(player) && it->body["command"] == command)
                return it->body;
        return Json::Value();
    }

    // Declared first and therefore destroyed last, after the storage whose database file lies in
    // this folder.
    TempFolder m_temp{"pocketpool-logic"};
    std::string m_folder, m_url;
    std::unique_ptr<service::Storage> m_storage;
    std::unique_ptr<service::GameServiceLogic> m_logic;
    std::vector<Sent> m_sent;
    int m_guests = 0;
};

TEST_P(ServiceLogicTest, AGuestGetsATokenForANewPlayerAndARenewalKeepsTheId)
{
    m_logic->onGuestRequest("guest-aaaaaaaaaaaaaaaa", R"({"command":"token"})", 100);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].topic, service::guestReplyTopic("guest-aaaaaaaaaaaaaaaa"));
    std::string id = m_sent[0].body["id"].asString();
    std::string token = m_sent[0].body["token"].asString();
    EXPECT_TRUE(service::isPlayerId(id));
    auth::TokenClaims claims;
    EXPECT_EQ(auth::verifyToken(token, std::string(40, 'k'), 101, &claims), auth::TokenCheck::VALID);
    EXPECT_EQ(claims.subject, id);

    // Long after it ran out, the old token still brings back the same player.
    Json::Value renew(Json::objectValue);
    renew["command"] = "token";
    renew["renew"] = token;
    m_logic->onGuestRequest("guest-bbbbbbbbbbbbbbbb", service::compactJson(renew), claims.expiresAt + 1000);
    EXPECT_EQ(m_sent.back().body["id"].asString(), id);
    // A token signed with another secret does not.
    renew["renew"] = auth::signToken({id, "player", 100, 200}, std::string(40, 'x'));
    // The time 150 lies between the 100 and 200 in the claims, so the secret is what sets this
    // token apart. The check below also needs a fresh reply: without one, back() would still be
    // the previous message with the old id.
    m_logic->onGuestRequest("guest-cccccccccccccccc", service::compactJson(renew), 150);
    EXPECT_NE(m_sent.back().body["id"].asString(), id);
}

TEST_P(ServiceLogicTest, QuickMatchPairsFirstComeFirstPairedIntoRoomsOfTwo)
{
    std::string a = newPlayer(), b = newPlayer(), c = newPlayer();
    command(a, R"({"command":"startmatch"})");
    // The first player in the queue hears nothing until an opponent arrives.
    EXPECT_TRUE(m_sent.empty());
    command(b, R"({"command":"startmatch"})");
    command(c, R"({"command":"startmatch"})");
    EXPECT_EQ(roomEvents(a), (std::vector<std::string>{"setmy", "setopp"}));
    EXPECT_EQ(roomEvents(b), (std::vector<std::string>{"setmy", "setopp"}));
    EXPECT_TRUE(roomEvents(c).empty());
    std::optional<service::Room> room = m_storage->roomOf(a);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->opponentOf(a), b);

    // B leaves: A is told, the room is gone; C still waits and gets a new opponent.
    command(b, R"({"command":"leavematch"})");
    EXPECT_EQ(roomEvents(a).back(), "oppout");
    EXPECT_FALSE(m_storage->roomOf(a));
    command(a, R"({"command":"startmatch"})");
    // C has been queued since before A asked again, so A is paired at once and no further command
    // from C is needed.
    EXPECT_EQ(m_storage->roomOf(a)->opponentOf(a), c);
}

TEST_P(ServiceLogicTest, AWillEndsTheRoomAndAResumeOfAGoneRoomGetsDisconroom)
{
    std::string a = newPlayer(), b = newPlayer();
    std::string roomId = pairInARoom(a, b);
    // A will followed by the player's return (a broker restart) ends nothing.
    command(b, R"({"command":"lwt"})", 100);
    // The first raw string ends right after the opening quote of the room value, and the last one
    // supplies the closing quote and brace around roomId.
    command(b, R"({"command":"resume","room":")" + roomId + R"("})", 101);
    // Ten units after the will is well past the grace, so the room survives only because the
    // resume cancelled the will.
    m_logic->tick(110);
    EXPECT_EQ(roomEvents(a), (std::vector<std::string>{"setmy", "setopp"}));
    EXPECT_EQ(roomEvents(b), (std::vector<std::string>{"setmy", "setopp"}));
    // A will with no return ends the room after the grace.
    command(b, R"({"command":"lwt"})", 200);
    // The grace is 3: for a will at 200 the room still stands at 202 and ends at 203.
    m_logic->tick(202);
    EXPECT_TRUE(m_storage->roomOf(a));
    m_logic->tick(203);
    EXPECT_EQ(roomEvents(a).back(), "oppout");
    command(b, R"({"command":"resume","room":")" + roomId + R"("})");
    EXPECT_EQ(roomEvents(b).back(), "disconroom");
}

TEST_P(ServiceLogicTest, WillsFromAStoppingBrokerGetTheirGraceAgainOnceTheDaemonIsBack)
{
    std::string a = newPlayer(), b = newPlayer();
    std::string roomId = pairInARoom(a, b);
    // The broker stops: both wills reach the daemon, which then hears nothing
    // for longer than the grace while it is away itself.
    command(a, R"({"command":"lwt"})", 100);
    command(b, R"({"command":"lwt"})", 100);
    // Starts the grace of both wills afresh from 110. Counted from 100 they would have run out at
    // 103, and the tick that follows would end the room; now they are due at 113.
    m_logic->brokerBack(110);
    m_logic->tick(110);
    EXPECT_TRUE(m_storage->roomOf(a));
    // A comes back within the grace; B does not and is counted gone.
    command(a, R"({"command":"resume","room":")" + roomId + R"("})", 111);
    m_logic->tick(112);
    EXPECT_TRUE(m_storage->roomOf(a));
    m_logic->tick(113);
    EXPECT_EQ(roomEvents(a), (std::vector<std::string>{"setmy", "setopp", "oppout"}));
    // Only A is told "oppout"; B, who never resumed, gets no further room event.
    EXPECT_EQ(roomEvents(b), (std::vector<std::string>{"setmy", "setopp"}));
}

TEST_P(ServiceLogicTest, APlayerWhoWaitsTooLongIsToldSo)
{
    std::string a = newPlayer();
    command(a, R"({"command":"startmatch"})", 100);
    m_logic->tick(120);
    EXPECT_TRUE(lastEvent(a, "onerror").isNull());
    m_logic->tick(131);
    EXPECT_FALSE(lastEvent(a, "onerror").isNull());
    // leaveQueue reports whether there was an entry to remove, so false shows that the timeout had
    // already taken the player out of the queue.
    EXPECT_FALSE(m_storage->leaveQueue(a));
}

TEST_P(ServiceLogicTest, ProgressScoresAndSavedRecordsSurviveARestart)
{
    std::string a = newPlayer(), b = newPlayer();
    command(a, R"({"command":"unlockachivement","value":"ONLINE_WIN","subvalue":3})");
    // A lower report after a higher one must neither replace it nor be added to it: the progress
    // read back below is 3, not 2 or 5.
    command(a, R"({"command":"unlockachivement","value":"ONLINE_WIN","subvalue":2})");
    command(a, R"({"command":"changeleaderboard","value":7})");
    command(b, R"({"command":"changeleaderboard","value":9})");
    command(a, R"({"command":"changejavadata","value":"{\"win\": 7, \"lose\": 2, \"qidx\": 4}"})");
    reopen();

    command(a, R"({"command":"googleachivement"})");
    Json::Value list;
    std::string reason;
    // The achievements arrive as a JSON array inside the "ret_msg" string, so they are parsed
    // separately from the message around them.
    Json::Reader().parse(lastEvent(a, "achievements")["ret_msg"].asString(), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["key"], "ONLINE_WIN");
    EXPECT_EQ(list[0]["progress"], 3);

    command(a, R"({"command":"googleleaderboard"})");
    Json::Value board;
    Json::Reader().parse(lastEvent(a, "leaderboard")["ret_msg"].asString(), board);
    ASSERT_EQ(board["top"].size(), 2u);
    EXPECT_EQ(board["top"][0]["id"], b);
    // Ranks count from 1: B leads with 9 wins and A follows with 7.
    EXPECT_EQ(board["me"]["rank"], 2);
    EXPECT_EQ(board["me"]["wins"], 7);

    m_sent.clear();
    command(a, R"({"command":"googlelogin"})");
    EXPECT_EQ(lastEvent(a, "googlelogin")["ret_code"], "0");
    // The prompt about the saved record travels as an "onsetdata" event, which is why roomEvents
    // finds it. The clear above removed older events, so the list holds only what the login
    // caused.
    ASSERT_EQ(roomEvents(a), (std::vector<std::string>{"checksavedata"}));
}

TEST_P(ServiceLogicTest, AnInvitationCodeJoinsItsTwoPlayersOnceWhileItIsOpen)
{
    std::string a = newPlayer(), b = newPlayer(), c = newPlayer(), d = newPlayer();
    // Asks for a code and reads the newest "invitecode" event, so a second call for the same
    // player returns the new code and not the earlier one.
    auto invite = [&](const std::string& who, int64_t now) {
        command(who, R"({"command":"googleinvite"})", now);
        std::string code = lastEvent(who, "invitecode")["ret_msg"].asString();
        EXPECT_TRUE(service::isInviteCode(code)) << code;
        return code;
    };
    auto accept = [&](const std::string& who, const std::string& code, int64_t now) {
        command(who, R"({"command":"acceptinvite","code":")" + code + R"("})", now);
    };
    std::string code = invite(a, 100);
    std::string old = invite(d, 100);
    // Trying one's own code is refused without using it up, as B still joins with it at 102.
    accept(a, code, 101);
    EXPECT_NE(lastEvent(a, "onerror")["ret_msg"].asString().find("your own"), std::string::npos);
    // The clock jumps to 701 for this call alone, 601 after D's code was made; the next calls go
    // back to 101, where A's code is still open. Each refusal is checked before the next attempt,
    // because lastEvent sees only the latest error.
    accept(c, old, 100 + 601);
    EXPECT_NE(lastEvent(c, "onerror")["ret_msg"].asString().find("expired"), std::string::npos);
    accept(c, "ZZZZZZ", 101);
    EXPECT_NE(lastEvent(c, "onerror")["ret_msg"].asString().find("no invitation"), std::string::npos);

    accept(b, code, 102);
    // A gets its room events as the inviter, without sending anything when B accepts.
    EXPECT_EQ(roomEvents(a), (std::vector<std::string>{"setmy", "setopp"}));
    EXPECT_EQ(roomEvents(b), (std::vector<std::string>{"setmy", "setopp"}));
    EXPECT_EQ(m_storage->roomOf(b)->opponentOf(b), a);
    accept(c, code, 103);
    EXPECT_NE(lastEvent(c, "onerror")["ret_msg"].asString().find("already used"), std::string::npos);
    // A's next invitation is waiting for B, its last opponent, and for nobody else.
    std::string again = invite(a, 110);
    command(b, R"({"command":"googleinviteview"})", 111);
    EXPECT_EQ(lastEvent(b, "googleinviteed")["ret_msg"].asString(), again);
    command(c, R"({"command":"googleinviteview"})", 111);
    EXPECT_TRUE(lastEvent(c, "googleinviteed").isNull());
    // A is still in the room with B: its friend has to wait.
    accept(c, again, 112);
    EXPECT_NE(lastEvent(c, "onerror")["ret_msg"].asString().find("in a match"), std::string::npos);
}

TEST_P(ServiceLogicTest, BadTextsAreDroppedCountedAndChangeNothing)
{
    std::string a = newPlayer();
    // Each text fails at a different point: the JSON itself, the command field, a value's type or
    // range, or the JSON nested in a value. In the raw strings "\n" stays a JSON escape, so the
    // name contains a line break only once it is parsed.
    const char* texts[] = {
        "not json",
        "[1, 2]",
        R"({"no":"command"})",
        R"({"command":7})",
        R"({"command":"format the disk"})",
        R"({"command":"unlockachivement","value":"K; DROP TABLE accounts","subvalue":1})",
        R"({"command":"unlockachivement","value":"K","subvalue":"many"})",
        R"({"command":"changeleaderboard","value":-5})",
        R"({"command":"changeleaderboard","value":"9"})",
        R"({"command":"changejavadata","value":"{\"win\": \"lots\"}"})",
        R"({"command":"changejavadata","value":"not json"})",
        R"({"command":"setname","value":"line\nbreak"})",
    };
    for (const char* text : texts)
        command(a, text);
    // The name alone fills the size limit, so the JSON around it pushes the whole text over.
    command(a, "{\"command\":\"setname\",\"value\":\"" + std::string(service::MAX_TEXT_BYTES, 'x') + "\"}");
    command("pnobody0000", R"({"command":"startmatch"})");
    // Twelve texts from the array, the oversized name and the command from an unknown player make
    // 14.
    EXPECT_EQ(m_logic->droppedTexts(), std::size(texts) + 2);
    EXPECT_TRUE(m_sent.empty());
    EXPECT_TRUE(m_storage->achievements(a).empty());
    // A player who never reported a score still has a rank entry, with 0 wins.
    EXPECT_EQ(m_storage->rankOf(a)->wins, 0);
    EXPECT_FALSE(m_storage->savedRecord(a));
    // The guest door does not take player commands: a well-formed "startmatch" gets no reply
    // there.
    m_logic->onGuestRequest("guest-dddddddddddddddd", R"({"command":"startmatch"})", 100);
    EXPECT_TRUE(m_sent.empty());
}

// The values double as case name suffixes and as the switch in SetUp and reopen, where exactly
// "postgres" selects PostgreSQL and anything else opens SQLite.
INSTANTIATE_TEST_SUITE_P(Storage, ServiceLogicTest, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

} // namespace
