// Set-up of a match: players, racks, parking places, first turn, start state.

#include "MatchFixture.h"

#include "app/utils.h"

namespace {
// Largest gap on either axis, in table pixels, at which two ball places still count as
// overlapping.
constexpr float CONTACT = 29.25f;

// Compares the two axes separately instead of the distance between centres, which is stricter than
// a circle test on the diagonal. Places 29 apart on both axes overlap although their centres are
// about 41 apart, while 20 in x and 30 in y do not, since one axis beyond the limit is enough. A
// gap of exactly CONTACT counts as overlapping.
bool squaresOverlap(b2Vec2 a, b2Vec2 b)
{
    return std::fabs(a.x - b.x) <= CONTACT && std::fabs(a.y - b.y) <= CONTACT;
}
} // namespace

TEST_F(MatchTest, PlayersByModeAndLookups)
{
    struct Case
    {
        int mode;
        size_t players;
    };
    for (const Case& c : {Case{MODE_QUEST, 1}, Case{MODE_TWO_PLAYER, 2}, Case{MODE_ONLINE, 2}}) {
        SCOPED_TRACE(c.mode);
        // With false as the last argument the players and balls exist but no game has begun, hence
        // GST_NONE below. Tests that need to change something before the start use this form and
        // call initGame themselves.
        make(c.mode, 0, false);
        EXPECT_EQ(manager->state, GST_NONE);
        EXPECT_EQ(manager->getPlayers().size(), c.players);
        EXPECT_EQ(manager->getOppUserIn(), c.players == 2);
        ASSERT_NE(manager->getMyPlayer(), nullptr);
        EXPECT_TRUE(manager->getIsRoomOwner());
        EXPECT_EQ(manager->getMyPlayer()->data, host.my);
        if (c.players == 1) {
            EXPECT_EQ(manager->getOppPlayer(), nullptr);
            // In a one-player match index 1 has no player behind it, so the lookup must give null.
            // The index goes back to 0 before the match is torn down.
            manager->setTurnIndex(1);
            EXPECT_EQ(manager->getCurrentTurnPlayer(), nullptr);
            manager->setTurnIndex(0);
        } else {
            ASSERT_NE(manager->getOppPlayer(), nullptr);
            EXPECT_FALSE(manager->getOppPlayer()->roomOwner);
        }
        for (int i = 0; i < 16; ++i) {
            ASSERT_NE(manager->getBall(i), nullptr);
            EXPECT_EQ(manager->getBall(i)->getBallNumber(), i);
            EXPECT_EQ(manager->getBall(i)->getBallNode()->getParent(), host.ballLayer);
            EXPECT_EQ(manager->getBall(i)->getShadow()->getParent(), host.shadowLayer);
        }
        // Valid ball numbers run from 0, the cue ball, to 15. The nearest numbers outside that
        // range must give null.
        EXPECT_EQ(manager->getBall(16), nullptr);
        EXPECT_EQ(manager->getBall(-1), nullptr);
        restart();
    }
}

TEST_F(MatchTest, OnlineOpponentIsACopyOfTheRecordAtTheStart)
{
    make(MODE_ONLINE, 0, false);
    PlayerDataInfo* oppData = manager->getOppPlayer()->data;
    // The pointers must differ. A match sharing the host's record would pick up the rename made
    // further down while it is being played.
    ASSERT_NE(oppData, host.opp);
    EXPECT_EQ(oppData->name, "You");
    EXPECT_EQ(oppData->realName, "You real");
    EXPECT_EQ(oppData->playerId, "p2");
    host.opp->name = "changed later";
    EXPECT_EQ(oppData->name, "You");
}

TEST_F(MatchTest, RemovingTheOpponentLeavesOnePlayerWhoOwnsTheRoom)
{
    make(MODE_TWO_PLAYER, 0, false);
    // Set-up makes the local player the owner, so the flag is cleared first. Ownership found after
    // the removal can then only come from removeOppUser.
    manager->getMyPlayer()->roomOwner = false;
    // Taken before the removal, to be halved afterwards. This relies on both players adding the
    // same number of nodes to the cue layer and on nothing else being in it; a shared node there
    // would upset the count.
    const size_t cueChildren = host.cueLayer->getChildrenCount();
    manager->removeOppUser();
    EXPECT_FALSE(manager->getOppUserIn());
    EXPECT_TRUE(manager->getIsRoomOwner());
    // The opponent's cue pictures and guide line are gone from the cue layer.
    EXPECT_EQ(host.cueLayer->getChildrenCount(), cueChildren / 2);
}

