// An online play scene noticing a quiet peer: the pings and their icon, the
// popup after unanswered pings, the watch on a long pause, the room events
// that end the match; and the rematch both ways. The application clock and
// the frames are the test's; nothing sleeps.

#include "PlaySceneFixture.h"
#include "scenes/tests/SentCommands.h"

#include "match/tests/MatchTestAccess.h"

#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"

#include <json/json.h>

namespace {

class OnlineLivenessTest : public PlaySceneTest
{
protected:
    void startOnline()
    {
        startOnlineScene(true);
        m_host->gameCommands.clear();
    }
    void TearDown() override
    {
        PlaySceneTest::TearDown();
        PlayScene::setUp(MatchSetup());
    }

    // Commands sent to the service, peer messages as "sendmessage:<command>".
    std::vector<std::string> sent() const { return sentCommandNames(m_host->gameCommands); }
    int sentCount(const std::string& name) const
    {
        const std::vector<std::string> names = sent();
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    // The application clock moves by exactly ms.
    void advanceClockMs(int ms)
    {
        for (int i = 0; i < ms; ++i)
            app->tick(0.001f);
    }
    // Seconds of frames at 60 a second.
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    std::string popupText(VxLayer* layer)
    {
        PopLayer* popup = topPopup(layer);
        return popup ? popup->getMessageLabel()->getString() : std::string();
    }
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        for (const host::RecordingHost::Toast& toast : m_host->toasts)
            texts.push_back(toast.text);
        return texts;
    }
};

TEST_F(OnlineLivenessTest, PingsGoOutEveryFiveSecondsOnlyOnline)
{
    start();
    EXPECT_FALSE(play->isPingTickRunning());
    EXPECT_EQ(play->getPingIcon(), nullptr);

    startOnline();
    ASSERT_TRUE(play->isPingTickRunning());
    ASSERT_NE(play->getPingIcon(), nullptr);
    EXPECT_EQ(play->getPingIcon()->getTileIndex(), 4);
    seconds(4.9f);
    EXPECT_EQ(sentCount("sendmessage:ping"), 0);
    seconds(0.2f);
    EXPECT_EQ(sentCount("sendmessage:ping"), 1);
    seconds(5.0f);
    EXPECT_EQ(sentCount("sendmessage:ping"), 2);
}

TEST_F(OnlineLivenessTest, TheAnswersRoundTripSetsTheIcon)
{
    struct Case
    {
        int roundTripMs;
        int level;
    };
    for (const Case& c : {Case{0, 4}, Case{500, 4}, Case{501, 3}, Case{1000, 3}, Case{1001, 2}, Case{3000, 2},
                          Case{3001, 1}, Case{5000, 1}, Case{5001, 0}}) {
        SCOPED_TRACE(c.roundTripMs);
        startOnline();
        app->setSvrTimeMs(1700000000);
        play->sendPingMessage();
        EXPECT_EQ(sentCount("sendmessage:ping"), 1);
        advanceClockMs(c.roundTripMs);
        EXPECT_TRUE(play->onLivenessMessage("PingAck"));
        EXPECT_EQ(play->getPingIcon()->getTileIndex(), c.level);
        EXPECT_EQ(play->getPingWatch().unanswered(), 0);
        // A second answer to the same ping changes nothing.
        advanceClockMs(6000);
        EXPECT_TRUE(play->onLivenessMessage("pingack"));
        EXPECT_EQ(play->getPingIcon()->getTileIndex(), c.level);
    }
}

TEST_F(OnlineLivenessTest, APingIsAnsweredAtOnceAndOnlyWholeNamesCount)
{
    startOnline();
    EXPECT_TRUE(play->onLivenessMessage("PING"));
    EXPECT_EQ(sent(), (std::vector<std::string>{"sendmessage:pingack"}));
    for (const char* other : {"pin", "pings", "pingac", "pingacks", "", "msg_main_ball"})
        EXPECT_FALSE(play->onLivenessMessage(other)) << other;
    EXPECT_EQ(sent().size(), 1u);
    // The same through the scene's message table.
    play->onMessage(R"({"command": "Ping"})");
    play->onMessage(R"({"command": "pingx"})");
    EXPECT_EQ(sent(), (std::vector<std::string>{"sendmessage:pingack", "sendmessage:pingack"}));
}

TEST_F(OnlineLivenessTest, FourUnansweredPingsThenThePopupYesWaitsOnNoLeaves)
{
    startOnline();
    seconds(20.0f);
    ASSERT_EQ(sentCount("sendmessage:ping"), 4);
    EXPECT_EQ(topPopup(play), nullptr);
    EXPECT_EQ(play->getPingIcon()->getTileIndex(), 4);
    played.clear();
    seconds(5.0f);
    // The fifth tick asks instead of pinging again.
    EXPECT_EQ(sentCount("sendmessage:ping"), 4);
    EXPECT_EQ(popupText(play), "No answer\nWait?");
    EXPECT_EQ(play->getPingIcon()->getTileIndex(), 0);
    EXPECT_FALSE(play->isPingTickRunning());
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"POP_WARN"}));
    seconds(10.0f);
    EXPECT_EQ(sentCount("sendmessage:ping"), 4);

    // Yes: the pings start again with the count cleared.
    tapNode(popupButton(topPopup(play), PopLayer::Z_YES));
    frames(1);
    EXPECT_EQ(topPopup(play), nullptr);
    EXPECT_TRUE(play->isPingTickRunning());
    seconds(5.0f);
    EXPECT_EQ(sentCount("sendmessage:ping"), 5);
    EXPECT_EQ(play->getPingWatch().unanswered(), 1);
    // An answer now keeps the popup away.
    EXPECT_TRUE(play->onLivenessMessage("pingack"));
    seconds(20.0f);
    EXPECT_EQ(topPopup(play), nullptr);
    seconds(5.0f);
    ASSERT_NE(topPopup(play), nullptr);

    // No: the error exit to the title.
    EXPECT_EQ(titles, 0);
    tapNode(popupButton(topPopup(play), PopLayer::Z_NO));
    EXPECT_EQ(titles, 1);
    EXPECT_TRUE(play->isLeaving());
}

