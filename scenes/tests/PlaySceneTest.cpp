/*
 * Plays the scene as a player would, with taps, gauge drags and frames run one by one, and checks
 * the match state, the visible layers, the sounds and the texts that result. Where a situation
 * would take a long game to reach, the match is put straight into a state through
 * MatchTestAccess::enterState, and the scene is then told to catch up by a call such as
 * checkGameSt or showPocketChooser. Frame counts stand for time at 60 frames a second. Tests with
 * several cases rebuild the whole fixture between them or start a new scene.
 */
#include "match/tests/MatchTestAccess.h"
#include "scenes/tests/PlaySceneFixture.h"

#include "app/AppManager.h"
#include "physics/GameEngine.h"
#include "app/PlayerDataInfo.h"
#include "app/SaveData.h"

#include <json/json.h>

#include <climits>

namespace {

TEST_F(PlaySceneTest, HudIsBuiltWithEveryControlInItsPlace)
{
    start();
    EXPECT_EQ(app->getMainLayer(), play);
    struct Place
    {
        const char* name;
        engine::Node* node;
        float x, y;
        bool visible;
    };
    // The positions are scene points. The last column counts hidden parents too: the pocket
    // buttons are out of sight because the layer that holds them is.
    const Place places[] = {
        {"pause", play->getPauseButton(), 444, 692, true},
        {"aim precision", play->getAngButton(), 444, 114, true},
        {"spin", play->getSpinButton(), 444, 33, true},
        {"ball placed", play->getFreeballButton(), 445, 596, false},
        {"power gauge", play->getPowerGauge(), 444, 180, true},
        {"table", play->getTablePicture(), 240, 400, true},
        {"pocket 0", play->getPocketButton(0), 48.25f, 679, false},
        {"pocket 3", play->getPocketButton(3), 361.75f, 46, false},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ASSERT_NE(place.node, nullptr);
        const engine::Vec2 p = worldPos(place.node);
        EXPECT_NEAR(p.x, place.x, 0.01f);
        EXPECT_NEAR(p.y, place.y, 0.01f);
        EXPECT_EQ(TouchSprite::getIsParentVisible(place.node), place.visible);
    }
    EXPECT_EQ(play->getPowerHandle()->getPosition(), engine::Vec2(30.0f, 350.0f));
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_POCKET_CHOICE)->isVisible());
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_POCKET_COVERS)->isVisible());
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_SPIN)->isVisible());
    ASSERT_NE(play->getTimerBar(0), nullptr);
    ASSERT_NE(play->getTimerBar(1), nullptr);
    EXPECT_FALSE(play->getBallRows()->isVisible());
    // The ends of both groups and the 8. The child with tag 0 is the lit picture of a captured
    // ball, so none may show at the start.
    for (int ball : {1, 7, 8, 9, 15}) {
        ASSERT_NE(play->getBallIcon(ball), nullptr) << ball;
        EXPECT_FALSE(play->getBallIcon(ball)->getChildByTag(0)->isVisible()) << ball;
    }
    // The manager's layers are the scene's.
    EXPECT_EQ(manager->getBallLayer(), play->getLayer(PlayScene::LAYER_BALLS));
    EXPECT_EQ(manager->getCueLayer(), play->getLayer(PlayScene::LAYER_CUE));
    EXPECT_EQ(manager->getTablePicture(), play->getTablePicture());
}

TEST_F(PlaySceneTest, StartBannerWithHintsThenAimingAfterItsTime)
{
    start();
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_BANNER)->isVisible());
    EXPECT_TRUE(play->getStartText()->isVisible());
    EXPECT_FALSE(play->getFoulText()->isVisible());
    EXPECT_TRUE(play->getHint(0)->isVisible());
    EXPECT_TRUE(play->getHint(1)->isVisible());
    frames(100); // 1.67 s
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    // 110 frames are 1.83 s. Together with the check after 100 frames this places the end of the
    // banner between 1.67 and 1.83 s.
    frames(10);
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_BANNER)->isVisible());
    EXPECT_FALSE(play->getHint(0)->isVisible());
    // The shooter's cue is up on the cue layer.
    ASSERT_NE(cue(), nullptr);
    ASSERT_NE(cue()->getCuePicture(), nullptr);
    EXPECT_TRUE(cue()->getCuePicture()->isVisible());
    EXPECT_TRUE(TouchSprite::getIsParentVisible(cue()->getCuePicture()));
    EXPECT_EQ(cue()->getCuePicture()->getParent(), play->getLayer(PlayScene::LAYER_CUE));
}

