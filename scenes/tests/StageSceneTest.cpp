/*
 * Checks the quest map: where its stages lie, which are open, how hearts are spent and recharged,
 * and the ways out to the match and the title. The geometry tests call StageScene's static
 * functions alone; the others build a whole map with pictures of fixed sizes and compare it with
 * those functions. A test sets the saved progress first, then calls start(), and then works with
 * the map through taps, the wheel, the back key and frames. Two clocks run side by side: frames()
 * drives scene timers and fades, while clockMs is the time that heart recharging reads, so
 * countdown tests move both.
 */
#include "app/tests/ShellFixture.h"

#include "scenes/PlayScene.h"
#include "scenes/StageScene.h"
#include "scenes/TitleScene.h"

#include "ui/TouchSprite.h"

#include "app/SaveData.h"

#include "match/GameSt.h"

#include "engine/AudioEngine.h"
#include "engine/BackKeyDispatcher.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/WheelDispatcher.h"

#include <json/json.h>

#include <sstream>

namespace {

using engine::Vec2;

// A blank picture to generate, by resource name and size in pixels.
struct Picture
{
    const char* name;
    int w, h;
};

// The map's pictures at their real sizes, so hit areas and placements are the game's.
const Picture PICTURES[] = {
    {"stage/map.png", 480, 800},   {"stage/sellect.png", 140, 140},  {"stage/stage.png", 100, 104},
    {"stage/lock.png", 56, 56},    {"stage/clear.png", 72, 30},      {"stage/arrow_h.png", 80, 28},
    {"stage/arrow_v.png", 28, 56}, {"stage/top_info.png", 480, 110}, {"stage/button_menu.png", 104, 46},
    {"stage/hart.png", 30, 28},
};

constexpr int64_t START_MS = 1'700'000'000'000;
// 15 minutes, the time one heart takes to recharge.
constexpr int64_t PERIOD_MS = 900'000;

// Fixture for tests that need a running map. The map pointer belongs to the latest start(), so
// button() and the other helpers are for use after it.
class StageSceneTest : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const Picture& picture : PICTURES)
            writePicture(picture.name, picture.w, picture.h);
        clockMs = START_MS;
        // The hook reads the member at each call, so a test moves the game's time by changing
        // clockMs. It stands still otherwise, however many frames run.
        ServiceHooks::get().appTimeMs = [this] { return clockMs; };
        app = AppManager::sharedAppManager();
        save = app->getSaveData();
        // These are static and outlive a scene. They get values different from those of a quest
        // start, so a test can tell whether a start wrote them or a refused tap left them alone.
        PlayScene::m_gamemode = MODE_TWO_PLAYER;
        PlayScene::m_gamekind = 1;
        PlayScene::m_stageidx = -1;
    }

    // Call it before start(), so that the map is built from these values. chargeTime is the
    // absolute time at which the next heart is due, with 0 for no recharge running. The default of
    // 30 hearts is above the ten at which recharging matters.
    void setProgress(int questIndex, int clearIndex, int hearts = 30, int64_t chargeTime = 0)
    {
        save->setQuestIndex(questIndex);
        save->setClearQuestIndex(clearIndex);
        save->setHeartCnt(hearts);
        save->setChargeTime(chargeTime);
    }

    // Runs a new map and lets its enter transition finish.
    StageScene* start(int quests = 700)
    {
        // The stage count has to be set before the scene is built, because the board is laid out
        // from it.
        VarList::getInstance()->setSVR_Quest_Cnt(quests);
        engine::Scene* scene = StageScene::scene();
        if (!scene)
            return nullptr;
        // runWithScene() is for a director with nothing running yet; a second start() in the same
        // test replaces the earlier map.
        if (director()->getRunningScene())
            director()->replaceScene(scene);
        else
            director()->runWithScene(scene);
        frames(1);
        map = running<StageScene>();
        return map;
    }

    // at() throws on an index past the board, so a wrong index in a test ends it with an error and
    // not with a stray read.
    TouchSprite* button(int index) { return map->getStageButtons().at(std::size_t(index)); }
    // A node's anchor point (its position) in scene space.
    static Vec2 onScreen(engine::Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    // Taps the point where the node's anchor lies now. The position is worked out at each call,
    // since scrolling moves the stages, and the node has to be in sight for the tap to reach it.
    void tapNode(engine::Node* node)
    {
        Vec2 p = onScreen(node);
        tap(p.x, p.y);
    }
    // Positive steps mean away from the user. The result tells whether something under that point
    // took the wheel.
    bool wheel(Vec2 at, float stepsY)
    {
        return director()->getWheelDispatcher()->dispatchWheel(at, Vec2(0.0f, stepsY));
    }
    void backKey() { director()->getBackKeyDispatcher()->dispatchBackKey(); }

    // Counts titles through the host's screen log, which also reveals a second title that was
    // built but never became the running scene.
    int titlesBuilt() const
    {
        const std::vector<std::string>& screens = m_host->screens;
        return int(std::count(screens.begin(), screens.end(), "TITLE"));
    }

    int64_t clockMs = START_MS;
    AppManager* app = nullptr;
    SaveData* save = nullptr;
    StageScene* map = nullptr;
};