TEST_F(OnlineLivenessTest, APauseEndsTheMatchAtFortySecondsNotBefore)
{
    for (int pausedS : {39, 40}) {
        SCOPED_TRACE(pausedS);
        startOnline();
        titles = 0;
        m_host->toasts.clear();
        play->setPaues(true);
        PauseLayer* pause = play->getPauseLayer();
        ASSERT_TRUE(pause->isPauseWatchRunning());
        // While paused nothing of the scene runs: no pings either.
        frames(pausedS, 1.0f);
        EXPECT_EQ(sentCount("sendmessage:ping"), 0);
        if (pausedS < 40) {
            EXPECT_TRUE(toasts().empty());
            EXPECT_EQ(sentCount("leavematch"), 0);
            pause->OnClick_Hide_End();
            EXPECT_FALSE(pause->isPauseWatchRunning());
            EXPECT_NE(manager->state, GST_PAUSED);
            EXPECT_EQ(titles, 0);
            EXPECT_TRUE(play->isTouchEnabled());
        } else {
            EXPECT_EQ(toasts(), (std::vector<std::string>{"Paused too long"}));
            EXPECT_EQ(sentCount("leavematch"), 1);
            EXPECT_FALSE(pause->isPauseWatchRunning());
            EXPECT_EQ(titles, 1);
            EXPECT_TRUE(play->isLeaving());
        }
    }
}

TEST_F(OnlineLivenessTest, ResumeMessagesStopThePauseWatchAndTwoPlayerPausesHaveNone)
{
    start();
    play->setPaues(true);
    EXPECT_FALSE(play->getPauseLayer()->isPauseWatchRunning());
    frames(41, 1.0f);
    EXPECT_EQ(titles, 0);
    EXPECT_EQ(manager->state, GST_PAUSED);

    startOnline();
    play->setPaues(true);
    ASSERT_TRUE(play->getPauseLayer()->isPauseWatchRunning());
    manager->checkAndSendResume();
    EXPECT_FALSE(play->getPauseLayer()->isPauseWatchRunning());
    frames(41, 1.0f);
    EXPECT_EQ(titles, 0);
}

