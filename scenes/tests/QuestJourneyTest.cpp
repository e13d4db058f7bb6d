// A player's way through the quest mode, end to end, through the real
// screens: title, stage map, stage 1 played to a clear with its stored
// solution, stage 2 failed and retried, back to the map, and the hearts
// spent and recharged on the application clock. The campaign is the
// committed one; every button is touched where it is drawn.
#include "scenes/tests/PlaySceneFixture.h"

#include "scenes/StageScene.h"
#include "scenes/TitleDestinations.h"
#include "scenes/TitleScene.h"

#include "quest/QuestFile.h"
#include "quest/QuestShot.h"
#include "tools/quest/CampaignFiles.h"
#include "tools/quest/QuestFileWriter.h"

#include "app/GameApplication.h"
#include "app/SaveData.h"
#include "app/SaveDataFile.h"

#include "host/DeviceInfo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

const std::string ASSETS = POCKETPOOL_QUEST_ASSETS;

// Seconds of an "mm:ss" heart label, or -1 when it is not a countdown.
int countdownSeconds(const std::string& text)
{
    int minutes = 0, seconds = 0;
    char rest = 0;
    if (text.size() != 5 || std::sscanf(text.c_str(), "%2d:%2d%c", &minutes, &seconds, &rest) != 2)
        return -1;
    return minutes * 60 + seconds;
}

struct Picture
{
    const char* name;
    int w, h;
};

// The title's and the map's pictures at their real sizes, so hit areas are the
// game's; and the quest HUD's.
const Picture SCREEN_PICTURES[] = {
    {"bg/main_bg.png", 480, 800},         {"bg/main_bottom.png", 480, 62},      {"title/title.png", 440, 190},
    {"title/main_single.png", 300, 78},   {"title/main_two.png", 300, 78},      {"title/main_multi.png", 300, 78},
    {"stage/map.png", 480, 800},          {"stage/sellect.png", 140, 140},      {"stage/stage.png", 100, 104},
    {"stage/lock.png", 56, 56},           {"stage/clear.png", 72, 30},          {"stage/arrow_h.png", 80, 28},
    {"stage/arrow_v.png", 28, 56},        {"stage/top_info.png", 480, 110},     {"stage/button_menu.png", 104, 46},
    {"stage/hart.png", 30, 28},           {"game/text_over.png", 300, 80},      {"game/text_clear.png", 300, 80},
    {"game/que_holecover.png", 40, 40},   {"game/ui_move000.png", 60, 60},      {"game/ui_move002.png", 60, 60},
    {"game/mission000.png", 200, 30},     {"game/mission001.png", 200, 30},     {"game/mission002.png", 200, 30},
    {"game/mission_icon000.png", 50, 50}, {"game/mission_icon001.png", 50, 50}, {"game/mission_icon002.png", 50, 50},
};

// Where the player's finger goes, in design units.
const Vec2 TITLE_QUEST(240, 475);
const Vec2 MAP_STAGE_1(60, 58);
const Vec2 RESULT_WORLD_MAP(120, 135);
const Vec2 RESULT_RIGHT(360, 135); // next on a clear, retry on a game over

constexpr int START_HEARTS = 10;

class QuestJourneyTest : public PlaySceneTest
{
protected:
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        for (const Picture& picture : SCREEN_PICTURES)
            writePicture(picture.name, picture.w, picture.h);
        m_host->language = "en";
        TitleDestinations::reset();
        AppScenes::title() = [] { return TitleScene::scene(); };
        // Hearts run on the application clock, as in the game.
        GameApplication::connectServices();

        // The quest file as the build writes it, and the stored solutions.
        std::string error;
        ASSERT_TRUE(QuestFileWriter::writeFromSource(ASSETS + "/stages.txt", resPath(QuestFile::PATH), error)) << error;
        const int stageCount = QuestFile::stageCount(readFile(resPath(QuestFile::PATH)));
        ASSERT_GE(stageCount, 3);
        VarList::getInstance()->setSVR_Quest_Cnt(stageCount);
        ASSERT_TRUE(CampaignFiles::readSolutions(ASSETS + "/solutions.txt", solutions, error)) << error;
        ASSERT_EQ(static_cast<int>(solutions.size()), stageCount);

