// The play scene's first-time hints: each shows once, in its state, fades by
// itself or at a touch without taking the touch, and shows again after a reset.
#include "match/tests/MatchTestAccess.h"
#include "scenes/tests/PlaySceneFixture.h"

#include "scenes/FirstHints.h"

namespace {

class FirstHintsTest : public PlaySceneTest
{
protected:
    void SetUp() override
    {
        PlaySceneTest::SetUp();
        std::vector<std::pair<std::string, std::string>> texts;
        for (int hint = 0; hint < FirstHints::HINT_COUNT; ++hint)
            texts.emplace_back(FirstHints::textKey(hint), std::string("text of ") + FirstHints::textKey(hint));
        writeStringPlist("raw/string_e.xml", texts);
        // The table is read once, by a new manager.
        AppManager::resetSingleton();
        app = AppManager::sharedAppManager();
    }

    FirstHints* hints() { return play->getFirstHints(); }
    int shown() { return hints()->isVisible() ? hints()->getShownHint() : -1; }
    // Frames until the hint on screen has gone and the next one had its gap.
    void pastHint() { frames(int((FirstHints::SHOW_TIME + FirstHints::FADE_TIME + FirstHints::GAP_TIME) * 60) + 4); }
};

TEST_F(FirstHintsTest, AimHintsShowOneAfterAnotherOnceEach)
{
    startAiming();
    ASSERT_NE(hints(), nullptr);
    frames(60);
    ASSERT_EQ(shown(), FirstHints::HINT_AIM_DRAG);
    EXPECT_EQ(hints()->getLabel()->getString(), "text of hint_aim_drag");
    EXPECT_TRUE(app->getHintSeen(FirstHints::HINT_AIM_DRAG));
    EXPECT_FALSE(app->getHintSeen(FirstHints::HINT_POWER));
    const int order[] = {FirstHints::HINT_POWER, FirstHints::HINT_AIM_TAP_BALL, FirstHints::HINT_FINE_AIM,
                         FirstHints::HINT_SPIN};
    for (int hint : order) {
        pastHint();
        ASSERT_EQ(shown(), hint);
        ASSERT_EQ(manager->state, GST_AIM);
    }
    // The column hints sit left of their control, clear of the HUD column.
    const engine::Node* plate = hints()->getLabel();
    EXPECT_LE(plate->getBoundingBox().getMaxX(), play->getSpinButton()->getBoundingBox().getMinX());
    EXPECT_NEAR(plate->getPositionY(), play->getSpinButton()->getPositionY(), 10.0f);
    pastHint();
    EXPECT_EQ(shown(), -1);

    // A new game remembers them: nothing shows while aiming.
    director()->replaceScene(PlayScene::scene(MatchSetup::twoPlayer()));
    frames(2);
    play = dynamic_cast<PlayScene*>(director()->getRunningScene()->getChildren().front());
    ASSERT_NE(play, nullptr);
    manager = play->getManager();
    frames(240);
    ASSERT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(shown(), -1);
}

TEST_F(FirstHintsTest, ATouchFadesTheHintAndStillReachesTheControl)
{
    for (int hint :
         {FirstHints::HINT_AIM_DRAG, FirstHints::HINT_POWER, FirstHints::HINT_AIM_TAP_BALL, FirstHints::HINT_FINE_AIM})
        app->setHintSeen(hint, true);
    startAiming();
    frames(60);
    ASSERT_EQ(shown(), FirstHints::HINT_SPIN);
    tapNode(play->getSpinButton());
    EXPECT_EQ(manager->inputMode, 1);
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_SPIN)->isVisible());
    frames(int(FirstHints::FADE_TIME * 60) + 2);
    EXPECT_EQ(shown(), -1);
}

TEST_F(FirstHintsTest, BallInHandAndPocketCallHaveTheirOwnHint)
{
    for (int hint = 0; hint < FirstHints::HINT_COUNT; ++hint)
        app->setHintSeen(hint, true);
    struct Case
    {
        int state;
        int hint;
    };
    for (const Case c :
         {Case{GST_MOVE_BALL, FirstHints::HINT_BALL_IN_HAND}, Case{GST_CHOOSE_POCKET, FirstHints::HINT_POCKET_CALL}}) {
        SCOPED_TRACE(c.state);
        app->setHintSeen(c.hint, false);
        startAiming();
        frames(60);
        EXPECT_EQ(shown(), -1);
        MatchTestAccess::enterState(*manager, c.state);
        frames(60);
        EXPECT_EQ(shown(), c.hint);
        EXPECT_TRUE(app->getHintSeen(c.hint));
        // Leaving the state takes its hint away.
        MatchTestAccess::enterState(*manager, GST_AIM);
        frames(int(FirstHints::FADE_TIME * 60) + 2);
        EXPECT_EQ(shown(), -1);
        TearDown();
        SetUp();
        for (int hint = 0; hint < FirstHints::HINT_COUNT; ++hint)
            app->setHintSeen(hint, true);
    }
}

TEST_F(FirstHintsTest, ResetShowsThemAgain)
{
    for (int hint = 0; hint < FirstHints::HINT_COUNT; ++hint)
        app->setHintSeen(hint, true);
    app->resetHintsSeen(FirstHints::HINT_COUNT);
    for (int hint = 0; hint < FirstHints::HINT_COUNT; ++hint)
        EXPECT_FALSE(app->getHintSeen(hint)) << hint;
    startAiming();
    frames(60);
    EXPECT_EQ(shown(), FirstHints::HINT_AIM_DRAG);
}

} // namespace
