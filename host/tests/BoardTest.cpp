/*
 * Tests the board overlay and the functions that turn the service's JSON into its lines of text.
 * The overlay test sends touches and back keys through the director's dispatchers and runs a frame
 * before it looks at the result. The line tests need no director: they pass JSON and a text lookup
 * that returns "" for unknown keys, which brings out the fallback to the key itself.
 */
#include "host/BoardOverlay.h"
#include "host/ServiceBoards.h"

#include "engine/BackKeyDispatcher.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class BoardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The director is shared by the whole process, so what an earlier test left in it goes
        // first.
        engine::Director::purge();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        frame();
    }
    void TearDown() override
    {
        // The board is destroyed while the director it was shown through still exists.
        host::BoardOverlay::destroyInstance();
        engine::Director::purge();
    }
    void frame() { engine::Director::getInstance()->mainLoop(0.1f); }

    engine::Scene* scene = nullptr;
};

TEST_F(BoardTest, TheBoardCoversTheSceneTakesTheTouchAndATapOrTheBackKeyClosesIt)
{
    host::BoardOverlay* board = host::BoardOverlay::getInstance();
    board->show("Trophies", {"a", "b"});
    frame();
    ASSERT_TRUE(board->isShowing());
    EXPECT_EQ(board->getNode()->getParent(), scene);
    // One below INT_MAX, the order of a toast, so toasts stay visible above the board.
    EXPECT_EQ(board->getNode()->getLocalZOrder(), INT_MAX - 1);

    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    touches->handleTouchBegin(1, 100, 100);
    frame();
    EXPECT_TRUE(board->isShowing()); // not before the finger is lifted
    touches->handleTouchEnd(1, 100, 100);
    frame();
    EXPECT_FALSE(board->isShowing());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // A closed board must not stay registered, or it would go on taking touches.
    EXPECT_FALSE(touches->hasDelegate(static_cast<engine::TargetedTouchDelegate*>(board)));

    board->show("Ranking", {"1. x 3"});
    EXPECT_TRUE(engine::Director::getInstance()->getBackKeyDispatcher()->dispatchBackKey());
    frame();
    EXPECT_FALSE(board->isShowing());
    // With the board closed nobody takes the key, so dispatching it returns false.
    EXPECT_FALSE(engine::Director::getInstance()->getBackKeyDispatcher()->dispatchBackKey());
}

TEST(ServiceBoards, AchievementLinesShowEveryAchievementWithItsProgress)
{
    Json::Value list(Json::arrayValue);
    Json::Value won(Json::objectValue);
    won["key"] = "achievement_first_win";
    won["progress"] = 1;
    list.append(won);
    Json::Value count(Json::objectValue);
    count["key"] = "achievement_holein_progress";
    count["progress"] = 42;
    list.append(count);
    // An entry that is not an object must be passed over without adding a line.
    list.append("junk");
    auto text = [](const std::string& key) { return key == "achievement_first_win" ? std::string("First win") : ""; };
    std::vector<std::string> lines = host::achievementLines(list, text);
    // The number of lines follows the ACHIEVEMENTS table, not the three entries of the list.
    ASSERT_EQ(lines.size(), std::size(host::ACHIEVEMENTS));
    EXPECT_EQ(lines[0], "[x] First win");
    // Missing from the list, so not won; without a text, the key stands in for it.
    EXPECT_EQ(lines[1], "[  ] achievement_5_win");
    // A progress achievement shows its count, 42, in place of a box.
    EXPECT_EQ(lines[13], "achievement_holein_progress: 42");
}

TEST(ServiceBoards, LeaderboardLinesListTheTopAndThePlayersOwnRank)
{
    Json::Value board;
    ASSERT_TRUE(Json::Reader().parse(
        R"({"top":[{"rank":1,"name":"Ann","wins":9},{"rank":2,"name":"Bo","wins":"x"}],"me":{"rank":2,"wins":3}})",
        board));
    auto text = [](const std::string& key) { return key == "board_myrank" ? std::string("Your rank") : ""; };
    // Bo's wins are a string and count as 0; an empty line sets the player's own rank apart.
    EXPECT_EQ(host::leaderboardLines(board, text),
              (std::vector<std::string>{"1.  Ann   9", "2.  Bo   0", "", "Your rank: 2  (3)"}));
    EXPECT_EQ(host::leaderboardLines(Json::Value(), text), (std::vector<std::string>{"board_empty"}));
}

} // namespace
