// The play scene's side of an online match's messages: what it sends through
// the game service, and the peer's messages as the host delivers them.
#include "PlaySceneFixture.h"

#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"

#include <json/json.h>

#include <functional>

namespace {

// Pairs the two directions of a match's message channel: fromPeer feeds the application shell, and
// peerMessages reads back what the scene handed to the host.
class OnlineMessagesTest : public PlaySceneTest
{
protected:
    void TearDown() override
    {
        PlaySceneTest::TearDown();
        // PlayScene keeps the chosen setup in static members, so the online mode would still be
        // set for the next test. The default setup is stored once the scene has been torn down.
        PlayScene::setUp(MatchSetup());
    }
    // The peer's message as the host delivers it.
    void fromPeer(const std::string& text)
    {
        Json::Value event(Json::objectValue);
        event["command"] = "onmessage";
        event["ret_code"] = "0";
        // The peer's message travels as text inside the event, JSON within JSON, just as
        // peerMessages unpacks it from ret_msg on the sending side.
        event["ret_msg"] = text;
        app->VxPlayGameMessageEnd(Json::FastWriter().write(event));
    }
    // The peer messages sent, by command, in order.
    std::vector<std::string> peerMessages() const
    {
        std::vector<std::string> names;
        for (const std::string& text : m_host->gameCommands) {
            Json::Value command, message;
            Json::Reader().parse(text, command);
            // gameCommands also holds requests to the service itself, such as leavematch. A
            // command counts here when it is a sendmessage and its ret_msg parses as JSON.
            if (command["command"].asString() == "sendmessage" &&
                Json::Reader().parse(command["ret_msg"].asString(), message))
                names.push_back(message["command"].asString());
        }
        return names;
    }
};

TEST_F(OnlineMessagesTest, TheDeviceThatDoesNotBreakWaitsForTheRackThenPlaysIt)
{
    startOnlineScene(false);
    EXPECT_FALSE(manager->gameRunning);
    // Side 0 is this device and side 1 the peer, so the peer is on turn for the break.
    EXPECT_EQ(manager->turnIndex, 1);
    EXPECT_TRUE(peerMessages().empty()) << "only the breaker sends the rack";
    fromPeer(R"({"command": "msg_main_init", "x": 200, "y": 180})");
    EXPECT_TRUE(manager->gameRunning);
    // Coordinates in messages are 270 times the engine's own: x 200 is stored as about 0.741 and y
    // 180 as about 0.667.
    EXPECT_FLOAT_EQ(manager->getEngine()->getBallPosX(0) * 270.0f, 200.0f);
    EXPECT_FLOAT_EQ(manager->getEngine()->getBallPosY(0) * 270.0f, 180.0f);
    frames(120);
    ASSERT_EQ(manager->state, GST_AIM);
    // The breaker's strike plays out here.
    fromPeer(R"({"command": "msg_main_control", "cue_x": 0, "cue_y": 1, "cue_ang": 90,
                 "spin_x": 0, "spin_y": 0, "power": 70})");
    EXPECT_EQ(manager->state, GST_SHOT);
}

TEST_F(OnlineMessagesTest, TheBreakersRackStrikeGiveUpAndRetryGoToThePeer)
{
    startOnlineScene(true);
    ASSERT_TRUE(manager->gameRunning);
    frames(120);
    ASSERT_EQ(manager->state, GST_AIM);
    // Strikes directly, without a drag on the power gauge. The control message expected below is
    // the peer's copy of this strike.
    manager->setPower(50);
    play->sendGiveup();
    play->sendRetry();
    const std::vector<std::string> sent = peerMessages();
    const std::vector<std::string> expected = {"msg_main_init", "msg_main_control", "msg_main_giveup",
                                               "msg_main_retry"};
    std::vector<std::string> match;
    // Other peer messages may be sent in between, so the list is cut down to the match messages
    // before the order is compared. rfind with position 0 tests the start of the text and looks no
    // further.
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(match),
                 [](const std::string& c) { return c.rfind("msg_main_", 0) == 0; });
    EXPECT_EQ(match, expected);
}

TEST_F(OnlineMessagesTest, ThePeersRecordRefreshesItsLabelsAndOffStageNothingApplies)
{
    startOnlineScene(true);
    fromPeer(R"({"command": "sendsavedata", "win": 12, "lose": 5, "ver": 1, "country": "KR"})");
    EXPECT_EQ(app->getOppInfo()->winCount, 12);
    EXPECT_EQ(app->getOppInfo()->loseCount, 5);
    ASSERT_NE(play->getRecordLabel(1), nullptr);
    // Labels 0 and 1 hold the wins of the two sides, labels 2 and 3 their losses. The peer is side
    // 1, so its record is in labels 1 and 3.
    EXPECT_EQ(play->getRecordLabel(1)->getString(), "12");
    EXPECT_EQ(play->getRecordLabel(3)->getString(), "5");
    frames(120);
    ASSERT_EQ(manager->state, GST_AIM);
    // The same message is sent twice. With playShowing off it must be dropped, not kept for later;
    // with it on it ends the game in this player's favour.
    app->playShowing = false;
    fromPeer(R"({"command": "msg_main_giveup"})");
    EXPECT_TRUE(manager->gameRunning);
    app->playShowing = true;
    fromPeer(R"({"command": "msg_main_giveup"})");
    EXPECT_FALSE(manager->gameRunning);
    EXPECT_TRUE(manager->localWon);
}