// Row is index / 3 and y is 58 + 160 * row; the columns are at x 60, 240 and 420, taken in reverse
// in odd rows. Index 697 is in row 232, second column: (240, 232 * 160 + 58 = 37178).
TEST(StageSceneGeometry, StagesSnakeUpwardInRowsOfThree)
{
    struct Case
    {
        int index;
        Vec2 centre;
    } cases[] = {
        {0, {60, 58}},       {1, {240, 58}},      {2, {420, 58}}, // left to right
        {3, {420, 218}},     {4, {240, 218}},     {5, {60, 218}}, // right to left
        {6, {60, 378}},      {8, {420, 378}},     {697, {240, 37178}},
        {698, {420, 37178}}, {699, {420, 37338}}, // row 233, odd: alone, in the column from the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(StageScene::stagePosition(c.index), c.centre);
    }
    // A started row counts in full, at 160 each: 700 stages need 234 rows, 699 fill 233 exactly.
    EXPECT_EQ(StageScene::boardHeightFor(700), 37440.0f); // 234 rows
    EXPECT_EQ(StageScene::boardHeightFor(699), 37280.0f);
    EXPECT_EQ(StageScene::boardHeightFor(1), 160.0f);
    EXPECT_EQ(StageScene::boardHeightFor(0), 0.0f);
}

// With row = questIndex / 3, rows 0 to 2 need no scrolling. From row 3 the offset is -(row - 1) *
// 160, which keeps one earlier row visible below, until the last three rows, where it stays at
// view height minus board height. Index 692 is in row 230 and gives -229 * 160; index 693 is in
// row 231 and gives 700 - 37440.
TEST(StageSceneGeometry, TheMapOpensScrolledToTheQuestIndexPastTheFirstThreeRows)
{
    struct Case
    {
        int questIndex;
        int quests;
        bool scrolled;
        Vec2 offset;
    } cases[] = {
        {0, 700, false, {}},
        {8, 700, false, {}},
        {9, 700, true, {0, -320}},             // row 3: row 2 at the bottom
        {692, 700, true, {0, -229 * 160.0f}},  // row 230 is still below 233 - 2
        {693, 700, true, {0, 700 - 37440.0f}}, // row 231: the top end
        {699, 700, true, {0, 700 - 37440.0f}},
        {5000, 700, true, {0, 700 - 37440.0f}}, // past the last stage
        {10, 12, true, {0, 700 - 640.0f}},      // a board shorter than the view (the view clamps it)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questIndex);
        // A value that no row of the table expects, so a call that claims to scroll but leaves the
        // offset alone fails.
        Vec2 offset(1, 1);
        EXPECT_EQ(StageScene::startOffset(c.questIndex, c.quests, offset), c.scrolled);
        if (c.scrolled) {
            EXPECT_EQ(offset, c.offset);
        }
    }
}