TEST_F(MatchTest, NineBallRackAndParkingPlaces)
{
    // The second argument picks the rack: 1 gives nine-ball, 0 eight-ball.
    make(MODE_TWO_PLAYER, 1);
    GameEngine* t = table();
    EXPECT_EQ(manager->aimBallIndex, 1);
    // Ball 1 at the apex, 9 in the centre.
    EXPECT_NEAR(ballPx(1).x, 205.0f, 1e-3f);
    EXPECT_NEAR(ballPx(1).y, 443.5f, 1e-3f);
    EXPECT_NEAR(ballPx(9).x, 205.0f, 1e-3f);
    EXPECT_NEAR(ballPx(9).y, 503.5f, 1e-3f);
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(t->getBallData(i)->onTable);
        EXPECT_TRUE(manager->getBall(i)->getBallNode()->isVisible());
        // Each rack place is accepted by the placement check.
        EXPECT_FALSE(t->givenPosCollide(i, ballPx(i).x, ballPx(i).y));
        // Starting at i + 1 takes each pair once, 36 pairs for nine balls, and never compares a
        // place with itself.
        for (int j = i + 1; j <= 9; ++j)
            EXPECT_FALSE(squaresOverlap(GameManager::getNineBallRackPos(i), GameManager::getNineBallRackPos(j)));
    }
    // Balls 10 to 15 have no part in nine-ball. They still exist, but are off the table, hidden
    // and moved to their parking places.
    for (int i = 10; i <= 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(t->getBallData(i)->onTable);
        EXPECT_FALSE(manager->getBall(i)->getBallNode()->isVisible());
        EXPECT_NEAR(ballPx(i).x, GameManager::getParkingPos(i).x, 1e-3f);
        EXPECT_NEAR(ballPx(i).y, GameManager::getParkingPos(i).y, 1e-3f);
    }
    // All fifteen parking places are checked, not just the six in use here.
    for (int i = 1; i <= 15; ++i) {
        const b2Vec2 p = GameManager::getParkingPos(i);
        // givenPosInTable takes pixels divided by 270, whereas givenPosCollide is given plain
        // pixels. Mixing the two up would make a parking place look far outside the table and the
        // check would pass for the wrong reason.
        EXPECT_FALSE(t->givenPosInTable(p.x / 270.0f, p.y / 270.0f)) << i;
        for (int j = i + 1; j <= 15; ++j)
            EXPECT_FALSE(squaresOverlap(p, GameManager::getParkingPos(j))) << i << " " << j;
    }
    EXPECT_FLOAT_EQ(GameManager::getParkingPos(11).x, 190.0f);
    // The first target in 9-ball is the 1, and the cue points at it.
    ASSERT_NE(manager->getTargetBall(), nullptr);
    EXPECT_EQ(manager->getTargetBall()->getBallNumber(), 1);
    EXPECT_EQ(cue()->targetBall, 1);
}

TEST_F(MatchTest, EightBallStartPutsTheCueBallOnAFreeSpotAndIsReady)
{
    // The cue ball's spot is drawn at random, so several fixed seeds try different spots while
    // each run stays repeatable.
    for (unsigned seed : {1u, 7u, 12345u, 99999u}) {
        SCOPED_TRACE(seed);
        // Has to come before make, which already draws the spot.
        utils::srand(seed);
        make(MODE_TWO_PLAYER, 0);
        EXPECT_EQ(manager->state, GST_START_SHOWN);
        EXPECT_GE(manager->cueStartX, 120.0f);
        EXPECT_LE(manager->cueStartX, 349.0f);
        EXPECT_GE(manager->cueStartY, 101.0f);
        EXPECT_LE(manager->cueStartY, 220.0f);
        EXPECT_NEAR(ballPx(0).x, manager->cueStartX, 1e-3f);
        EXPECT_NEAR(ballPx(0).y, manager->cueStartY, 1e-3f);
        // Ball 0 is standing on this very spot, so the check must leave out the ball whose number
        // it is given.
        EXPECT_FALSE(table()->givenPosCollide(0, manager->cueStartX, manager->cueStartY));
        EXPECT_TRUE(table()->breakShot);
        EXPECT_TRUE(manager->gameRunning);
        EXPECT_EQ(manager->aimBallIndex, 9);
        EXPECT_EQ(manager->turnIndex, 0);
        EXPECT_EQ(table()->currentPlayer, 0);
        // Start banner requested with the ready state; groups cleared; turn toast.
        ASSERT_FALSE(host.checkedStates.empty());
        EXPECT_EQ(host.checkedStates.back(), GST_READY);
        ASSERT_FALSE(host.groups.empty());
        EXPECT_EQ(host.groups.back(), std::make_pair(-1, -1));
        ASSERT_FALSE(host.toasts.empty());
        EXPECT_EQ(host.toasts.back(), "<player1><turn>\n");
        // Player 0's cue shown and timed, player 1's hidden.
        EXPECT_TRUE(manager->getMyPlayer()->cue->cueVisible);
        EXPECT_FALSE(manager->getOppPlayer()->cue->cueVisible);
        EXPECT_TRUE(manager->getMyPlayer()->timerRunning);
        EXPECT_FLOAT_EQ(manager->getMyPlayer()->timeLimit, 40.0f);
        EXPECT_FALSE(manager->getOppPlayer()->timerRunning);
        restart();
    }
}