TEST_F(PlaySceneTest, PowerHandleDragsFiresAndCancels)
{
    // One drag on the gauge: where it begins, where it passes, what is seen while the finger is
    // still down, and whether letting go strikes.
    struct Case
    {
        const char* name;
        float beginY;
        std::vector<std::pair<float, float>> moves; // gauge y, scene x (-1: on the gauge)
        float endY, endX;
        float handleYWhileHeld; // -1: not checked
        float previewWhileHeld;
        bool fires;
    };
    // The scene is 480 wide, so x 200 lies in the left half and x 300 in the right. The left half
    // cancels: the handle returns to its rest at 350 and the power to 0. Coming back before
    // release arms the strike again. While held, the handle stands 26 above the finger: finger at
    // 100, handle at 126. A pull to 20 stops at 33, which puts the handle at 59.
    const Case cases[] = {
        {"released where it rests", 340.0f, {}, 340.0f, -1.0f, -1.0f, 0.0f, false},
        {"full pull", 300.0f, {{150.0f, -1.0f}, {20.0f, -1.0f}}, 20.0f, -1.0f, 59.0f, 100.0f, true},
        {"half pull", 300.0f, {{178.0f, -1.0f}}, 178.0f, -1.0f, 204.0f, 50.0f, true},
        {"dragged into the left half",
         300.0f,
         {{100.0f, -1.0f}, {100.0f, 200.0f}},
         100.0f,
         200.0f,
         350.0f,
         0.0f,
         false},
        {"back to the right half", 300.0f, {{100.0f, 200.0f}, {100.0f, 300.0f}}, 100.0f, 300.0f, 126.0f, 76.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAiming();
        gaugeBegin(c.beginY);
        for (const auto& [y, x] : c.moves)
            gaugeMove(y, x);
        // A handle value of -1 skips the power check as well, as in the case that never moves the
        // finger.
        if (c.handleYWhileHeld >= 0.0f) {
            EXPECT_FLOAT_EQ(play->getPowerHandle()->getPositionY(), c.handleYWhileHeld);
            EXPECT_FLOAT_EQ(cue()->power, c.previewWhileHeld);
        }
        gaugeEnd(c.endY, c.endX);
        EXPECT_EQ(manager->state, c.fires ? GST_SHOT : GST_AIM);
        if (!c.fires) {
            EXPECT_FLOAT_EQ(cue()->power, 0.0f);
        } else {
            // After a strike the handle is back at rest, ready for the next pull.
            EXPECT_FLOAT_EQ(play->getPowerHandle()->getPositionY(), 350.0f);
        }
        // Each case gets a fresh application and scene. The loop ends with SetUp so that the
        // framework's own TearDown after the test has something to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(PlaySceneTest, PowerFormulaTruncatesLikeTheGauge)
{
    // Power runs from 0 at y 324 to 100 at y 33, a span of 291. y 200 gives 124 / 291, or 42.6
    // percent, and must read 42; y 34 gives 99.66 and must read 99. Rounding to the nearest number
    // would show 43 and 100. The half way mark at 178.5 is expected to read 49.
    const std::pair<float, int> table[] = {{324.0f, 0},  {33.0f, 100}, {178.0f, 50},
                                           {178.5f, 49}, {200.0f, 42}, {34.0f, 99}};
    for (const auto& [y, power] : table) {
        startAiming();
        gaugeBegin(300.0f);
        gaugeMove(y);
        EXPECT_FLOAT_EQ(cue()->power, static_cast<float>(power)) << y;
        TearDown();
        SetUp();
    }
}

TEST_F(PlaySceneTest, SpinAndAimPrecisionButtonsAndTheirGuards)
{
    startAiming();
    // Remembered rather than assumed, since the checks below ask whether the setting changed and
    // not which one it is.
    const bool coarse = manager->coarseAim;
    tapNode(play->getSpinButton());
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_SPIN)->isVisible());
    // Input mode 1 is spin input, 0 the ordinary aiming. The open panel and this mode go together
    // in every step below.
    EXPECT_EQ(manager->inputMode, 1);
    EXPECT_TRUE(manager->spinUsed);
    EXPECT_EQ(countSound("BTN_CLICK"), 1);
    // While the panel is open the aim-precision button is inert: the touch
    // falls through to the table, where lifting the finger in spin input closes the panel.
    tapNode(play->getAngButton());
    EXPECT_EQ(manager->coarseAim, coarse);
    EXPECT_FALSE(manager->angleModeUsed);
    EXPECT_EQ(manager->inputMode, 0);
    // A second press on the spin button closes it too.
    tapNode(play->getSpinButton());
    ASSERT_EQ(manager->inputMode, 1);
    tapNode(play->getSpinButton());
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_SPIN)->isVisible());
    EXPECT_EQ(manager->inputMode, 0);
    tapNode(play->getAngButton());
    EXPECT_NE(manager->coarseAim, coarse);
    EXPECT_TRUE(manager->angleModeUsed);
    // Touching the power handle closes an open panel.
    tapNode(play->getSpinButton());
    ASSERT_EQ(manager->inputMode, 1);
    gaugeBegin(300.0f);
    EXPECT_EQ(manager->inputMode, 0);
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_SPIN)->isVisible());
    // Released at 340, above the point where power begins, so the touch ends without a strike and
    // the match is still aiming.
    gaugeEnd(340.0f);
    // Outside aiming both buttons ignore touches.
    MatchTestAccess::enterState(*manager, GST_MOVE_BALL);
    const bool before = manager->coarseAim;
    tapNode(play->getSpinButton());
    tapNode(play->getAngButton());
    EXPECT_EQ(manager->inputMode, 0);
    EXPECT_EQ(manager->coarseAim, before);
}

TEST_F(PlaySceneTest, TurnTimerWarnsBelowThreeTenthsAndRepeatsEverySecond)
{
    startAiming();
    // Whoever breaks is the shooter. The test takes the index from the player so that it holds for
    // either side.
    GamePlayer* player = shooter();
    const int index = player->playerIndex;
    auto warning = [&] { return index == 0 ? play->isMyTimeWarning() : play->isOppTimeWarning(); };
    player->timeLimit = 100.0f;
    // The limit itself does not warn: (100 - 70) / 100 is 0.3, and the warning needs less than
    // that.
    player->elapsed = 70.0f; // exactly 0.3 left
    play->checkTimer();
    EXPECT_FALSE(warning());
    EXPECT_EQ(countSound("TIME_WARN"), 0);
    // The bar is shortened by cutting its picture, not by scaling it, so the width of the texture
    // rectangle is what tells the time left.
    EXPECT_NEAR(play->getTimerBar(index)->getTextureRect().size.width, 216.0f * 0.3f, 0.01f);

    player->elapsed = 71.0f; // 0.29 left
    play->checkTimer();
    EXPECT_TRUE(warning());
    EXPECT_EQ(countSound("TIME_WARN"), 1);
    // 65 frames are 1.08 s, so one repeat falls due. The clock moves on from 71 to about 72.1,
    // which leaves 0.28.
    frames(65); // a little over a second, still under 0.3
    EXPECT_EQ(countSound("TIME_WARN"), 2);

    player->elapsed = 0.0f;
    play->checkTimer();
    EXPECT_FALSE(warning());
    // 130 frames are more than two seconds. A repeat that was still scheduled would have sounded
    // again by now.
    frames(130);
    EXPECT_EQ(countSound("TIME_WARN"), 2);
    // The other player's bar stays full.
    EXPECT_NEAR(play->getTimerBar(1 - index)->getTextureRect().size.width, 216.0f, 0.01f);
}