TEST_F(OnlineLivenessTest, AShotsTurnEndUnacknowledgedForSixtySecondsLeavesTheMatch)
{
    startOnline();
    frames(120);
    ASSERT_EQ(manager->state, GST_AIM);
    ASSERT_FALSE(manager->isRemoteTurn());
    gaugeBegin(300.0f);
    gaugeMove(250.0f);
    gaugeEnd(250.0f);
    ASSERT_EQ(manager->state, GST_SHOT);
    for (int i = 0; i < 60 * 40 && manager->state == GST_SHOT; ++i)
        frames(1);
    ASSERT_EQ(manager->state, GST_WAIT_ACK);
    EXPECT_EQ(sentCount("sendmessage:msg_main_trunend"), 1);
    // The pings go unanswered too; the popup they bring does not stop the watch.
    seconds(59.0f);
    EXPECT_EQ(manager->state, GST_WAIT_ACK);
    EXPECT_EQ(titles, 0);
    seconds(1.1f);
    const std::vector<std::string> shown = toasts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "WAIT TIME ERROR!!!"), shown.end());
    EXPECT_FALSE(manager->isAckWatchRunning());
    EXPECT_EQ(titles, 1);
    EXPECT_TRUE(play->isLeaving());
}

TEST_F(OnlineLivenessTest, OppoutInARunningGameCreditsTheWinOnce)
{
    startOnline();
    frames(120);
    ASSERT_TRUE(manager->gameRunning);
    SaveData* save = app->getSaveData();
    save->setWin(3);
    save->setLose(2);
    app->getMyInfo()->winCount = 3;
    played.clear();
    play->onSetData(R"({"setdatacom":"OPPOUT","room":"r1"})");
    EXPECT_EQ(popupText(play), "Opponent left\nthe game");
    EXPECT_EQ(save->getWin(), 4);
    EXPECT_EQ(app->getMyInfo()->winCount, 4);
    EXPECT_FALSE(manager->gameRunning);
    EXPECT_EQ(manager->state, GST_RESULT);
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_PLAYER_RESULT)->isVisible());
    EXPECT_EQ(play->getResultWinLose()->getTileIndex(), 0);
    EXPECT_EQ(countSound("WIN"), 1);
    EXPECT_EQ(sentCount("changeleaderboard"), 1);

    // Nothing runs on under the popup, and a repeated event credits nothing more.
    seconds(45.0f);
    play->onSetData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(save->getWin(), 4);
    EXPECT_EQ(manager->state, GST_RESULT);
    EXPECT_EQ(sentCount("sendmessage:msg_main_timeover"), 0);

    // OK leaves; leaving charges no loss for a game that is over.
    tapNode(popupButton(topPopup(play), PopLayer::Z_OK));
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(sentCount("leavematch"), 1);
    frames(90);
    EXPECT_EQ(running<PlayScene>(), nullptr);
    EXPECT_EQ(save->getWin(), 4);
    EXPECT_EQ(save->getLose(), 2);
}

TEST_F(OnlineLivenessTest, OppoutWhileAWinningShotWaitsForItsAcknowledgementShowsThatResultOnce)
{
    startOnline();
    frames(120);
    // The local player has just potted the black: decided, waiting for the peer.
    manager->gameOver = true;
    manager->gameRunning = false;
    manager->localWon = true;
    manager->stateBeforeAck = GST_MATCH_OVER;
    MatchTestAccess::enterState(*manager, GST_WAIT_ACK);
    const int wins = app->getSaveData()->getWin();
    play->onSetData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(manager->state, GST_RESULT);
    EXPECT_EQ(app->getSaveData()->getWin(), wins + 1);
    EXPECT_EQ(play->getResultWinLose()->getTileIndex(), 0);
    EXPECT_EQ(popupText(play), "Opponent left\nthe game");
    play->onSetData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(app->getSaveData()->getWin(), wins + 1);
}

