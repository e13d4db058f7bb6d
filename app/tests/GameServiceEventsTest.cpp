/*
 * Feeds game service events to the AppManager and checks what its listeners hear and which flags
 * change. An event is a JSON text. VxPlayGameMessageEnd handles one at once, while
 * NativeVxPlayGameMessageEnd queues it until a gameMessageTimer tick takes it out. The fixture
 * registers a recording listener on the shared manager and must take it off again after each test.
 * Two tests go the other way: vxPlayGameMessage sends a command to the test host, whose reply text
 * comes back parsed.
 */
#include "app/tests/ShellFixture.h"

#include "app/NativeMethods.h"
#include "app/PlayerDataInfo.h"
#include "app/vxPlayGameMessage.h"

#include "engine/Scene.h"

#include <thread>

namespace {

// Records every listener call as text.
class RecordingListener : public VxPlayGameListener
{
public:
    void onLoginSuccess() override { calls.push_back("loginSuccess"); }
    void onLoginFail() override { calls.push_back("loginFail"); }
    void onLogoutSuccess() override { calls.push_back("logoutSuccess"); }
    void onLogoutFail() override { calls.push_back("logoutFail"); }
    void onLoginInvited() override { calls.push_back("loginInvited"); }
    void onInvited() override { calls.push_back("invited"); }
    void onError(std::string m) override { calls.push_back("error:" + m); }
    void onMessage(std::string m) override { calls.push_back("message:" + m); }
    void onSetData(std::string d) override { calls.push_back("setData:" + d); }

    // Kept in call order, so comparing the whole vector also catches a call that is extra, missing
    // or out of place.
    std::vector<std::string> calls;
};

// The code goes in as a string, not a number. A message that is itself JSON gets its quotes
// escaped and so stays a plain string: event("onerror", "0", "broken") gives
// {"command":"onerror","ret_code":"0","ret_msg":"broken"} and a line end.
std::string event(const std::string& command, const std::string& code, const std::string& message = "")
{
    Json::Value root(Json::objectValue);
    root["command"] = command;
    root["ret_code"] = code;
    root["ret_msg"] = message;
    return Json::FastWriter().write(root);
}

class GameServiceEventsTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        manager = AppManager::sharedAppManager();
        // The manager already stands at the front of its own listener list, so this entry comes
        // behind it.
        manager->addVxPlayGameListener(&listener);
    }

    void TearDown() override
    {
        // The manager holds the address of a fixture member, so the entry has to go before the
        // fixture does. Asking again, rather than using the stored pointer, covers a test after
        // which no manager exists.
        if (AppManager* m = AppManager::sharedAppManagerIfExists())
            m->removeVxPlayGameListener(&listener);
        ShellFixture::TearDown();
    }

    AppManager* manager = nullptr;
    RecordingListener listener;
};

struct EventCase
{
    std::string text;
    std::vector<std::string> calls;
    bool signedInAfter; // starting signed out, except the logout cases
    // Written to the manager before the event. A failed login starts at true and must end at
    // false, a change that a start at false could not show.
    bool startSignedIn;
};

// Each row runs as a test of its own, with its own SetUp and TearDown, so no calls carry over from
// the row before.
class EventTable : public GameServiceEventsTest, public ::testing::WithParamInterface<EventCase>
{
};

TEST_P(EventTable, EventReachesListenersAsTheTableSays)
{
    const EventCase& c = GetParam();
    manager->signedIn = c.startSignedIn;
    // Goes past the queue: the event is handled before this returns, and no tick is needed before
    // the checks.
    manager->VxPlayGameMessageEnd(c.text);
    EXPECT_EQ(listener.calls, c.calls) << c.text;
    EXPECT_EQ(manager->signedIn, c.signedInAfter) << c.text;
}