TEST_F(PlaySceneTest, ThePanelOfThePlayerOnTurnIsLit)
{
    startAiming();
    // The glows are numbered like the players, so 1 - index is the other side.
    const int index = shooter()->playerIndex;
    ASSERT_NE(play->getTurnGlow(0), nullptr);
    ASSERT_NE(play->getTurnGlow(1), nullptr);
    EXPECT_TRUE(play->getTurnGlow(index)->isVisible());
    EXPECT_FALSE(play->getTurnGlow(1 - index)->isVisible());
    // The turn passes: the light follows at the next timer refresh.
    manager->setTurnIndex(1 - index);
    play->checkTimer();
    EXPECT_FALSE(play->getTurnGlow(index)->isVisible());
    EXPECT_TRUE(play->getTurnGlow(1 - index)->isVisible());
    // Nobody is on turn once the match is decided.
    manager->gameOver = true;
    play->checkTimer();
    EXPECT_FALSE(play->getTurnGlow(0)->isVisible());
    EXPECT_FALSE(play->getTurnGlow(1)->isVisible());
}

TEST_F(PlaySceneTest, PocketChoiceCallsThePocketAndMarksIt)
{
    startAiming();
    // Entering the state directly does not go through the scene, so the chooser is opened with a
    // call of its own.
    MatchTestAccess::enterState(*manager, GST_CHOOSE_POCKET);
    play->showPocketChooser();
    ASSERT_TRUE(play->getLayer(PlayScene::LAYER_POCKET_CHOICE)->isVisible());
    tapNode(play->getPocketButton(3));
    // The called pocket is stored with the player on turn, not with the table as a whole.
    EXPECT_EQ(manager->getEngine()->ruleStates[manager->turnIndex].calledPocket, 3);
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_FALSE(play->getLayer(PlayScene::LAYER_POCKET_CHOICE)->isVisible());
    ASSERT_NE(play->getPocketMarker(), nullptr);
    EXPECT_EQ(play->getPocketMarker()->getParent(), play->getTablePicture());
    EXPECT_EQ(play->getPocketMarker()->getPosition(), engine::Vec2(361.75f, 46.0f));
    EXPECT_EQ(play->getPocketMarker()->getOpacity(), 64);
    // Back in aiming, the player has the 40 seconds of a shot again and not the shorter time of
    // the pocket choice.
    EXPECT_FLOAT_EQ(shooter()->timeLimit, 40.0f);

    // Out of range adds nothing; remove forgets the marker; a second remove is harmless.
    engine::Sprite* marker = play->getPocketMarker();
    // Pockets are numbered from 0 to 5, so 6 is the first number out of range. The marker already
    // shown must stay the same object.
    play->addPocket(6);
    EXPECT_EQ(play->getPocketMarker(), marker);
    play->removePocket();
    EXPECT_EQ(play->getPocketMarker(), nullptr);
    play->removePocket();
    // Pocket buttons do nothing outside the choice.
    tapNode(play->getPocketButton(0));
    // Still 3 for two reasons: removePocket takes away the marker and leaves the call, and the
    // button of pocket 0 did not replace it.
    EXPECT_EQ(manager->getEngine()->ruleStates[manager->turnIndex].calledPocket, 3);
}

TEST_F(PlaySceneTest, FoulBannerThenBallInHandConfirmedByTheButton)
{
    struct Case
    {
        int after;
        int state;
        bool pocketsShown;
        float time;
    };
    // The state to follow ball in hand is chosen when the foul is given. Aiming comes with 40
    // seconds and no pocket buttons, a pocket choice with 10 seconds and the buttons shown.
    for (const Case c :
         {Case{GST_AIM, GST_AIM, false, 40.0f}, Case{GST_CHOOSE_POCKET, GST_CHOOSE_POCKET, true, 10.0f}}) {
        SCOPED_TRACE(c.after);
        startAiming();
        manager->stateAfterBallInHand = c.after;
        MatchTestAccess::enterState(*manager, GST_FOUL_SHOWN);
        // The button is already shown during the banner, which makes the tap below a real test of
        // the state check and not of a hidden button.
        play->showFreeballButton();
        play->checkGameSt();
        EXPECT_TRUE(play->getFoulText()->isVisible());
        EXPECT_FALSE(play->getStartText()->isVisible());
        // The button waits for the ball-in-hand state.
        tapNode(play->getFreeballButton());
        EXPECT_EQ(manager->state, GST_FOUL_SHOWN);
        // 110 frames outlast the foul banner, after which the match goes on to ball in hand by
        // itself.
        frames(110);
        ASSERT_EQ(manager->state, GST_MOVE_BALL);
        // The text may keep its own visible flag while the banner layer around it is hidden, so it
        // counts as shown when both are visible.
        EXPECT_FALSE(play->getFoulText()->isVisible() && play->getLayer(PlayScene::LAYER_BANNER)->isVisible());
        tapNode(play->getFreeballButton());
        EXPECT_EQ(manager->state, c.state);
        EXPECT_FALSE(play->getFreeballButton()->isVisible());
        EXPECT_EQ(play->getLayer(PlayScene::LAYER_POCKET_CHOICE)->isVisible(), c.pocketsShown);
        EXPECT_FLOAT_EQ(shooter()->timeLimit, c.time);
        // The button was tapped twice but clicked once: the tap during the banner made no sound.
        EXPECT_EQ(countSound("BTN_CLICK"), 1);
        TearDown();
        SetUp();
    }
}