// Ten hearts read "Full" and more show the surplus, 12 as "+2". Below ten the time left is cut
// down to whole seconds, so 125,999 ms is 02:05 and not 02:06. Minutes are not split into hours:
// 6,000,000 ms reads 100:00.
TEST(StageSceneGeometry, HeartLabelForms)
{
    struct Case
    {
        int hearts;
        int64_t msToNext;
        const char* text;
    } cases[] = {
        {10, 0, "Full"},       {12, 0, "+2"},        {30, 0, "+20"},  {3, 125'999, "02:05"},
        {9, 900'000, "15:00"}, {0, 59'000, "00:59"}, {3, 0, "00:00"}, {3, 6'000'000, "100:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        EXPECT_EQ(StageScene::heartText(c.hearts, c.msToNext), c.text);
    }
}

TEST_F(StageSceneTest, TheBoardHoldsEveryStageOnTheSnake)
{
    setProgress(9, 8);
    ASSERT_NE(start(), nullptr);
    ASSERT_EQ(map->getStageButtons().size(), 700u);
    EXPECT_EQ(map->getBoardHeight(), 37440.0f);
    EXPECT_EQ(map->getScrollView()->getContainer(), map->getBoard());
    EXPECT_EQ(map->getBoard()->getContentSize(), engine::Size(480, 37440));
    EXPECT_EQ(map->getScrollView()->getViewSize(), engine::Size(480, 700));
    EXPECT_EQ(map->getScrollView()->getContentOffset(), Vec2(0, -320));
    // Assertions instead of expectations, so one mistake in the layout does not print hundreds of
    // failures. The tag has to equal the index, and the parent has to be the board for the stage
    // to scroll with it.
    for (int i = 0; i < 700; ++i) {
        ASSERT_EQ(button(i)->getPosition(), StageScene::stagePosition(i)) << i;
        ASSERT_EQ(button(i)->getTag(), i);
        ASSERT_EQ(button(i)->getParent(), map->getBoard());
    }
    // Stage 700 alone in the top row, with no arrow after it.
    EXPECT_EQ(button(699)->getPosition().y, 233 * 160 + 58.0f);
    EXPECT_EQ(button(698)->getPosition().y, 232 * 160 + 58.0f);
    EXPECT_EQ(button(699)->getChildByTag(StageScene::TAG_ARROW), nullptr);

    // The arrows: along even rows to the right, mirrored to the left in odd rows, up at each row's end.
    struct Case
    {
        int index;
        Vec2 anchor;
        Vec2 position; // in the 100 x 104 button
        bool mirrored;
        float width;
    } cases[] = {
        {0, {0, 0.5f}, {100, 52}, false, 80},   {1, {0, 0.5f}, {100, 52}, false, 80},
        {2, {0.5f, 0}, {50, 104}, false, 28},   {3, {1, 0.5f}, {0, 52}, true, 80},
        {4, {1, 0.5f}, {0, 52}, true, 80},      {5, {0.5f, 0}, {50, 104}, false, 28},
        {697, {0, 0.5f}, {100, 52}, false, 80}, {698, {0.5f, 0}, {50, 104}, false, 28}, // up to the last stage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        auto* arrow = dynamic_cast<engine::Sprite*>(button(c.index)->getChildByTag(StageScene::TAG_ARROW));
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->getAnchorPoint(), c.anchor);
        EXPECT_EQ(arrow->getPosition(), c.position);
        EXPECT_EQ(arrow->isFlipX(), c.mirrored);
        EXPECT_EQ(arrow->getContentSize().width, c.width);
    }
}

TEST_F(StageSceneTest, ANewPlayerHasTheFirstStageOpenAndTheRestLocked)
{
    // No setProgress() here: these are the values of fresh save data. That includes the 30 hearts
    // compared after the tap on a locked stage.
    ASSERT_EQ(save->getQuestIndex(), 0);
    ASSERT_EQ(save->getClearQuestIndex(), -1);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(map->getScrollView()->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(map->getHighlight()->getPosition(), StageScene::stagePosition(0));
    EXPECT_LT(map->getHighlight()->getLocalZOrder(), button(0)->getLocalZOrder()); // under the buttons

    TouchSprite* first = button(0);
    EXPECT_TRUE(first->isEnabled());
    EXPECT_EQ(first->getChildByTag(StageScene::TAG_LOCK), nullptr);
    EXPECT_EQ(first->getChildByTag(StageScene::TAG_CLEAR), nullptr);
    auto* number = dynamic_cast<engine::Label*>(first->getChildByTag(StageScene::TAG_NUMBER));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "1");
    EXPECT_EQ(number->getFontSize(), 30.0f);
    EXPECT_EQ(number->getColor(), engine::Color3B(128, 64, 64));
    EXPECT_EQ(number->getPosition(), Vec2(50, 52));
    EXPECT_TRUE(first->getNormalImage()->isVisible());

    // Samples the stage next to the open one, its neighbour, one in the middle and the last.
    for (int i : {1, 2, 350, 699}) {
        SCOPED_TRACE(i);
        TouchSprite* locked = button(i);
        EXPECT_FALSE(locked->isEnabled());
        engine::Node* lock = locked->getChildByTag(StageScene::TAG_LOCK);
        ASSERT_NE(lock, nullptr);
        EXPECT_EQ(lock->getPosition(), Vec2(50, 52));
        EXPECT_EQ(locked->getChildByTag(StageScene::TAG_CLEAR), nullptr);
        // The disabled picture is the plate greyed, shown instead of the normal one.
        ASSERT_NE(locked->getDisabledImage(), nullptr);
        EXPECT_TRUE(locked->getDisabledImage()->isVisible());
        EXPECT_FALSE(locked->getNormalImage()->isVisible());
        EXPECT_EQ(locked->getDisabledImage()->getColor(), engine::Color3B(128, 128, 128));
        // Same texture as the normal picture, so the grey comes from the colour alone and needs no
        // extra picture file.
        EXPECT_EQ(locked->getDisabledImage()->getTexture(), locked->getNormalImage()->getTexture());
        auto* label = dynamic_cast<engine::Label*>(locked->getChildByTag(StageScene::TAG_NUMBER));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::to_string(i + 1));
    }

    // Touching a locked stage does nothing.
    tapNode(button(1));
    // Long enough for a departure to show, had the tap started one.
    frames(40);
    EXPECT_EQ(running<StageScene>(), map);
    EXPECT_EQ(save->getHeartCnt(), 30);
    EXPECT_EQ(PlayScene::m_stageidx, -1);
    EXPECT_EQ(m_host->screens, std::vector<std::string>{"STAGE"});
}