        app->setReviewClicked(true);
        // A fresh record holds 30 hearts, which never recharge; this player is
        // down to the ten at which the recharge starts with the next one spent.
        app->getSaveData()->setHeartCnt(START_HEARTS);
        app->saveSaveData();
    }

    void TearDown() override
    {
        TitleDestinations::reset();
        PlaySceneTest::TearDown();
        PlayScene::setUp(MatchSetup());
    }

    // Every button the player can see under the point, in tree order.
    static void collectButtons(engine::Node* node, Vec2 p, std::vector<TouchSprite*>& out)
    {
        if (!node->isVisible())
            return;
        if (auto* button = dynamic_cast<TouchSprite*>(node))
            if (button->rect().containsPoint(button->convertToNodeSpaceAR(p)))
                out.push_back(button);
        for (engine::Node* child : node->getChildren())
            collectButtons(child, p, out);
    }
    std::vector<TouchSprite*> buttonsUnder(Vec2 p)
    {
        std::vector<TouchSprite*> found;
        if (engine::Scene* scene = director()->getRunningScene())
            collectButtons(scene, p, found);
        return found;
    }
    // Taps the point after checking that `expected` is the one button shown there.
    void touchButton(Vec2 p, TouchSprite* expected)
    {
        ASSERT_NE(expected, nullptr);
        const std::vector<TouchSprite*> under = buttonsUnder(p);
        ASSERT_EQ(under.size(), 1u) << "buttons under (" << p.x << ", " << p.y << ")";
        ASSERT_EQ(under.front(), expected);
        tap(p.x, p.y);
    }

    // The scene's only visible button of a result layer at `p`.
    TouchSprite* resultButton(int layer, Vec2 p)
    {
        std::vector<TouchSprite*> found;
        collectButtons(play->getLayer(layer), p, found);
        return found.size() == 1 ? found.front() : nullptr;
    }

    void attachPlayScene()
    {
        play = waitFor<PlayScene>();
        ASSERT_NE(play, nullptr);
        manager = play->getManager();
        ASSERT_NE(manager, nullptr);
    }
    // Through the start banner into aiming.
    void waitForAim()
    {
        for (int i = 0; i < 200 && manager->state != GST_AIM; ++i)
            frames(1);
        ASSERT_EQ(manager->state, GST_AIM);
    }
    // Strikes as the power handle does once aim and spin are set, and lets the balls stop.
    void shoot(const QuestShot& shot)
    {
        manager->setSpin(shot.spinX, shot.spinY);
        manager->setCueRotate(shot.dirX, shot.dirY, std::atan2(shot.dirY, shot.dirX) * 180.0f / 3.14159265f);
        manager->setPower(shot.power);
        ASSERT_EQ(manager->state, GST_SHOT);
        for (int i = 0; i < 60 * 30 && manager->state == GST_SHOT; ++i)
            frames(1);
        ASSERT_NE(manager->state, GST_SHOT);
    }
    // The softest shots, turned away from the ball the cue opens aimed at,
    // until the stage's shots are gone.
    void missUntilGameOver()
    {
        for (int shot = 0; shot < 20 && manager->state != GST_RESULT; ++shot) {
            waitForAim();
            const int left = std::atoi(play->getShotsLabel()->getString().c_str());
            shoot(QuestShot{-cue()->dirX, -cue()->dirY, 1, 0.0f, 0.0f});
            // The shot that ends the stage lays it out again, with all its shots.
            if (manager->state != GST_RESULT) {
                EXPECT_EQ(play->getShotsLabel()->getString(), std::to_string(left - 1));
            } else {
                EXPECT_EQ(left, 1);
            }
        }
        ASSERT_EQ(manager->state, GST_RESULT);
        EXPECT_FALSE(manager->localWon);
        EXPECT_TRUE(play->getLayer(PlayScene::LAYER_GAME_OVER)->isVisible());
        EXPECT_FALSE(play->getLayer(PlayScene::LAYER_STAGE_CLEAR)->isVisible());
    }

    // The title's quest button, then stage 1 on the map: one heart spent, aiming at stage 1.
    void openStageOneFromTheTitle()
    {
        director()->runWithScene(TitleScene::scene());
        frames(1);
        TitleScene* title = running<TitleScene>();
        ASSERT_NE(title, nullptr);
        frames(30);

        touchButton(TITLE_QUEST, title->getButton(TitleScene::TAG_QUEST));
        map = waitFor<StageScene>();
        ASSERT_NE(map, nullptr);
        frames(30);
        EXPECT_EQ(heartLabel(), "Full");
        EXPECT_EQ(map->getVisibleHeartCount(), START_HEARTS);
        EXPECT_EQ(map->getStageButtons()[0]->getChildByTag(StageScene::TAG_LOCK), nullptr);
        EXPECT_NE(map->getStageButtons()[1]->getChildByTag(StageScene::TAG_LOCK), nullptr);

        firstHeartSpentMs = app->getSvrTimeMs();
        touchButton(MAP_STAGE_1, map->getStageButtons()[0]);
        EXPECT_EQ(app->getSaveData()->getHeartCnt(), START_HEARTS - 1);
        map = nullptr;
        attachPlayScene();
        EXPECT_EQ(play->getStageLabel()->getString(), "1");
        waitForAim();
    }

    std::string heartLabel() { return map->getHeartLabel()->getString(); }
    // Moves the application clock on, as the door server's time or a long wait would.
    void clockForward(int64_t ms) { app->setSvrTimeMs(static_cast<int>((app->getSvrTimeMs() + ms) / 1000)); }
    // What the saved file holds, read back as the next launch would.
    std::unique_ptr<SaveData> savedOnDisk()
    {
        auto disk = std::make_unique<SaveData>();
        EXPECT_TRUE(SaveDataFile::load(*disk));
        return disk;
    }

    std::vector<std::vector<QuestShot>> solutions;
    StageScene* map = nullptr;
    int64_t firstHeartSpentMs = 0; // application clock
};