// The judged shot's reason reaches the foul toast and banner or the result
// screen; a shot that ends well explains nothing.
TEST_F(PlaySceneTest, FoulsAndLossesSayWhy)
{
    struct Case
    {
        const char* name;
        // 0 is the cue ball's number and stands here for no ball hit.
        int firstHit;
        std::vector<int> potted; // captured this turn, in order, all in pocket 2
        bool onEight;
        // -1 means that no pocket was called. The potted balls go into pocket 2, so a call of 2
        // wins with the 8 and a call of 4 loses.
        int calledPocket;
        int state;       // entered after the shot
        const char* why; // the English text shown, "" for none
    };
    const Case cases[] = {
        {"nothing hit", 0, {}, false, -1, GST_FOUL_SHOWN, "No ball hit"},
        {"cue ball down", 3, {0}, false, -1, GST_FOUL_SHOWN, "Cue ball potted"},
        {"the 8 hit first", 8, {}, false, -1, GST_FOUL_SHOWN, "Wrong ball hit first"},
        {"the 8 before its time", 3, {8}, false, -1, GST_RESULT, "The 8 went in too early"},
        {"the 8 in another pocket", 8, {8}, true, 4, GST_RESULT, "The 8 went in the wrong pocket"},
        {"the 8 in the called pocket", 8, {8}, true, 2, GST_RESULT, ""},
        {"a legal miss", 3, {}, false, -1, GST_AIM, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAiming();
        m_host->toasts.clear();
        GameEngine* table = manager->getEngine();
        const int shooter = manager->turnIndex;
        // The break has rules of its own. With it switched off and both groups given out, the shot
        // is judged as one from the middle of a match: the shooter plays solids, so ball 3 is a
        // legal first hit and the 8 is not, unless the shooter is on it.
        table->breakShot = false;
        PlayerRuleState& rule = table->ruleStates[shooter];
        rule.groupAssigned = table->ruleStates[1 - shooter].groupAssigned = true;
        rule.targetKind = KIND_SOLID;
        table->ruleStates[1 - shooter].targetKind = KIND_STRIPE;
        rule.onFinalBall = c.onEight;
        rule.calledPocket = c.calledPocket;
        rule.firstHitBall = c.firstHit;
        for (int ball : c.potted) {
            // A pocketed ball is recorded in three places: it is off the table, it knows its
            // pocket, and its body is in the shooter's list for this turn. A test that sets balls
            // by hand has to keep all three in step.
            table->getBallData(ball)->onTable = false;
            table->getBallData(ball)->pocket = 2;
            table->turnPocketed[shooter].push_back(table->getBallBody(ball));
        }
        // Judges the shot from the values set above, with no strike played.
        manager->checkTurn();
        // Two players on one device: the result goes up once the shot is settled.
        if (manager->state == GST_MATCH_OVER)
            play->checkGameSt();
        EXPECT_EQ(manager->state, c.state);
        const std::string why = c.why;
        if (c.state == GST_FOUL_SHOWN) {
            EXPECT_EQ(play->getFoulWhy()->getString(), why);
            ASSERT_FALSE(m_host->toasts.empty());
            // The reason must stand on a line of its own inside the toast, hence the line break
            // searched for on both sides.
            EXPECT_NE(m_host->toasts.back().text.find("\n" + why + "\n"), std::string::npos)
                << m_host->toasts.back().text;
        } else if (c.state == GST_RESULT) {
            EXPECT_TRUE(play->getLayer(PlayScene::LAYER_PLAYER_RESULT)->isVisible());
            EXPECT_EQ(play->getResultWhy()->getString(), why);
        }
        // A rematch starts with nothing to explain.
        if (c.state == GST_RESULT) {
            // The retry has to clear the reason, or the next match could end with the explanation
            // of this one.
            tapNode(play->getResultRetryButton());
            EXPECT_EQ(manager->whyKey, "");
        }
        TearDown();
        SetUp();
    }
}

// The aim timer strikes for the player: the foul says the time ran out. The
// pocket choice running out says the pocket was chosen for the player.
TEST_F(PlaySceneTest, TimeOutsSayWhatHappened)
{
    startAiming();
    m_host->toasts.clear();
    // As a shot after the break, so that the rules of the break do not decide the outcome.
    manager->getEngine()->breakShot = false;
    manager->setTimeOver(TIMEOVER_AIM);
    // The strike is really played, so the balls need time to come to rest. 600 frames allow ten
    // seconds, and the check below fails if they are still moving.
    for (int i = 0; i < 600 && manager->state == GST_SHOT; ++i)
        frames(1);
    ASSERT_EQ(manager->state, GST_FOUL_SHOWN);
    EXPECT_EQ(play->getFoulWhy()->getString(), "Time out");
    ASSERT_FALSE(m_host->toasts.empty());
    EXPECT_NE(m_host->toasts.back().text.find("Time out"), std::string::npos);

    TearDown();
    SetUp();
    startAiming();
    MatchTestAccess::enterState(*manager, GST_CHOOSE_POCKET);
    play->showPocketChooser();
    m_host->toasts.clear();
    // Unlike the aim timer this gives no foul. A pocket is picked, the match goes on to aiming,
    // and a toast tells the player.
    manager->setTimeOver(TIMEOVER_POCKET);
    EXPECT_EQ(manager->state, GST_AIM);
    ASSERT_FALSE(m_host->toasts.empty());
    EXPECT_EQ(m_host->toasts.back().text, "Time out: a pocket was chosen for you");
}

TEST_F(PlaySceneTest, PauseFreezesTheMatchAndContinueRestoresIt)
{
    startAiming();
    tapNode(play->getPauseButton());
    ASSERT_EQ(manager->state, GST_PAUSED);
    PauseLayer* pause = play->getPauseLayer();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getParent(), play);
    EXPECT_TRUE(app->playPaused);
    EXPECT_FALSE(play->isTouchEnabled());
    // The table's touches and the HUD buttons are under the modal layer.
    tapNode(play->getSpinButton());
    EXPECT_EQ(manager->inputMode, 0);
    const float elapsed = shooter()->elapsed;
    // One second passes on the scene but not on the shooter's clock. After the resume the same 60
    // frames must move it, which shows that the pause and not something else had stopped it.
    frames(60);
    EXPECT_FLOAT_EQ(shooter()->elapsed, elapsed);
    tapNode(pause->getContinueButton());
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(pause->getParent(), nullptr);
    EXPECT_FALSE(app->playPaused);
    EXPECT_TRUE(play->isTouchEnabled());
    frames(60);
    EXPECT_GT(shooter()->elapsed, elapsed);
    // The back key on the pause layer resumes too.
    play->setPaues(true);
    ASSERT_EQ(manager->state, GST_PAUSED);
    // True means that somebody took the key. The pause layer is on top, so it answers before the
    // play scene and no question about giving up appears.
    EXPECT_TRUE(director()->getBackKeyDispatcher()->dispatchBackKey());
    EXPECT_EQ(manager->state, GST_AIM);
}