// Commands match in any letter case. For a login, "0" signs in, "1" and "50001" sign out, and
// another code such as "7" calls nobody and leaves the flag alone. The codes "5" and "500" are
// there because they are beginnings of "50001". The row with 5000 open brackets is dropped
// although its command and code stand first in the text.
INSTANTIATE_TEST_SUITE_P(
    Events, EventTable,
    ::testing::Values(
        EventCase{event("googlelogin", "0"), {"loginSuccess"}, true, false},
        EventCase{event("GoogleLogin", "1"), {"loginFail"}, false, true},
        EventCase{event("googlelogin", "50001"), {"loginFail"}, false, true},
        EventCase{event("googlelogin", "7"), {}, true, true},
        EventCase{event("googlelogout", "0"), {"logoutSuccess"}, false, true},
        EventCase{event("googlelogout", "1"), {"logoutFail"}, true, true},
        EventCase{event("onerror", "0", "broken"), {"error:broken"}, false, false},
        EventCase{event("gcminviteed", "0"), {"loginInvited"}, false, false},
        EventCase{event("googleinviteed", "0"), {"invited"}, false, false},
        EventCase{event("ONMESSAGE", "0", "{\"command\":\"ping\"}"), {"message:{\"command\":\"ping\"}"}, false, false},
        EventCase{event("onsetdata", "0", "{\"setdatacom\":\"oppout\"}"),
                  {"setData:{\"setdatacom\":\"oppout\"}"},
                  false,
                  false},
        // Whole words only: an empty, cut-off or longer text matches nothing.
        EventCase{event("", "0"), {}, false, false}, EventCase{event("google", "0"), {}, false, false},
        EventCase{event("googleloginx", "0"), {}, false, false}, EventCase{event("googlelogin", ""), {}, false, false},
        EventCase{event("googlelogin", "5"), {}, false, false}, EventCase{event("googlelogout", "500"), {}, true, true},
        EventCase{"{\"ret_code\": \"0\"}", {}, false, false},
        EventCase{"{\"command\": 5, \"ret_code\": \"0\"}", {}, false, false},
        // Not JSON objects: dropped.
        EventCase{"not json", {}, false, false}, EventCase{"[\"googlelogin\"]", {}, false, false},
        EventCase{
            "{\"command\": \"googlelogin\", \"ret_code\": \"0\", \"x\": " + std::string(5000, '['), {}, false, false},
        EventCase{"", {}, false, false}));

TEST_F(GameServiceEventsTest, ManagerListensFirstAndRecordsInvitations)
{
    // An assertion that ends the test, because front() on an empty list is undefined.
    ASSERT_FALSE(manager->getVxPlayGameListener().empty());
    EXPECT_EQ(manager->getVxPlayGameListener().front(), manager);
    manager->VxPlayGameMessageEnd(event("gcminviteed", "0"));
    EXPECT_TRUE(manager->loginInvited);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"loginInvited"}));
}

TEST_F(GameServiceEventsTest, InvitationOutsideTitleAndPlayOpensTheTitle)
{
    int made = 0;
    // Counts how often the manager asks for a title scene, and returns a real, empty scene for it
    // to work with.
    AppScenes::title() = [&made] {
        ++made;
        return engine::Scene::create();
    };
    // The same event is sent twice with only this flag changed, so the count going from 0 to 1 can
    // only come from the flag.
    manager->titleShowing = true;
    manager->VxPlayGameMessageEnd(event("googleinviteed", "0"));
    EXPECT_EQ(made, 0);
    manager->titleShowing = false;
    manager->VxPlayGameMessageEnd(event("googleinviteed", "0"));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(manager->invited);
}

TEST_F(GameServiceEventsTest, OneEventPerTickInArrivalOrder)
{
    NativeVxPlayGameMessageEnd(event("onmessage", "0", "first"));
    // Two equal events in a row: the queue must keep both, so three entries are expected and not
    // two.
    NativeVxPlayGameMessageEnd(event("onmessage", "0", "same"));
    NativeVxPlayGameMessageEnd(event("onmessage", "0", "same"));
    EXPECT_EQ(AppManager::queuedGameMessageCount(), 3u);

    manager->gameMessageTimer(0.02f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"message:first"}));
    manager->gameMessageTimer(0.02f);
    manager->gameMessageTimer(0.02f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"message:first", "message:same", "message:same"}));
    // A tick on an empty queue must do nothing, and must not repeat the last event.
    manager->gameMessageTimer(0.02f);
    EXPECT_EQ(listener.calls.size(), 3u);
}