TEST_F(QuestJourneyTest, FromTheTitleThroughTwoStagesAFailAndARetryWhileTheHeartsCountDownAndRecharge)
{
    ASSERT_NO_FATAL_FAILURE(openStageOneFromTheTitle());
    // Stage 1 plays its stored solution to a clear.
    const size_t stage1Shots = solutions[0].size();
    for (const QuestShot& shot : solutions[0]) {
        ASSERT_NE(manager->state, GST_RESULT) << "cleared before its last stored shot";
        waitForAim();
        shoot(shot);
    }
    ASSERT_GE(stage1Shots, 1u);
    ASSERT_EQ(manager->state, GST_RESULT);
    EXPECT_TRUE(manager->localWon);
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_STAGE_CLEAR)->isVisible());
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_GAME_OVER)->isVisible());
    // The clear is saved at once: quitting here would keep it.
    EXPECT_EQ(savedOnDisk()->getQuestIndex(), 1);
    EXPECT_EQ(savedOnDisk()->getClearQuestIndex(), 0);

    // Next: stage 2, no heart spent.
    touchButton(RESULT_RIGHT, play->getStageNextButton());
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_STAGE_CLEAR)->isVisible());
    waitForAim();
    EXPECT_EQ(play->getStageLabel()->getString(), "2");
    const std::string stage2Shots = play->getShotsLabel()->getString();
    EXPECT_EQ(app->getSaveData()->getHeartCnt(), START_HEARTS - 1);

    // Missing until the shots run out ends on the game-over screen.
    missUntilGameOver();
    EXPECT_EQ(play->getShotsLabel()->getString(), stage2Shots) << "the failed stage is laid out again";

    // Retry spends a heart and starts stage 2 again with all its shots.
    touchButton(RESULT_RIGHT, resultButton(PlayScene::LAYER_GAME_OVER, RESULT_RIGHT));
    EXPECT_EQ(app->getSaveData()->getHeartCnt(), START_HEARTS - 2);
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_GAME_OVER)->isVisible());
    waitForAim();
    EXPECT_EQ(play->getStageLabel()->getString(), "2");
    EXPECT_EQ(play->getShotsLabel()->getString(), stage2Shots);

    // Failed again, the player goes back to the map.
    missUntilGameOver();
    touchButton(RESULT_WORLD_MAP, resultButton(PlayScene::LAYER_GAME_OVER, RESULT_WORLD_MAP));
    play = nullptr;
    manager = nullptr;
    map = waitFor<StageScene>();
    ASSERT_NE(map, nullptr);
    frames(30);

    // The map shows the progress: stage 1 cleared, stage 2 open and next, stage 3 shut.
    TouchSprite* first = map->getStageButtons()[0];
    TouchSprite* second = map->getStageButtons()[1];
    TouchSprite* third = map->getStageButtons()[2];
    EXPECT_NE(first->getChildByTag(StageScene::TAG_CLEAR), nullptr);
    EXPECT_EQ(second->getChildByTag(StageScene::TAG_LOCK), nullptr);
    EXPECT_EQ(second->getChildByTag(StageScene::TAG_CLEAR), nullptr);
    EXPECT_TRUE(second->isEnabled());
    EXPECT_NE(third->getChildByTag(StageScene::TAG_LOCK), nullptr);
    EXPECT_FALSE(third->isEnabled());
    EXPECT_EQ(map->getHighlight()->getPosition(), second->getPosition());

    // Two hearts spent (the start and the retry) and the first one on its way.
    EXPECT_EQ(map->getVisibleHeartCount(), START_HEARTS - 2);
    // It comes a whole period after the first heart was spent (the label is refreshed once a second).
    const int left = countdownSeconds(heartLabel());
    const int64_t periodMs = int64_t(VarList::getInstance()->getChargeTime()) * 1000;
    EXPECT_NEAR(left, (firstHeartSpentMs + periodMs - app->getSvrTimeMs()) / 1000, 1) << heartLabel();
    EXPECT_GT(left, 14 * 60) << heartLabel();
    frames(120);
    EXPECT_EQ(countdownSeconds(heartLabel()), left - 2) << "the countdown runs with the clock";

    // When the countdown runs out a heart comes back and the next one starts.
    clockForward((left - 2) * 1000 + 500);
    frames(61);
    EXPECT_EQ(map->getVisibleHeartCount(), START_HEARTS - 1);
    const int nextLeft = countdownSeconds(heartLabel());
    EXPECT_GT(nextLeft, 14 * 60) << heartLabel();
    EXPECT_LE(nextLeft, 15 * 60) << heartLabel();
    EXPECT_EQ(savedOnDisk()->getHeartCnt(), START_HEARTS - 1);

    // And after the second one the hearts are full again.
    clockForward(nextLeft * 1000 + 500);
    frames(61);
    EXPECT_EQ(map->getVisibleHeartCount(), START_HEARTS);
    EXPECT_EQ(heartLabel(), "Full");
    EXPECT_EQ(savedOnDisk()->getHeartCnt(), START_HEARTS);
    EXPECT_EQ(savedOnDisk()->getChargeTime(), 0);
}

