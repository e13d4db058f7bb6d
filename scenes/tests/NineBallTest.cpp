// 9-ball in the play scene, headless: the diamond rack, the ball to hit first
// in the HUD, the rules as the match applies them and the result screens.
#include "scenes/tests/PlaySceneFixture.h"

#include "scenes/FirstBallSign.h"
#include "scenes/TitleDestinations.h"

#include "match/MatchBall.h"
#include "match/tests/MatchTestAccess.h"

namespace {

class NineBallTest : public PlaySceneTest
{
protected:
    // A game as the title's chooser starts it, past the start banner.
    void startNineBall(int gameKind = MatchChoice::GAME_9_BALL)
    {
        MatchChoice choice;
        choice.gameKind = gameKind;
        TitleDestinations::reset();
        runPlayScene(TitleDestinations::twoPlayerGame()(choice));
        if (HasFatalFailure())
            return;
        frames(120);
        ASSERT_EQ(manager->state, GST_AIM);
    }

    engine::Vec2 ballAt(int ball)
    {
        const b2Vec2 px = manager->getEngine()->getBallPosPx(ball);
        return engine::Vec2(px.x, px.y);
    }

    // The sign on (or none when -1) and the ball it shows.
    void expectSign(int player, int ball)
    {
        for (int side = 0; side < 2; ++side) {
            FirstBallSign* sign = play->getFirstBallSign(side);
            ASSERT_NE(sign, nullptr);
            EXPECT_EQ(sign->isVisible(), side == player) << "panel " << side;
            if (side == player)
                EXPECT_EQ(sign->getBall(), ball);
        }
    }
};

TEST_F(NineBallTest, TheDiamondIsRackedAndTheBallsBeyondTheNineAreOutOfPlay)
{
    startNineBall();
    const float diamond[10][2] = {{0, 0},        {205, 443.5f}, {181, 473.5f}, {229, 533.5f}, {253, 503.5f},
                                  {229, 473.5f}, {157, 503.5f}, {205, 563.5f}, {181, 533.5f}, {205, 503.5f}};
    GameEngine* table = manager->getEngine();
    for (int ball = 1; ball <= 15; ++ball) {
        SCOPED_TRACE(ball);
        MatchBall* node = manager->getBall(ball);
        ASSERT_NE(node, nullptr);
        const bool inPlay = ball <= 9;
        EXPECT_EQ(table->getBallData(ball)->onTable, inPlay);
        EXPECT_EQ(node->getBallNode()->isVisible(), inPlay);
        if (inPlay) {
            EXPECT_NEAR(ballAt(ball).x, diamond[ball][0], 0.01f);
            EXPECT_NEAR(ballAt(ball).y, diamond[ball][1], 0.01f);
        }
    }
    // The breaker's cue points at the 1, at the diamond's apex.
    EXPECT_EQ(table->getTargetBall(), 1);
    EXPECT_TRUE(cue()->getCuePicture()->isVisible());
    const engine::Vec2 towards = ballAt(1) - ballAt(0);
    EXPECT_NEAR(cue()->dirX * towards.y - cue()->dirY * towards.x, 0.0f, 1e-3f * towards.length());
    // A rematch racks the diamond again.
    table->setBallPos(9, 300.0f, 300.0f);
    manager->initGame();
    EXPECT_NEAR(ballAt(9).x, 205.0f, 0.01f);
    EXPECT_FALSE(table->getBallData(12)->onTable);
}

TEST_F(NineBallTest, TheHudShowsTheBallToHitFirstInThePanelOfThePlayerOnTurn)
{
    startNineBall();
    // The groups' rows have no place in 9-ball.
    EXPECT_FALSE(play->getBallRows()->isVisible());
    EXPECT_EQ(play->getFirstBallSign(0)->getLabel()->getString(), "Hit first");
    expectSign(0, 1);

    // The 1 and the 2 gone: the 3 is next.
    GameEngine* table = manager->getEngine();
    table->ballRemove(1);
    table->ballRemove(2);
    frames(1);
    expectSign(0, 3);

    // While a shot runs the sign keeps the ball the shot is judged by.
    table->ballAlive(1);
    table->setBallPos(1, 100.0f, 600.0f);
    cue()->setAng(manager->getBall(9));
    manager->setPower(20);
    ASSERT_EQ(manager->state, GST_SHOT);
    EXPECT_EQ(table->nineTarget, 1);
    table->ballRemove(1);
    frames(1);
    expectSign(0, 1);
    for (int i = 0; i < 900 && manager->state != GST_AIM && manager->state != GST_MOVE_BALL; ++i)
        frames(1);
    // The 9 was hit first: a foul, and the other player has the turn and the 3 to hit.
    ASSERT_EQ(manager->turnIndex, 1);
    expectSign(1, 3);

    // Over, the sign goes.
    manager->setMyGiveup();
    frames(1);
    EXPECT_FALSE(play->getFirstBallSign(0)->isVisible());
    EXPECT_FALSE(play->getFirstBallSign(1)->isVisible());
}

TEST_F(NineBallTest, EightBallHasNoFirstBallSign)
{
    startNineBall(MatchChoice::GAME_8_BALL);
    EXPECT_EQ(play->getFirstBallSign(0), nullptr);
    EXPECT_EQ(play->getFirstBallSign(1), nullptr);
}

// What the match makes of each 9-ball shot: who plays on, ball in hand, the
// 9 back on its spot, the win, and what the screens say.
TEST_F(NineBallTest, ShotsFollowTheNineBallRulesToTheResult)
{
    struct Case
    {
        const char* name;
        bool breakShot;
        int shooter;
        int firstHit;
        std::vector<int> potted; // captured this turn, in order, all in pocket 2
        int state;               // entered after the shot
        int nextShooter;
        const char* why; // shown on the foul banner or the result screen
    };
    const Case cases[] = {
        {"the lowest ball first, nothing down", false, 0, 1, {}, GST_AIM, 1, ""},
        {"a legal pot plays on", false, 0, 1, {4}, GST_AIM, 0, ""},
        {"another ball first", false, 0, 3, {}, GST_FOUL_SHOWN, 1, "Wrong ball hit first"},
        {"nothing hit", false, 1, 0, {}, GST_FOUL_SHOWN, 0, "No ball hit"},
        {"the cue ball down", false, 0, 1, {2, 0}, GST_FOUL_SHOWN, 1, "Cue ball potted"},
        {"the 9 early on a legal shot wins", false, 0, 1, {9}, GST_RESULT, 0, "The 9 went in on a legal shot"},
        {"the second player's 9 wins for them", false, 1, 1, {3, 9}, GST_RESULT, 1, "The 9 went in on a legal shot"},
        {"the 9 on a wrong first ball comes back",
         false,
         0,
         4,
         {9},
         GST_FOUL_SHOWN,
         1,
         "Wrong ball hit first\nThe 9 goes back on its spot"},
        {"the 9 with the cue ball comes back",
         false,
         0,
         1,
         {9, 0},
         GST_FOUL_SHOWN,
         1,
         "Cue ball potted\nThe 9 goes back on its spot"},
        {"the 9 on the break wins", true, 0, 1, {9}, GST_RESULT, 0, "The 9 went in on a legal shot"},
        {"the 9 and the cue ball on the break: racked again", true, 0, 1, {9, 0}, GST_AIM, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startNineBall();
        m_host->toasts.clear();
        GameEngine* table = manager->getEngine();
        if (c.shooter != manager->turnIndex)
            manager->changeTurn(true, false);
        ASSERT_EQ(manager->turnIndex, c.shooter);
        table->breakShot = c.breakShot;
        table->nineTarget = 1;
        table->ruleStates[c.shooter].firstHitBall = c.firstHit;
        for (int ball : c.potted) {
            table->getBallData(ball)->onTable = false;
            table->getBallData(ball)->pocket = 2;
            table->turnPocketed[c.shooter].push_back(table->getBallBody(ball));
        }
        manager->checkTurn();
        if (manager->state == GST_MATCH_OVER)
            play->checkGameSt();
        EXPECT_EQ(manager->state, c.state);
        EXPECT_EQ(manager->turnIndex, c.nextShooter);
        const std::string why = c.why;
        const bool nineBack = why.find("The 9 goes back") != std::string::npos;
        // The 9 stays on the table unless it won; a foul puts it on its spot.
        EXPECT_EQ(table->getBallData(9)->onTable, c.state != GST_RESULT);
        if (nineBack) {
            EXPECT_NEAR(ballAt(9).x, 240.0f, 0.01f);
            EXPECT_NEAR(ballAt(9).y, 220.0f, 0.01f);
        }
        if (c.state == GST_FOUL_SHOWN) {
            EXPECT_EQ(play->getFoulWhy()->getString(), why);
            EXPECT_TRUE(play->getFreeballButton()->isVisible());
            ASSERT_FALSE(m_host->toasts.empty());
            // The toast turns each "|" into a line break too.
            EXPECT_NE(m_host->toasts.back().text.find(why + "\nBall in hand"), std::string::npos)
                << m_host->toasts.back().text;
            // After the banner the new shooter places the cue ball.
            frames(120);
            EXPECT_EQ(manager->state, GST_MOVE_BALL);
            tapNode(play->getFreeballButton());
            EXPECT_EQ(manager->state, GST_AIM);
            expectSign(c.nextShooter, table->getTargetBall());
        } else if (c.state == GST_RESULT) {
            EXPECT_TRUE(play->getLayer(PlayScene::LAYER_PLAYER_RESULT)->isVisible());
            EXPECT_EQ(play->getResultWhy()->getString(), why);
            EXPECT_EQ(manager->localWon, c.shooter == 0);
            // 1P or 2P, and WIN.
            EXPECT_EQ(play->getResultWho()->getTileIndex(), c.shooter);
            EXPECT_EQ(play->getResultWinLose()->getTileIndex(), 0);
            // The rematch is 9-ball again, racked and broken by player 1.
            tapNode(play->getResultRetryButton());
            frames(120);
            EXPECT_EQ(manager->state, GST_AIM);
            EXPECT_EQ(manager->turnIndex, 0);
            EXPECT_TRUE(table->getBallData(9)->onTable);
            EXPECT_NEAR(ballAt(9).x, 205.0f, 0.01f);
            EXPECT_FALSE(table->getBallData(10)->onTable);
            expectSign(0, 1);
        } else if (c.breakShot) {
            // Racked again: the diamond, the same breaker, the break still to come.
            EXPECT_TRUE(table->breakShot);
            EXPECT_NEAR(ballAt(9).x, 205.0f, 0.01f);
            EXPECT_NEAR(ballAt(9).y, 503.5f, 0.01f);
            EXPECT_TRUE(table->getBallData(0)->onTable);
        } else {
            EXPECT_EQ(play->getFoulWhy()->getString(), "");
            expectSign(c.nextShooter, table->getTargetBall());
        }
        TearDown();
        SetUp();
    }
}

// Through the table's physics: the cue ball sends the 1 into the 9, which
// drops in the middle pocket on the right; the 9 early on a legal shot wins.
TEST_F(NineBallTest, ACombinationOnTheNineWinsThroughThePhysics)
{
    startNineBall();
    GameEngine* table = manager->getEngine();
    for (int ball = 2; ball <= 8; ++ball)
        table->ballRemove(ball);
    table->breakShot = false;
    table->setBallPos(0, 100.0f, 363.25f);
    table->setBallPos(1, 200.0f, 363.25f);
    table->setBallPos(9, 300.0f, 363.25f);
    cue()->setAng(manager->getBall(1));
    manager->setPower(45);
    for (int i = 0; i < 1200 && manager->state != GST_RESULT; ++i)
        frames(1);
    ASSERT_EQ(manager->state, GST_RESULT);
    EXPECT_TRUE(manager->localWon);
    EXPECT_EQ(table->getBallData(9)->pocket, 4);
    EXPECT_TRUE(table->getBallData(1)->onTable);
    EXPECT_EQ(play->getResultWhy()->getString(), "The 9 went in on a legal shot");
}

} // namespace