TEST_F(StageSceneTest, ClearedStagesAreMarkedAndTheHighlightSitsOnTheNextToPlay)
{
    // The two indexes lie two apart on purpose of telling them apart: clear marks go up to 3, open
    // stages up to 5. Stage index 4 is therefore open without a mark, and a map that used one
    // index for both would fail there.
    setProgress(5, 3);
    ASSERT_NE(start(), nullptr);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        engine::Node* clear = button(i)->getChildByTag(StageScene::TAG_CLEAR);
        EXPECT_EQ(clear != nullptr, i <= 3);
        if (clear) {
            EXPECT_EQ(clear->getPosition(), Vec2(50, 20));
        }
        EXPECT_EQ(button(i)->isEnabled(), i <= 5);
        EXPECT_EQ(button(i)->getChildByTag(StageScene::TAG_LOCK) != nullptr, i > 5);
    }
    EXPECT_EQ(map->getHighlight()->getPosition(), StageScene::stagePosition(5));
}

TEST_F(StageSceneTest, AtOrPastTheLastStageTheHighlightStaysOnIt)
{
    // On a board of ten the last index is 9. A quest index of 9 is on it, 10 is what clearing the
    // last stage leads to, and 40 is far beyond; each must end at 9.
    for (int questIndex : {9, 10, 40}) {
        SCOPED_TRACE(questIndex);
        setProgress(questIndex, questIndex - 1);
        ASSERT_NE(start(10), nullptr);
        ASSERT_EQ(map->getStageButtons().size(), 10u);
        EXPECT_EQ(map->getHighlight()->getPosition(), StageScene::stagePosition(9));
        EXPECT_EQ(map->getBoardHeight(), 640.0f);
        // A board shorter than the view stays at the bottom.
        EXPECT_EQ(map->getScrollView()->getContentOffset(), Vec2(0, 0));
        for (TouchSprite* stage : map->getStageButtons())
            EXPECT_TRUE(stage->isEnabled());
        // Drops the director together with this round's scene, so the next round builds its map
        // from scratch. The map pointer is not to be used between this and the next start().
        engine::Director::purge();
    }
}