// The scripted run of the game (quest_first_stage.script) counts on this:
// stage 1 opens aimed at its ball, and the power handle pulled to power 30
// (the stored shot's) pots it without the aim being touched.
TEST_F(QuestJourneyTest, StageOneFallsToTheOpeningAimAndThePowerHandle)
{
    ASSERT_NO_FATAL_FAILURE(openStageOneFromTheTitle());
    const QuestShot& stored = solutions[0].front();
    ASSERT_EQ(solutions[0].size(), 1u);
    GameCue* aim = cue();
    ASSERT_NE(aim, nullptr);
    // Within the 0.15 degrees either side that every stored shot tolerates.
    const float apart = std::atan2(aim->dirX * stored.dirY - aim->dirY * stored.dirX,
                                   aim->dirX * stored.dirX + aim->dirY * stored.dirY);
    EXPECT_LT(std::fabs(apart), 0.15f * 3.14159265f / 180.0f);

    const float x = 444.0f;
    ASSERT_FALSE(buttonsUnder(Vec2(x, 480)).empty()) << "the handle at rest";
    EXPECT_EQ(buttonsUnder(Vec2(x, 480)).front(), play->getPowerHandle());
    touchBegin(x, 480);
    for (float y : {450.0f, 430.0f, 415.0f}) {
        frames(1);
        touchMove(x, y);
    }
    frames(1);
    EXPECT_EQ(aim->getPowerText(), std::to_string(stored.power) + "%");
    touchEnd(x, 415);
    ASSERT_EQ(manager->state, GST_SHOT);
    for (int i = 0; i < 60 * 30 && manager->state == GST_SHOT; ++i)
        frames(1);
    EXPECT_EQ(manager->state, GST_RESULT);
    EXPECT_TRUE(manager->localWon);
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_STAGE_CLEAR)->isVisible());
    EXPECT_EQ(savedOnDisk()->getQuestIndex(), 1);
}

} // namespace