TEST_F(GameServiceEventsTest, EventsWaitWhilePlayIsPaused)
{
    NativeVxPlayGameMessageEnd(event("onmessage", "0", "a"));
    NativeVxPlayGameMessageEnd(event("onmessage", "0", "b"));
    manager->playPaused = true;
    // Runs whole frames instead of calling gameMessageTimer by hand, so the scheduled delivery
    // itself is what has to hold back. The events stay queued and are not lost.
    frames(30);
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_EQ(AppManager::queuedGameMessageCount(), 2u);

    manager->playPaused = false;
    // The scheduled delivery runs every 0.02 s: at most one event per frame.
    frames(1, 0.025f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"message:a"}));
    // A frame of 0.025 s is longer than the 0.02 s interval, so the delivery falls due again and
    // takes the second event.
    frames(1, 0.025f);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"message:a", "message:b"}));
}

TEST_F(GameServiceEventsTest, EventsFromOtherThreadsArriveWholeAndInOrder)
{
    constexpr int PER_THREAD = 500;
    // Thread "a" sends "a0" to "a499" and thread "b" sends "b0" to "b499", so each event names its
    // sender and its place.
    auto produce = [](const std::string& name) {
        for (int i = 0; i < PER_THREAD; ++i)
            NativeVxPlayGameMessageEnd(event("onmessage", "0", name + std::to_string(i)));
    };
    std::thread a(produce, "a");
    std::thread b(produce, "b");
    // Both threads must have ended before the count is read, or it could be taken while events are
    // still coming in.
    a.join();
    b.join();
    ASSERT_EQ(AppManager::queuedGameMessageCount(), 2u * PER_THREAD);
    // One tick delivers one event, so 1000 events need 1000 ticks.
    for (int i = 0; i < 2 * PER_THREAD; ++i)
        manager->gameMessageTimer(0.02f);
    ASSERT_EQ(listener.calls.size(), 2u * PER_THREAD);
    // Each thread's events keep their order.
    int nextA = 0, nextB = 0;
    for (const std::string& call : listener.calls) {
        std::string body = call.substr(std::string("message:").size());
        // The letter picks the counter, and the reference lets the increment reach it. After "a16"
        // the next "a" event must be "a17", so a lost, doubled or mixed-up text shows. How the two
        // threads interleave is left open.
        int& next = body[0] == 'a' ? nextA : nextB;
        EXPECT_EQ(body.substr(1), std::to_string(next));
        ++next;
    }
    EXPECT_EQ(nextA, PER_THREAD);
    EXPECT_EQ(nextB, PER_THREAD);
}

TEST_F(GameServiceEventsTest, ListenerRemovedDuringDeliveryIsNotCalled)
{
    struct Remover : VxPlayGameListener
    {
        AppManager* manager = nullptr;
        VxPlayGameListener* other = nullptr;
        // Changes the listener list while the manager is in the middle of delivering to it.
        void onError(std::string) override { manager->removeVxPlayGameListener(other); }
    } remover;
    remover.manager = manager;
    remover.other = &listener;
    // SetUp has already added the listener. It has to come off first, so that the remover stands
    // ahead of it and gets the event earlier.
    manager->removeVxPlayGameListener(&listener);
    manager->addVxPlayGameListener(&remover);
    manager->addVxPlayGameListener(&listener);
    // A second entry for the same listener: the removal during delivery has to stop both.
    manager->addVxPlayGameListener(&listener);

    manager->VxPlayGameMessageEnd(event("onerror", "0", "x"));
    EXPECT_TRUE(listener.calls.empty());
    // The remover is a local object, so its address must leave the manager before the test
    // returns.
    manager->removeVxPlayGameListener(&remover);
}