TEST_F(PlaySceneTest, PauseDuringTheFoulBannerKeepsItsCallForLater)
{
    startAiming();
    manager->stateAfterBallInHand = GST_AIM;
    MatchTestAccess::enterState(*manager, GST_FOUL_SHOWN);
    play->checkGameSt();
    frames(60);
    play->setPaues(true);
    // Longer than the whole banner lasts, so a call that kept running during the pause would have
    // changed the state by now.
    frames(200);
    EXPECT_EQ(manager->state, GST_PAUSED);
    play->setPaues(false);
    EXPECT_EQ(manager->state, GST_FOUL_SHOWN);
    // 60 frames before the pause and 60 after it make 120, past the 110 in which the foul banner
    // is over. The 200 paused frames must not count, and the banner must not begin anew after the
    // resume.
    frames(60);
    EXPECT_EQ(manager->state, GST_MOVE_BALL);
}

TEST_F(PlaySceneTest, PauseSoundButtonSwapsAndClicksOnlyWhenTurnedOn)
{
    startAiming();
    play->setPaues(true);
    PauseLayer* pause = play->getPauseLayer();
    ASSERT_TRUE(pause->getSoundOnButton()->isVisible());
    ASSERT_FALSE(pause->getSoundOffButton()->isVisible());
    // Drops the sounds of starting and pausing, so that the list holds what the two taps cause.
    played.clear();
    tapNode(pause->getSoundOnButton());
    EXPECT_FALSE(app->getSoundOn());
    // One button switches both effects and music.
    EXPECT_FALSE(app->getMusicOn());
    EXPECT_FALSE(pause->getSoundOnButton()->isVisible());
    EXPECT_TRUE(pause->getSoundOffButton()->isVisible());
    // Nothing is heard when the sound goes off, while switching it on answers with a click as the
    // first sound.
    EXPECT_TRUE(played.empty());
    tapNode(pause->getSoundOffButton());
    EXPECT_TRUE(app->getSoundOn());
    EXPECT_TRUE(pause->getSoundOnButton()->isVisible());
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"BTN_CLICK"}));
}

TEST_F(PlaySceneTest, PauseRetryAsksThenStartsANewGame)
{
    startAiming();
    // Leaves a trace of the old game. If the retry merely showed the start banner again, this flag
    // would still be set.
    manager->getEngine()->ruleStates[0].groupAssigned = true;
    play->setPaues(true);
    PauseLayer* pause = play->getPauseLayer();
    tapNode(pause->getRetryButton());
    PopLayer* popup = topPopup(pause);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Start again?");
    tapNode(popupButton(popup, PopLayer::Z_YES));
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    // Yes closes more than the question: the pause layer under it has to go too, or the new game
    // would start behind it.
    EXPECT_EQ(pause->getParent(), nullptr);
    EXPECT_FALSE(manager->getEngine()->ruleStates[0].groupAssigned);
    frames(110);
    EXPECT_EQ(manager->state, GST_AIM);
}

TEST_F(PlaySceneTest, PauseMenuAsksThenLeavesForTheTitle)
{
    startAiming();
    play->setPaues(true);
    PauseLayer* pause = play->getPauseLayer();
    tapNode(pause->getMenuButton());
    PopLayer* popup = topPopup(pause);
    ASSERT_NE(popup, nullptr);
    // No closes the question and the pause layer stays.
    tapNode(popupButton(popup, PopLayer::Z_NO));
    // The popup is gone from the layer after the next frame, not at the tap itself.
    frames(1);
    EXPECT_EQ(topPopup(pause), nullptr);
    EXPECT_EQ(manager->state, GST_PAUSED);
    tapNode(pause->getMenuButton());
    popup = topPopup(pause);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Give up?\nReally");
    tapNode(popupButton(popup, PopLayer::Z_YES));
    // The title is asked for at once, and the fade to it takes the frames that follow.
    EXPECT_EQ(titles, 1);
    frames(90);
    // The title scene of the fixture is empty, so its list of children is tested before front is
    // called on it. The cast to null shows that the play scene is no longer the one running.
    EXPECT_EQ(dynamic_cast<PlayScene*>(director()->getRunningScene()->getChildren().empty()
                                           ? nullptr
                                           : director()->getRunningScene()->getChildren().front()),
              nullptr);
}