TEST_F(StageSceneTest, TheMapOpensAtTheCurrentRowOrTheTopEnd)
{
    struct Case
    {
        int questIndex;
        Vec2 offset;
    } cases[] = {{692, {0, -229 * 160.0f}}, {693, {0, 700 - 37440.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.questIndex);
        setProgress(c.questIndex, c.questIndex - 1);
        ASSERT_NE(start(), nullptr);
        EXPECT_EQ(map->getScrollView()->getContentOffset(), c.offset);
        // The current stage is in sight.
        float y = onScreen(button(c.questIndex)).y;
        EXPECT_GT(y, 0.0f);
        EXPECT_LT(y, 700.0f);
        engine::Director::purge();
    }
}

TEST_F(StageSceneTest, HeartsShowAtMostTenIconsAndTheLabelsForm)
{
    struct Case
    {
        int hearts;
        int64_t chargeIn; // ms from now; 0: not recharging
        int icons;
        const char* text;
    } cases[] = {
        {10, 0, 10, "Full"},
        {12, 0, 10, "+2"},
        {3, 2 * 60'000 + 5'500, 3, "02:05"}, // minutes first
        {0, 40'000, 0, "00:40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        // The table gives times from now, while the save data holds absolute ones. 0 is passed on
        // as it is, because it means that no recharge is running.
        setProgress(0, -1, c.hearts, c.chargeIn ? clockMs + c.chargeIn : 0);
        ASSERT_NE(start(), nullptr);
        EXPECT_EQ(map->getVisibleHeartCount(), c.icons);
        for (int k = 0; k < c.icons; ++k)
            EXPECT_TRUE(map->getHeart(k)->isVisible()) << k;
        EXPECT_EQ(map->getHeartLabel()->getString(), c.text);
        // The tenth icon has its place in each case, also when fewer are showing: 33 + 35 * 9 =
        // 348.
        EXPECT_EQ(map->getHeart(9)->getPosition(), Vec2(33 + 35 * 9, 31));
        engine::Director::purge();
    }
}

TEST_F(StageSceneTest, TheCountdownRunsEverySecondAndARechargedHeartShowsAtOnce)
{
    setProgress(0, -1, 8, clockMs + 2'500);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(map->getHeartLabel()->getString(), "00:02");
    clockMs += 1'000;
    // The label changes when the scene's once-a-second update runs, so the clock alone is not
    // enough. One frame over a second makes sure the update has come.
    frames(61);
    EXPECT_EQ(map->getHeartLabel()->getString(), "00:01");
    EXPECT_EQ(map->getVisibleHeartCount(), 8);
    // 3 s have passed since the start, half a second more than the 2.5 s. The next heart counts
    // from when this one was due, not from when it was noticed, which leaves 899.5 s, shown as
    // 14:59.
    clockMs += 2'000; // the heart is due
    frames(60);
    EXPECT_EQ(save->getHeartCnt(), 9);
    EXPECT_EQ(map->getVisibleHeartCount(), 9);
    // The next one follows a whole period after the last.
    EXPECT_EQ(map->getHeartLabel()->getString(), "14:59");
}

TEST_F(StageSceneTest, HeartsDueWhileAwayArriveBeforeTheFirstPicture)
{
    // Due one and a half periods ago: two hearts have come (one then, one a period later),
    // the next comes in half a period.
    setProgress(0, -1, 3, clockMs - 3 * PERIOD_MS / 2);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(save->getHeartCnt(), 5);
    EXPECT_EQ(map->getVisibleHeartCount(), 5);
    EXPECT_EQ(map->getHeartLabel()->getString(), "07:30");
}

TEST_F(StageSceneTest, AnOpenStageSpendsAHeartAndStartsTheQuestGame)
{
    // Ten hearts exactly, with no recharge running: spending one goes below ten and has to start
    // the recharge. Stage index 2 is already cleared, so the test also shows that cleared stages
    // can be played again.
    setProgress(5, 4, 10);
    ASSERT_NE(start(), nullptr);
    tapNode(button(2));
    EXPECT_EQ(save->getHeartCnt(), 9);
    EXPECT_EQ(save->getChargeTime(), clockMs + PERIOD_MS); // the recharge starts below ten
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_EQ(PlayScene::m_gamemode, MODE_QUEST);
    EXPECT_EQ(PlayScene::m_gamekind, 0);
    EXPECT_EQ(PlayScene::m_stageidx, 2);
    std::vector<std::string> events = m_host->eventItems();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "HEART");

    // Nothing more is taken while the fade runs.
    tapNode(button(3));
    backKey();
    EXPECT_EQ(save->getHeartCnt(), 9);
    // Waits at most one second for the fade, and stops early once the match is running.
    for (int i = 0; i < 60 && !running<PlayScene>(); ++i)
        frames(1);
    EXPECT_NE(running<PlayScene>(), nullptr);
    // The back key's departure takes 30 frames. Running on past that shows that the press made
    // during the fade did not leave a delayed one behind.
    frames(40);
    EXPECT_EQ(titlesBuilt(), 0);
    EXPECT_EQ(save->getHeartCnt(), 9);
}

TEST_F(StageSceneTest, TheMapLoopsTheMenuMusicOnlyWithMusicOnAndTheMatchStopsIt)
{
    writeFile(resPath(AppManager::MENU_MUSIC), "RIFF");
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    app->setMusicOn(false);
    ASSERT_NE(start(), nullptr);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    app->setMusicOn(true);
    // Opens the stage that is tapped below. It is set before the second start(), whose map
    // replaces the silent one.
    setProgress(5, 4, 10);
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isBackgroundMusicLooping());
    EXPECT_EQ(audio->getBackgroundMusicPath(), resPath(AppManager::MENU_MUSIC));

    tapNode(button(2));
    for (int i = 0; i < 60 && !running<PlayScene>(); ++i)
        frames(1);
    ASSERT_NE(running<PlayScene>(), nullptr);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(StageSceneTest, WithoutAHeartAStageDoesNotStart)
{
    // Stage 0 is open and the next heart a minute away, so the lack of hearts is the one thing
    // that can stop the start. The mode and stage index checked below are those from SetUp.
    setProgress(5, 4, 0, clockMs + 60'000);
    ASSERT_NE(start(), nullptr);
    tapNode(button(0));
    frames(40);
    EXPECT_EQ(running<StageScene>(), map);
    EXPECT_TRUE(map->isTouchEnabled());
    EXPECT_FALSE(map->isLeaving());
    EXPECT_EQ(save->getHeartCnt(), 0);
    EXPECT_EQ(PlayScene::m_gamemode, MODE_TWO_PLAYER);
    EXPECT_EQ(PlayScene::m_stageidx, -1);
    EXPECT_TRUE(m_host->eventItems().empty());
}

TEST_F(StageSceneTest, TheBackKeyLeavesOnceHalfASecondAfterTheFirstPress)
{
    ASSERT_NE(start(), nullptr);
    frames(1);
    ASSERT_TRUE(map->isEntered());
    backKey();
    frames(15);
    // 15 frames into the wait. If this press restarted the delay, the map would not be leaving at
    // 31 frames; if it queued a departure of its own, a second title would be counted at the end.
    backKey(); // while the first departure waits
    EXPECT_FALSE(map->isLeaving());
    frames(14);
    EXPECT_FALSE(map->isLeaving());
    // 31 frames since the first press, just over the 30 that make half a second; the check before
    // stood at 29.
    frames(2); // 0.5 s after the first press
    EXPECT_TRUE(map->isLeaving());
    EXPECT_FALSE(map->isTouchEnabled());
    EXPECT_EQ(titlesBuilt(), 1);
    frames(60);
    EXPECT_NE(running<TitleScene>(), nullptr);
    EXPECT_EQ(titlesBuilt(), 1);
}

TEST_F(StageSceneTest, TheMenuButtonLeavesForTheTitleOnce)
{
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(map->getMenuButton(), nullptr);
    EXPECT_EQ(onScreen(map->getMenuButton()), Vec2(54, 800 - 110 + 79));
    // Its departure would come due 30 frames later. The menu button leaves at once, and the 60
    // frames below give the pending one time to fire, which must not build a second title.
    backKey(); // pending when the menu is pressed
    tapNode(map->getMenuButton());
    EXPECT_TRUE(map->isLeaving());
    EXPECT_EQ(titlesBuilt(), 1);
    tapNode(map->getMenuButton());
    frames(60);
    EXPECT_NE(running<TitleScene>(), nullptr);
    EXPECT_EQ(titlesBuilt(), 1);
}

TEST_F(StageSceneTest, AStageUnderTheTopBarLeavesTheTouchToTheMenuButton)
{
    setProgress(30, 29);
    ASSERT_NE(start(), nullptr);
    // Bring stage 18 (row 5, the left column) right under the menu button.
    float stageY = StageScene::stagePosition(17).y;
    map->getScrollView()->setContentOffset(Vec2(0, 769 - stageY));
    ASSERT_EQ(onScreen(button(17)), Vec2(60, 769));
    tapNode(map->getMenuButton());
    EXPECT_EQ(save->getHeartCnt(), 30);
    EXPECT_EQ(PlayScene::m_stageidx, -1);
    EXPECT_TRUE(map->isLeaving());
    EXPECT_EQ(titlesBuilt(), 1);
}

TEST_F(StageSceneTest, TheWheelScrollsTheBoard)
{
    setProgress(30, 29); // row 10: opens at (0, -1440)
    ASSERT_NE(start(), nullptr);
    engine::ScrollView* view = map->getScrollView();
    ASSERT_EQ(view->getContentOffset(), Vec2(0, -1440));
    // One step up lowers the offset by WHEEL_STEP, and three back raise it by three, hence +2 in
    // total. The last, far too large turn shows that the board stops at its lower end.
    EXPECT_TRUE(wheel(Vec2(240, 300), 1.0f)); // away from the user: further up the path
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1440 - engine::ScrollView::WHEEL_STEP));
    EXPECT_TRUE(wheel(Vec2(240, 300), -3.0f));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1440 + 2 * engine::ScrollView::WHEEL_STEP));
    // y 750 is above the 700-high view, so the board must neither take the wheel nor move.
    EXPECT_FALSE(wheel(Vec2(240, 750), 1.0f)); // over the top bar
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1440 + 2 * engine::ScrollView::WHEEL_STEP));
    EXPECT_TRUE(wheel(Vec2(240, 300), -1000.0f));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(StageSceneTest, EveryStageInSightIsDrawnAndTheFarOnesAreNot)
{
    setProgress(30, 29);
    ASSERT_NE(start(), nullptr);
    engine::ScrollView* view = map->getScrollView();
    // Tests both sides of the drawing limit. A stage with some part in the view has to be visible,
    // and one more than 320 beyond it has to be hidden; the strip between is left open, so the map
    // may keep a margin there. It is called after each way of moving the board, since each has to
    // refresh what is shown.
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        for (int i = 0; i < 700; ++i) {
            float y = onScreen(button(i)).y;
            // Any part of the plate (52 above and below its centre) or of its arrow up (56 more) in the view.
            if (y + 52 + 56 > 0 && y - 52 < 700) {
                ASSERT_TRUE(button(i)->isVisible()) << i;
            } else if (y < -320 || y > 700 + 320) {
                ASSERT_FALSE(button(i)->isVisible()) << i;
            }
        }
    };
    check("opened at row 10");
    wheel(Vec2(240, 300), 7.0f);
    check("after the wheel");
    touchBegin(240, 100);
    touchMove(240, 140);
    touchMove(240, 213);
    check("while dragged");
    touchEnd(240, 213);
    frames(40); // gliding
    check("after gliding");
    view->setContentOffset(view->minContainerOffset());
    check("at the top end");
    // The true asks for an animated move, and four frames later the board is still on its way.
    // Stages must appear as they come into view and not just once it has arrived.
    view->setContentOffset(Vec2(0, -37000), true);
    frames(4);
    check("during an animated move");
}