// What the two sides of a room that ends mid-game save must mirror each
// other: the one told "oppout" is credited the win of a running game, so the
// one whose room was lost ("disconroom") is charged that loss; a shot that
// decided the game while its acknowledgement was on the way counts on both.
// The record is checked as the title finds it when it takes the stage.
TEST_F(OnlineLivenessTest, ARoomEndingMidGameLeavesTheRecordTheOtherSideMirrors)
{
    enum Game
    {
        RUNNING,
        DECIDED_WON, // the local player's shot decided it, unacknowledged
        DECIDED_LOST
    };
    struct Case
    {
        const char* event;
        Game game;
        int wins;   // added to the saved record
        int losses; // added to the saved record
    };
    for (const Case& c :
         {Case{R"({"setdatacom":"disconroom"})", RUNNING, 0, 1},
          Case{R"({"setdatacom":"disconroom"})", DECIDED_WON, 1, 0},
          Case{R"({"setdatacom":"disconroom"})", DECIDED_LOST, 0, 1}, Case{R"({"setdatacom":"oppout"})", RUNNING, 1, 0},
          Case{R"({"setdatacom":"oppout"})", DECIDED_WON, 1, 0},
          Case{R"({"setdatacom":"oppout"})", DECIDED_LOST, 0, 1}}) {
        static const char* const games[] = {"running", "decided, won", "decided, lost"};
        SCOPED_TRACE(std::string(c.event) + ", game " + games[c.game]);
        startOnline();
        frames(120);
        ASSERT_TRUE(manager->gameRunning);
        if (c.game != RUNNING) {
            manager->gameOver = true;
            manager->gameRunning = false;
            manager->localWon = c.game == DECIDED_WON;
            manager->stateBeforeAck = GST_MATCH_OVER;
            MatchTestAccess::enterState(*manager, GST_WAIT_ACK);
        }
        SaveData* save = app->getSaveData();
        const int wins = save->getWin();
        const int losses = save->getLose();
        PlayerDataInfo* mine = app->getMyInfo();
        const int winCount = mine->winCount;
        const int loseCount = mine->loseCount;
        m_host->gameCommands.clear();

        play->onSetData(c.event);
        engine::Scene* title = nullptr;
        AppScenes::title() = [&title] { return title = engine::Scene::create(); };
        tapNode(popupButton(topPopup(play), PopLayer::Z_OK));
        for (int i = 0; i < 400 && (!title || director()->getRunningScene() != title); ++i)
            frames(1);
        ASSERT_EQ(director()->getRunningScene(), title);
        AppScenes::title() = [] { return engine::Scene::create(); };
        EXPECT_EQ(save->getWin(), wins + c.wins);
        EXPECT_EQ(save->getLose(), losses + c.losses);
        EXPECT_EQ(mine->winCount, winCount + c.wins);
        EXPECT_EQ(mine->loseCount, loseCount + c.losses);
        // The service keeps the same record.
        Json::Value kept;
        for (const std::string& text : m_host->gameCommands) {
            Json::Value command;
            Json::Reader().parse(text, command);
            if (command["command"] == "changejavadata")
                Json::Reader().parse(command["value"].asString(), kept);
        }
        EXPECT_EQ(kept["win"], save->getWin());
        EXPECT_EQ(kept["lose"], save->getLose());
        // Nothing more is charged afterwards.
        frames(60);
        EXPECT_EQ(save->getWin(), wins + c.wins);
        EXPECT_EQ(save->getLose(), losses + c.losses);
    }
}

TEST_F(OnlineLivenessTest, RoomEndsOutsideARunningGameOnlyTellThePlayer)
{
    struct Case
    {
        const char* event;
        const char* text;
        bool running;
    };
    for (const Case& c : {Case{R"({"setdatacom":"oppout"})", "Opponent left\nthe game", false},
                          Case{R"({"setdatacom":"DisconRoom"})", "Room lost", true},
                          Case{R"({"setdatacom":"disconroom"})", "Room lost", false}}) {
        SCOPED_TRACE(c.event);
        startOnline();
        titles = 0;
        frames(120);
        if (!c.running)
            manager->setGiveup(true); // the game is over: the result shows
        const int wins = app->getSaveData()->getWin();
        play->onSetData(c.event);
        EXPECT_EQ(popupText(play), c.text);
        EXPECT_EQ(app->getSaveData()->getWin(), wins);
        EXPECT_EQ(manager->gameRunning, c.running);
        tapNode(popupButton(topPopup(play), PopLayer::Z_OK));
        EXPECT_EQ(titles, 1);
    }
}