TEST_F(PlaySceneTest, ResultScreenShowsTheWinnerAndRetryStartsANewGame)
{
    struct Case
    {
        bool player0Won;
        int who;
    };
    // Two players share the device, so localWon speaks of player 0. When it is false the screen
    // must name player 1.
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.who);
        startAiming();
        manager->localWon = c.player0Won;
        manager->gameOver = true;
        MatchTestAccess::enterState(*manager, GST_MATCH_OVER);
        play->checkGameSt();
        EXPECT_EQ(manager->state, GST_RESULT);
        EXPECT_TRUE(play->getLayer(PlayScene::LAYER_PLAYER_RESULT)->isVisible());
        EXPECT_EQ(play->getResultWho()->getTileIndex(), c.who);
        // The same tile for both cases: on a shared device the screen names the winner, and so it
        // shows a win and never a loss.
        EXPECT_EQ(play->getResultWinLose()->getTileIndex(), 0);
        EXPECT_TRUE(play->getShareButton()->isVisible());
        EXPECT_EQ(countSound("WIN"), 1);
        // Pause is ignored on the result screen, and so is the background.
        tapNode(play->getPauseButton());
        // The call that comes when the application goes to the background. It must not pause a
        // match that is already decided.
        play->onPause();
        EXPECT_EQ(manager->state, GST_RESULT);
        tapNode(play->getResultRetryButton());
        EXPECT_EQ(manager->state, GST_START_SHOWN);
        EXPECT_FALSE(play->getLayer(PlayScene::LAYER_PLAYER_RESULT)->isVisible());
        TearDown();
        SetUp();
    }
}

TEST_F(PlaySceneTest, ResultMenuLeavesForTheTitle)
{
    startAiming();
    MatchTestAccess::enterState(*manager, GST_MATCH_OVER);
    play->checkGameSt();
    tapNode(play->getResultMenuButton());
    EXPECT_EQ(titles, 1);
    // Touches are off during the way out. Without that a second tap would ask for the title again,
    // which the count after the next tap would show.
    EXPECT_FALSE(play->isTouchEnabled());
    tapNode(play->getResultMenuButton());
    EXPECT_EQ(titles, 1);
}

TEST_F(PlaySceneTest, BackKeyAsksToGiveUpWithoutPausing)
{
    startAiming();
    EXPECT_TRUE(director()->getBackKeyDispatcher()->dispatchBackKey());
    PopLayer* popup = topPopup(play);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Give up?\nReally");
    // The clock keeps running behind this question, unlike the one that is asked from the pause
    // layer.
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(countSound("POP_WARN"), 1);
    tapNode(popupButton(popup, PopLayer::Z_NO));
    frames(1);
    EXPECT_EQ(topPopup(play), nullptr);
    // The answer No must not have started the way to the title.
    EXPECT_EQ(titles, 0);

    director()->getBackKeyDispatcher()->dispatchBackKey();
    popup = topPopup(play);
    ASSERT_NE(popup, nullptr);
    tapNode(popupButton(popup, PopLayer::Z_YES));
    EXPECT_EQ(titles, 1);
    EXPECT_FALSE(play->isTouchEnabled());
    // On the way out the back key asks nothing more.
    director()->getBackKeyDispatcher()->dispatchBackKey();
    EXPECT_EQ(topPopup(play), nullptr);
}

TEST_F(PlaySceneTest, ServiceErrorShowsTheMessageThenLeaves)
{
    startAiming();
    // The text from the service is put in square brackets on a line below the translated message.
    play->onError("room closed");
    PopLayer* popup = topPopup(play);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getMessageLabel()->getString(), "Service error\n[room closed]");
    // There is nothing to choose here: the one button acknowledges the error, and closing it
    // leaves the match.
    tapNode(popupButton(popup, PopLayer::Z_OK));
    EXPECT_EQ(titles, 1);
}

TEST_F(PlaySceneTest, PocketedBallFallsFromItsPocketAndIsGone)
{
    startAiming();
    engine::Node* balls = play->getLayer(PlayScene::LAYER_BALLS);
    const std::size_t before = balls->getChildren().size();
    // A picture of the ball is added for the fall and removed again when it ends, so the layer has
    // one child more for a short while.
    play->Hole_TurnEvent(3, 5);
    ASSERT_EQ(balls->getChildren().size(), before + 1);
    auto* falling = dynamic_cast<engine::Sprite*>(balls->getChildren().back());
    ASSERT_NE(falling, nullptr);
    EXPECT_EQ(falling->getPosition(), engine::Vec2(366.0f, 43.0f));
    // The picture is 58 wide and the ball on the table 29.25, so the scale is about 0.504.
    EXPECT_FLOAT_EQ(falling->getScale(), 29.25f / 58.0f);
    frames(16); // 0.27 s
    EXPECT_EQ(balls->getChildren().size(), before);
}

TEST_F(PlaySceneTest, BallRowsPutTheLocalGroupLeftAndLightCapturedBalls)
{
    startAiming();
    GameEngine* table = manager->getEngine();
    table->ruleStates[0].groupAssigned = true;
    table->ruleStates[0].targetKind = KIND_STRIPE;
    // Ball 11 is both off the table and in the captured list, ball 3 in the list alone. The
    // difference shows that a list entry is not enough to light an icon.
    table->ballRemove(11);
    table->turnPocketed[1].push_back(table->getBallBody(11));
    table->turnPocketed[1].push_back(table->getBallBody(3)); // still on the table
    play->checkDieballInfo();
    EXPECT_TRUE(play->getBallRows()->isVisible());
    // The local player has the stripes here, so the row of ball 9 stands at the left and the row
    // of ball 1 at the right.
    EXPECT_EQ(play->getBallIcon(9)->getParent()->getPositionX(), 7.0f);
    EXPECT_EQ(play->getBallIcon(1)->getParent()->getPositionX(), 248.0f);
    EXPECT_TRUE(play->getBallIcon(11)->getChildByTag(0)->isVisible());
    EXPECT_FALSE(play->getBallIcon(3)->getChildByTag(0)->isVisible());
    play->resetDieballInfo();
    EXPECT_FALSE(play->getBallIcon(11)->getChildByTag(0)->isVisible());
    table->turnPocketed[1].clear();
}