TEST_F(StageSceneTest, DraggingTheBoardScrollsItWithoutStartingTheStageUnderTheFinger)
{
    setProgress(30, 29);
    ASSERT_NE(start(), nullptr);
    engine::ScrollView* view = map->getScrollView();
    // Index 28 is in row 9, middle column, so it shows at y 9 * 160 + 58 - 1440 = 58. It is below
    // the quest index of 30 and therefore open: a tap on it would start a game.
    TouchSprite* stage = button(31 - 3); // an open stage in sight
    Vec2 at = onScreen(stage);
    ASSERT_GT(at.y, 0.0f);
    ASSERT_LT(at.y, 600.0f);
    touchBegin(at.x, at.y);
    EXPECT_TRUE(stage->isSelected());
    // Ten moves of 10 each, 100 in total. The board follows the finger one to one, which is why
    // the offset is expected at -1440 + 100.
    for (int step = 1; step <= 10; ++step)
        touchMove(at.x, at.y + 10.0f * float(step));
    EXPECT_FALSE(stage->isSelected()); // the plate does not look pressed while the board moves
    touchEnd(at.x, at.y + 100.0f);     // the stage is still under the finger: it moved with the board
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -1440 + 100));
    EXPECT_EQ(save->getHeartCnt(), 30);
    EXPECT_FALSE(map->isLeaving());

    // The board glides on; the touch that stops it does not start a stage either.
    ASSERT_TRUE(view->isDecelerating());
    // Looked up again because the board has moved since the drag began. The tap lands on an open
    // stage, so the unchanged hearts show that this touch was used up by stopping the glide.
    Vec2 now = onScreen(stage);
    tap(now.x, now.y);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_EQ(save->getHeartCnt(), 30);

    // A still tap does.
    now = onScreen(stage);
    // The position is taken once more, now with the board at rest. This tap completes the
    // contrast: same stage, and now a heart is spent and index 28 is chosen.
    tap(now.x, now.y);
    EXPECT_EQ(save->getHeartCnt(), 29);
    EXPECT_EQ(PlayScene::m_stageidx, 28);
}

} // namespace