// Once the room has ended the opponent cannot answer: the pings stop, and the
// player left looking at the room's popup is not asked to wait for them.
TEST_F(OnlineLivenessTest, TheRoomsEndStopsThePingsUnderItsPopup)
{
    for (const char* event : {R"({"setdatacom":"oppout"})", R"({"setdatacom":"disconroom"})"}) {
        SCOPED_TRACE(event);
        startOnline();
        frames(120);
        ASSERT_TRUE(play->isPingTickRunning());
        play->onSetData(event);
        const std::string text = popupText(play);
        EXPECT_FALSE(play->isPingTickRunning());
        m_host->gameCommands.clear();
        seconds(30); // six ping periods, none answered
        EXPECT_EQ(sentCount("sendmessage:ping"), 0);
        EXPECT_EQ(popupText(play), text) << "the room's popup stays on top";
    }
}

TEST_F(OnlineLivenessTest, OtherRoomEventsAndEventsOffStageDoNothing)
{
    startOnline();
    frames(120);
    for (const char* text : {R"({"setdatacom":"oppoutx"})", R"({"setdatacom":"opp"})", R"({"setdatacom":"setopp"})",
                             R"({"setdatacom":"gamestart"})", "oppout", R"({"oppout":1})"}) {
        play->onSetData(text);
        EXPECT_EQ(topPopup(play), nullptr) << text;
    }
    app->playShowing = false;
    play->onSetData(R"({"setdatacom":"oppout"})");
    EXPECT_EQ(topPopup(play), nullptr);
    EXPECT_TRUE(manager->gameRunning);
    app->playShowing = true;
}

TEST_F(OnlineLivenessTest, ARematchStartsWhenBothAskInEitherOrder)
{
    struct Case
    {
        const char* name;
        bool peerFirst;
        bool peerAsksDuringTheGame;
    };
    for (const Case& c : {Case{"local first", false, false}, Case{"peer first", true, false},
                          Case{"peer during the game", true, true}}) {
        SCOPED_TRACE(c.name);
        startOnline();
        frames(120);
        ASSERT_TRUE(manager->gameRunning);
        if (c.peerAsksDuringTheGame)
            play->onMessage(R"({"command":"MSG_MAIN_RETRY"})");
        manager->declareResult(true);
        ASSERT_EQ(manager->state, GST_RESULT);
        if (c.peerFirst && !c.peerAsksDuringTheGame)
            play->onMessage(R"({"command":"msg_main_retry"})");
        EXPECT_EQ(manager->state, GST_RESULT);
        m_host->gameCommands.clear();
        tapNode(play->getResultRetryButton());
        EXPECT_EQ(sentCount("sendmessage:msg_main_retry"), 1);
        if (!c.peerFirst) {
            const std::vector<std::string> shown = toasts();
            EXPECT_NE(std::find(shown.begin(), shown.end(), "Wait for other players."), shown.end());
            EXPECT_EQ(manager->state, GST_RESULT);
            // Asked once per game.
            tapNode(play->getResultRetryButton());
            EXPECT_EQ(sentCount("sendmessage:msg_main_retry"), 1);
            play->onMessage(R"({"command":"msg_main_retry"})");
        }
        frames(2);
        // A new game; this device breaks, so it racks again.
        EXPECT_EQ(manager->state, GST_START_SHOWN);
        EXPECT_TRUE(manager->gameRunning);
        EXPECT_EQ(sentCount("sendmessage:msg_main_init"), 1);
        EXPECT_FALSE(play->getLayer(PlayScene::LAYER_PLAYER_RESULT)->isVisible());
    }
}

} // namespace