TEST_F(MatchTest, OnlineFirstTurnFollowsFirstBreakThenTheLastWinner)
{
    // The first three fields are what the start depends on; firstTurn is the player index expected
    // to break, 0 being the local player.
    struct Case
    {
        bool firstBreak;
        bool played;
        bool localWon;
        int firstTurn;
    };
    // Before any game has been played firstBreak decides: true gives 0, false gives 1. After a
    // game the winner breaks whatever firstBreak says, so the last case gives 0 although
    // firstBreak is false.
    const Case cases[] = {
        {true, false, false, 0}, {false, false, false, 1}, {true, true, false, 1},
        {true, true, true, 0},   {false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstBreak << c.played << c.localWon);
        host.firstBreak = c.firstBreak;
        make(MODE_ONLINE, 0, false);
        // These two must be set between make and initGame, because initGame reads them to choose
        // who breaks.
        manager->gamePlayed = c.played;
        manager->localWon = c.localWon;
        manager->initGame();
        EXPECT_EQ(manager->firstTurn, c.firstTurn);
        EXPECT_EQ(manager->turnIndex, c.firstTurn);
        EXPECT_EQ(manager->state, GST_START_SHOWN);
        // The device with firstBreak sends the rack on every game; the other
        // device completes the set-up when the rack arrives.
        const auto& sent = recording()->sent;
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "initGame"), c.firstBreak ? 1 : 0);
        // The state is GST_START_SHOWN on both devices, so it does not tell whether the game is
        // running; without firstBreak, gameRunning stays false at this point.
        EXPECT_EQ(manager->gameRunning, c.firstBreak);
        restart();
    }
}

TEST_F(MatchTest, TwoPlayerRematchAlwaysLetsPlayerZeroBreak)
{
    make(MODE_TWO_PLAYER, 0);
    // The turn is moved to player 1 and the last game marked as lost, which online would give the
    // break to index 1. A 0 afterwards shows that initGame resets the turn and ignores the last
    // winner in this mode.
    manager->setTurnIndex(1);
    manager->gamePlayed = true;
    manager->localWon = false;
    manager->initGame();
    EXPECT_EQ(manager->firstTurn, 0);
    EXPECT_EQ(manager->turnIndex, 0);
}

TEST_F(MatchTest, QuestHasOnePlayerAndNoTurnToast)
{
    make(MODE_QUEST, 0);
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    EXPECT_EQ(manager->getCurrentTurnPlayer(), manager->getMyPlayer());
    EXPECT_TRUE(host.toasts.empty());
}

TEST_F(MatchTest, EightBallRackPlacesAreFreeAndShown)
{
    make(MODE_TWO_PLAYER, 0);
    for (int i = 1; i <= 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(table()->getBallData(i)->onTable);
        EXPECT_TRUE(manager->getBall(i)->getBallNode()->isVisible());
        EXPECT_FALSE(table()->givenPosCollide(i, ballPx(i).x, ballPx(i).y));
        for (int j = i + 1; j <= 15; ++j)
            EXPECT_FALSE(squaresOverlap(ballPx(i), ballPx(j))) << j;
    }
    // The cue points at the 9 for the break.
    EXPECT_EQ(cue()->targetBall, 9);
    // Direction from the cue ball to the 9. The factor 57.29578 is 180 / pi and turns the radians
    // of atan2 into degrees, the unit of cueAng; a 9 straight along positive y would give 90.
    const b2Vec2 toNine = ballPx(9) - ballPx(0);
    EXPECT_NEAR(std::atan2(toNine.y, toNine.x) * 57.29578f, cue()->cueAng, 1e-3f);
}

// The start as the game runs it: the scene is told of GST_READY, puts its
// banner up (GST_START_SHOWN, where touches are refused) and the banner's end
// starts the aiming; a second banner end changes nothing.
TEST_F(MatchTest, StartPassesThroughTheStartBannerIntoAiming)
{
    for (int mode : {MODE_TWO_PLAYER, MODE_QUEST}) {
        SCOPED_TRACE(mode);
        make(mode, 0);
        // Comparing the whole list also proves that the scene was told exactly once; a repeated
        // GST_READY would fail here.
        EXPECT_EQ(host.checkedStates, std::vector<int>{GST_READY});
        EXPECT_EQ(manager->state, GST_START_SHOWN);
        EXPECT_FALSE(manager->acceptsTouch(GameManager::TouchTarget::TABLE));
        EXPECT_FALSE(manager->acceptsTouch(GameManager::TouchTarget::CUE));
        host.finishBanner();
        EXPECT_EQ(manager->state, GST_AIM);
        EXPECT_TRUE(manager->acceptsTouch(GameManager::TouchTarget::TABLE));
        EXPECT_TRUE(manager->acceptsTouch(GameManager::TouchTarget::CUE));
        host.finishBanner();
        EXPECT_EQ(manager->state, GST_AIM);
        restart();
    }
}