TEST_F(GameServiceEventsTest, RemoveTakesEveryEntryOfTheListener)
{
    // With the one from SetUp this makes two entries, and the single removal below must clear
    // both.
    manager->addVxPlayGameListener(&listener);
    manager->removeVxPlayGameListener(&listener);
    manager->VxPlayGameMessageEnd(event("onerror", "0", "x"));
    EXPECT_TRUE(listener.calls.empty());
}

TEST_F(GameServiceEventsTest, CommandsAreStyledAndRepliesParsed)
{
    m_host->gameServiceReply = [](const std::string&) { return std::string("{\"ret_code\": \"0\", \"x\": 1}"); };
    // A reference and not a copy, so it shows the command that is sent further down.
    const std::vector<std::string>& seen = m_host->gameCommands;
    Json::Value command(Json::objectValue);
    command["command"] = "googlelogin";
    Json::Value reply = vxPlayGameMessage(command);
    EXPECT_EQ(reply["ret_code"].asString(), "0");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Json::StyledWriter().write(command));
    EXPECT_NE(seen[0].find('\n'), std::string::npos);
}

TEST_F(GameServiceEventsTest, HostWithoutAnswerGives50001)
{
    Json::Value command(Json::objectValue);
    command["command"] = "startmatch";
    EXPECT_EQ(vxPlayGameMessage(command)["ret_code"].asString(), "50001");

    // Well-formed, with its brackets closed and the code "0" inside, so only the depth of nesting
    // can be the reason for the answer 50001.
    const std::string deep = "{\"ret_code\": \"0\", \"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
    for (const std::string& broken : {std::string(), std::string("not json"), std::string("[1, 2]"), deep}) {
        // Captures the text by value, because the host keeps the function after this pass of the
        // loop is over.
        m_host->gameServiceReply = [broken](const std::string&) { return broken; };
        EXPECT_EQ(vxPlayGameMessage(command)["ret_code"].asString(), "50001") << broken;
    }
}

} // namespace

TEST_F(GameServiceEventsTest, ThePeersRecordMessagesFillTheOpponentRecord)
{
    PlayerDataInfo* opp = manager->getOppInfo();
    struct Case
    {
        const char* message;
        const char* realName;
        const char* id;
        int win, lose;
    };
    // The rows run in order on one opponent record, and each expects what the rows before it left.
    // The second row sets only the counts, so "Real" and "p9" stay. In the row with the realname 5
    // the valid id "x" is not taken either: one bad field rejects the whole message.
    const Case cases[] = {
        {R"({"command": "sendmydata", "name": "n", "realname": "Real", "id": "p9"})", "Real", "p9", 0, 0},
        {R"({"command": "SENDSAVEDATA", "win": 7, "lose": 3, "ver": 1})", "Real", "p9", 7, 3},
        // Malformed records change nothing.
        {R"({"command": "sendsavedata", "win": "8", "lose": 3})", "Real", "p9", 7, 3},
        {R"({"command": "sendsavedata", "win": -1, "lose": 3})", "Real", "p9", 7, 3},
        {R"({"command": "sendmydata", "realname": 5, "id": "x"})", "Real", "p9", 7, 3},
        {R"({"command": "sendmydat", "realname": "Other", "id": "x"})", "Real", "p9", 7, 3},
        {"not json", "Real", "p9", 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The peer's JSON travels as the text of an onmessage event, so it is parsed a second time
        // after the event itself.
        manager->VxPlayGameMessageEnd(event("onmessage", "0", c.message));
        EXPECT_EQ(opp->realName, c.realName);
        EXPECT_EQ(opp->playerId, c.id);
        EXPECT_EQ(opp->winCount, c.win);
        EXPECT_EQ(opp->loseCount, c.lose);
    }
}