TEST_F(OnlineMessagesTest, TheRecordRowFitsItsPanelWithoutOverlaps)
{
    // Written before any scene is started, so that the row is laid out with these sizes. The panel
    // replaces the fixture's lower one, 80 high instead of 70.
    writePicture("game/ui_info000.png", 230, 80);
    writePicture("game/ui_win.png", 44, 20);
    writePicture("game/ui_lose.png", 44, 20);
    writePicture("country/kr.png", 48, 32);
    struct Case
    {
        const char* opponent;
        int count; // every win and loss count shown
    };
    // A very short name, an ordinary one and one too long for the panel, with counts of one to
    // three digits.
    const Case cases[] = {{"Bo", 0}, {"Player 1a2b", 7}, {"Bartholomew of the long name", 999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opponent);
        app->getOppInfo()->name = c.opponent;
        for (PlayerDataInfo* record : {app->getMyInfo(), app->getOppInfo()}) {
            record->winCount = c.count;
            record->loseCount = c.count;
            record->country = "KR";
        }
        startOnlineScene(true);
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            // In order from left to right: name, win icon, win count, loss icon, loss count. The
            // checks below compare neighbours and rely on this order.
            engine::Node* row[5] = {play->getNameLabel(side), play->getRecordIcon(side), play->getRecordLabel(side),
                                    play->getRecordIcon(2 + side), play->getRecordLabel(2 + side)};
            for (engine::Node* node : row)
                ASSERT_NE(node, nullptr);
            EXPECT_EQ(play->getRecordLabel(side)->getString(), std::to_string(c.count));
            const float width = row[0]->getParent()->getContentSize().width;
            EXPECT_GE(row[0]->getBoundingBox().getMinX(), 0.0f);
            // Five items make four neighbouring pairs. Edges may touch but not cross.
            for (int i = 0; i + 1 < 5; ++i)
                EXPECT_LE(row[i]->getBoundingBox().getMaxX(), row[i + 1]->getBoundingBox().getMinX())
                    << "item " << i << " runs into the next";
            EXPECT_LE(row[4]->getBoundingBox().getMaxX(), width);
            // The flag below the row, where the ball rows stand once the groups are set.
            ASSERT_NE(play->getFlag(side), nullptr);
            for (engine::Node* node : row)
                EXPECT_GE(node->getBoundingBox().getMinY(), play->getFlag(side)->getBoundingBox().getMaxY());
        }
    }
}

// Leaving a running online game through the give-up question, from the
// pause menu or the back key: the player is charged the loss, the service is
// told to close the room (it tells the opponent, who is credited the win) and
// the title follows.
TEST_F(OnlineMessagesTest, GivingUpARunningGameChargesTheLossLeavesTheRoomAndGoesToTheTitle)
{
    struct Case
    {
        const char* name;
        std::function<PopLayer*()> ask; // opens the give-up question, returns it
    };
    // The lambdas read play and manager when they are called, not when this table is built. That
    // matters because startOnlineScene sets both anew for each case.
    const Case cases[] = {
        {"pause menu",
         [this] {
             tapNode(play->getPauseButton());
             EXPECT_EQ(manager->state, GST_PAUSED);
             tapNode(play->getPauseLayer()->getMenuButton());
             // The question hangs on the layer that asked it: on the pause layer here, on the play
             // scene itself for the back key.
             return topPopup(play->getPauseLayer());
         }},
        {"back key",
         [this] {
             EXPECT_TRUE(director()->getBackKeyDispatcher()->dispatchBackKey());
             return topPopup(play);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is kept both in the save data and in the player's info. Both start at 4 wins
        // and 2 losses, and both must end at 4 and 3.
        app->getSaveData()->setWin(4);
        app->getSaveData()->setLose(2);
        app->getMyInfo()->winCount = 4;
        app->getMyInfo()->loseCount = 2;
        // Both cases run in one fixture, so the count of the first would carry over into the
        // second.
        titles = 0;
        startOnlineScene(true);
        frames(120);
        ASSERT_EQ(manager->state, GST_AIM);
        ASSERT_TRUE(manager->gameRunning);
        // Forgets what starting the match sent, so that a leavematch found below can come from the
        // give-up alone.
        m_host->gameCommands.clear();

        PopLayer* question = c.ask();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->getMessageLabel()->getString(), "Give up?\nReally");
        tapNode(popupButton(question, PopLayer::Z_YES));
        std::vector<std::string> sent;
        for (const std::string& text : m_host->gameCommands) {
            Json::Value command;
            Json::Reader().parse(text, command);
            sent.push_back(command["command"].asString());
        }
        EXPECT_NE(std::find(sent.begin(), sent.end(), "leavematch"), sent.end());
        frames(90); // the fade to the title
        EXPECT_EQ(titles, 1);
        EXPECT_FALSE(app->playShowing);
        EXPECT_EQ(app->getSaveData()->getLose(), 3);
        EXPECT_EQ(app->getMyInfo()->loseCount, 3);
        EXPECT_EQ(app->getSaveData()->getWin(), 4);
        EXPECT_EQ(app->getMyInfo()->winCount, 4);
    }
}

} // namespace