TEST_F(PlaySceneTest, TwoPlayerMatchFromBreakToResultAndRematch)
{
    startAiming();
    // The break through the power handle, full pull.
    gaugeBegin(300.0f);
    // y 20 is below the lowest point of the handle at 33, so the pull counts as full power.
    gaugeMove(20.0f);
    gaugeEnd(20.0f);
    ASSERT_EQ(manager->state, GST_SHOT);
    EXPECT_EQ(countSound("CUE_COLLIDE_S"), 1);
    float startX[16];
    for (int ball = 0; ball < 16; ++ball)
        startX[ball] = manager->getEngine()->getBallPosX(ball);
    // Watched during the shot: a break that drops the 8 re-racks every ball
    // back to where it started.
    bool moved = false;
    // At most 40 seconds of play. The loop ends early when the balls have settled, and the check
    // after it fails if they have not.
    for (int i = 0; i < 60 * 40 && manager->state == GST_SHOT; ++i) {
        frames(1);
        for (int ball = 1; ball < 16; ++ball)
            moved = moved || manager->getEngine()->getBallPosX(ball) != startX[ball];
    }
    ASSERT_NE(manager->state, GST_SHOT);
    EXPECT_TRUE(moved);
    // Whatever came of it (turn, foul, pocket call), play on until aiming.
    for (int i = 0; i < 300 && manager->state != GST_AIM; ++i) {
        if (manager->state == GST_MOVE_BALL)
            tapNode(play->getFreeballButton());
        else if (manager->state == GST_CHOOSE_POCKET)
            tapNode(play->getPocketButton(0));
        else
            frames(1);
    }
    ASSERT_EQ(manager->state, GST_AIM);
    // A gentle second shot.
    gaugeBegin(300.0f);
    // (324 - 250) / 291 is about a quarter of full power.
    gaugeMove(250.0f);
    gaugeEnd(250.0f);
    EXPECT_EQ(manager->state, GST_SHOT);
    for (int i = 0; i < 60 * 40 && manager->state == GST_SHOT; ++i)
        frames(1);
    // The black ball goes down at the end: the rules decide, here set directly.
    manager->localWon = false;
    manager->gameOver = true;
    MatchTestAccess::enterState(*manager, GST_MATCH_OVER);
    play->checkGameSt();
    EXPECT_EQ(play->getResultWho()->getTileIndex(), 1);
    tapNode(play->getResultRetryButton());
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    frames(110);
    EXPECT_EQ(manager->state, GST_AIM);
    // The break may have pocketed any of them, so this shows that the rematch racks all fifteen
    // again.
    for (int ball = 1; ball < 16; ++ball)
        EXPECT_TRUE(manager->getEngine()->getBallData(ball)->onTable) << ball;
}

} // namespace

namespace {

// For matches other than the plain two-player game. The mode is static in PlayScene and outlives
// the scene, so this fixture puts it back after each test.
class PlaySceneModeTest : public PlaySceneTest
{
protected:
    void startIn(int mode)
    {
        MatchSetup setup;
        setup.mode = mode;
        runPlayScene(PlayScene::scene(setup));
        // Long enough for a start banner to pass. No state is checked here, and tests that depend
        // on one enter it themselves.
        frames(120);
    }
    void TearDown() override
    {
        PlaySceneTest::TearDown();
        // After the base class has taken the scene down, so that no running match sees its mode
        // change.
        PlayScene::setUp(MatchSetup());
    }
};

// Every way into a match stores the whole setup, so nothing of the last
// match (its game kind, its computer opponent) leaks into the next.
TEST_F(PlaySceneModeTest, EverySetupReplacesAllOfTheLastOne)
{
    // Sets both the opponent and the game kind away from their defaults, so that a field left over
    // from it would be noticed in the cases that follow.
    MatchChoice computerNine;
    computerNine.opponent = OPPONENT_COMPUTER_HARD;
    computerNine.gameKind = MatchChoice::GAME_9_BALL;
    struct Case
    {
        MatchSetup setup;
        int mode, kind, stage, opponent;
    };
    // The order matters, since each setup is stored over the one before. The quest must lose the
    // computer opponent and the game kind of the first case, and the third must lose the quest's
    // stage 7.
    const Case cases[] = {
        {MatchSetup::twoPlayer(computerNine), MODE_TWO_PLAYER, 1, 0, OPPONENT_COMPUTER_HARD},
        {MatchSetup::quest(7), MODE_QUEST, 0, 7, OPPONENT_FRIEND},
        {MatchSetup::twoPlayer(), MODE_TWO_PLAYER, 0, 0, OPPONENT_FRIEND},
        {MatchSetup::online(), MODE_ONLINE, 0, 0, OPPONENT_FRIEND},
    };
    for (const Case& c : cases) {
        PlayScene::setUp(c.setup);
        EXPECT_EQ(PlayScene::m_gamemode, c.mode);
        EXPECT_EQ(PlayScene::m_gamekind, c.kind);
        EXPECT_EQ(PlayScene::m_stageidx, c.stage);
        EXPECT_EQ(PlayScene::m_opponent, c.opponent);
    }
}

TEST_F(PlaySceneModeTest, OnlineControlsIgnoreTouchesOnTheOpponentsTurn)
{
    startIn(MODE_ONLINE);
    ASSERT_NE(play->getPingIcon(), nullptr);
    EXPECT_EQ(play->getPingIcon()->getTileIndex(), 4);
    // With the aiming state entered, the opponent's turn is the one reason left for the controls
    // to refuse.
    MatchTestAccess::enterState(*manager, GST_AIM);
    manager->turnIndex = 1;
    const bool coarse = manager->coarseAim;
    tapNode(play->getSpinButton());
    tapNode(play->getAngButton());
    EXPECT_EQ(manager->inputMode, 0);
    EXPECT_EQ(manager->coarseAim, coarse);
    // The point would be a full pull on the player's own turn. Both the start and the end of the
    // touch must be refused, as a release alone must not strike either.
    EXPECT_FALSE(play->powerTouch(engine::Vec2(30.0f, 20.0f), 444.0f, CLICK_BEGAN, true));
    EXPECT_FALSE(play->powerTouch(engine::Vec2(30.0f, 20.0f), 444.0f, CLICK_ENDED, true));
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_TRUE(played.empty());
}

TEST_F(PlaySceneModeTest, AnOnlineWinReportsTheScoreAndProgressBeforeSendingTheWinLoseRecord)
{
    startIn(MODE_ONLINE);
    std::vector<std::string> sent;
    // Notes each command as it reaches the host, in order. An empty object is given back as the
    // reply.
    m_host->gameServiceReply = [&sent](const std::string& text) {
        Json::Value command;
        Json::Reader().parse(text, command);
        std::string line = command["command"].asString();
        // A number is noted by its first character, which also drops the line break that
        // toStyledString adds. This tells values of one digit apart: 12 would be noted as 1. Text
        // values are left out, except for achievements, where the name is what the test checks.
        if (command.isMember("value") && !command["value"].isString())
            line += " " + command["value"].toStyledString().substr(0, 1);
        else if (command["command"].asString() == "unlockachivement")
            line += " " + command["value"].asString();
        sent.push_back(line);
        return std::string("{}");
    };
    manager->localWon = true;
    MatchTestAccess::enterState(*manager, GST_MATCH_OVER);
    play->checkGameSt();
    // The function holds a reference to sent, a local of this test. It is taken out before the
    // teardown, whose commands would otherwise still go through it.
    m_host->gameServiceReply = nullptr;

    // The saved record, the score and the win reports, then the win-lose record.
    const std::vector<std::string> expected = {
        "changejavadata",
        "changeleaderboard 1",
        "unlockachivement achievement_first_win",
        "unlockachivement achievement_win_progress",
        "sendmessage",
    };
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(manager->state, GST_RESULT);
}

TEST_F(PlaySceneModeTest, OnlineResultCountersStopAtTheirLimit)
{
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        startIn(MODE_ONLINE);
        AppManager* app = AppManager::sharedAppManager();
        // All four counters start at the largest int, where one more would overflow. The total
        // that is raised has to stay put, whether the match is won or lost.
        app->getSaveData()->setWin(INT_MAX);
        app->getSaveData()->setLose(INT_MAX);
        app->getMyInfo()->winCount = INT_MAX;
        app->getMyInfo()->loseCount = INT_MAX;
        m_host->gameServiceReply = [](const std::string&) { return std::string("{}"); };
        manager->localWon = won;
        MatchTestAccess::enterState(*manager, GST_MATCH_OVER);
        play->checkGameSt();
        m_host->gameServiceReply = nullptr;
        EXPECT_EQ(app->getSaveData()->getWin(), INT_MAX);
        EXPECT_EQ(app->getSaveData()->getLose(), INT_MAX);
        EXPECT_EQ(app->getMyInfo()->winCount, INT_MAX);
        EXPECT_EQ(app->getMyInfo()->loseCount, INT_MAX);
    }
}

TEST_F(PlaySceneModeTest, QuestModeHasNoTimersNoBallRowsAndShowsTheCovers)
{
    startIn(MODE_QUEST);
    EXPECT_EQ(play->getTimerBar(0), nullptr);
    EXPECT_EQ(play->getTurnGlow(0), nullptr);
    EXPECT_EQ(play->getBallRows(), nullptr);
    EXPECT_TRUE(play->getLayer(PlayScene::LAYER_POCKET_COVERS)->isVisible());
    // The timer bars and ball rows do not exist in this mode, yet the refresh calls are still
    // made. They have to cope with the missing nodes.
    play->checkTimer();
    play->checkDieballInfo();
    EXPECT_FALSE(play->isMyTimeWarning());
    // No quest data file here: the stage is not read.
    EXPECT_FALSE(play->load_q_file(0));
}

} // namespace

namespace {

TEST_F(PlaySceneTest, TableDragAimsOnlyWhileAimingOrPlacingTheBall)
{
    startAiming();
    // Compared for being different, not for a certain value: the test asks whether the table took
    // the drag, not how far it turns the cue.
    const float before = cue()->cueAng;
    // Clear of the balls, which take their own touches.
    touchBegin(80.0f, 380.0f);
    touchMove(80.0f, 340.0f);
    touchMove(80.0f, 300.0f);
    touchEnd(80.0f, 300.0f);
    EXPECT_NE(cue()->cueAng, before);
    EXPECT_EQ(manager->state, GST_AIM);

    // During a shot the table ignores the finger.
    MatchTestAccess::enterState(*manager, GST_SHOT);
    const float during = cue()->cueAng;
    touchBegin(80.0f, 380.0f);
    touchMove(80.0f, 300.0f);
    touchEnd(80.0f, 300.0f);
    EXPECT_EQ(cue()->cueAng, during);
}

} // namespace
