// Turn flow: evaluation of a finished shot, change of turn, fouls and ball in
// hand, the pocket call, game end, re-rack, acknowledgement, give-up,
// rematch, pause and the table's events.

#include "match/tests/MatchTestAccess.h"
#include "MatchFixture.h"

#include "engine/Scheduler.h"

#include <algorithm>

namespace {
// One ball that leaves the table in a simulated shot. Ball 0 is the cue ball, so {0, 3} is a
// scratch into pocket 3.
struct Capture
{
    int ball;
    int pocket;
};

// One row of the rule table. afterBallInHand is compared only when the expected state is
// GST_FOUL_SHOWN, and localWon only for GST_MATCH_OVER, so the 0 and false in other rows carry no
// meaning.
struct RuleCase
{
    const char* name;
    int shooter;
    bool breakShot;
    int firstHit;
    std::vector<Capture> captures;
    bool shooterOnBlack;  // groups assigned (shooter solids) and on the 8
    bool opponentOnBlack; // groups assigned and the opponent on the 8
    int calledPocket;
    // Expected
    int state;
    int turn;
    int afterBallInHand; // for fouls
    bool localWon;       // for decided games
};

// Matches a substring of an entry, not the whole entry, so "<turn>" is found inside a longer
// toast.
bool contains(const std::vector<std::string>& v, const std::string& needle)
{
    return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(needle) != std::string::npos; });
}
} // namespace

class TurnTest : public MatchTest
{
protected:
    // A two-player game in the aiming state with a few balls on a cleared table.
    void prepare(int shooter)
    {
        // The start banner has to finish before the game reaches the aiming state. The table is
        // cleared after that, so the default rack takes no part in the shot.
        make(MODE_TWO_PLAYER, 0);
        host.finishBanner();
        clearTable(200.0f, 150.0f);
        // One solid, one stripe and the 8 stay in play, so neither group is empty before the shot.
        placeBall(2, 100.0f, 500.0f);
        placeBall(10, 300.0f, 500.0f);
        placeBall(8, 200.0f, 600.0f);
        manager->setTurnIndex(shooter);
        // What the host recorded during the set-up is dropped, so later checks see only what the
        // shot itself caused.
        host.toasts.clear();
        host.checkedStates.clear();
    }
    // Ends a shot with exactly this outcome and lets the manager evaluate it.
    void finishShot(int firstHit, const std::vector<Capture>& captures)
    {
        for (const Capture& c : captures) {
            // A captured ball is first placed on the cleared table so that there is a ball to take
            // off. The spacing of 20 px per number keeps the balls apart: the 3 goes to x = 210
            // and the 8 to x = 310. The cue ball is there already.
            if (c.ball != 0)
                placeBall(c.ball, 150.0f + 20.0f * c.ball, 300.0f);
            // The pocket number is written before ballDie takes the ball off the table.
            table()->getBallData(c.ball)->pocket = c.pocket;
            table()->ballDie(c.ball);
        }
        // The rule state belongs to the player whose turn it is, so setTurnIndex has to come
        // before this. A firstHit of 0 stands for a shot that hit nothing.
        table()->ruleStates[manager->turnIndex].firstHitBall = firstHit;
        // The state is entered without a strike, so the balls are at rest and an update of zero
        // length is enough to have the shot evaluated.
        MatchTestAccess::enterState(*manager, GST_SHOT);
        manager->update(0.0f);
    }
    // Gives both players a group but sets onFinalBall for this one alone. No pocket is called
    // here; a test that needs one sets calledPocket itself. The player must be 0 or 1.
    void putOnBlack(int player, TargetBallKind kind)
    {
        PlayerRuleState& r = table()->ruleStates[player];
        r.groupAssigned = true;
        r.targetKind = kind;
        r.onFinalBall = true;
        // player ^ 1 turns 0 into 1 and 1 into 0, which names the opponent.
        PlayerRuleState& o = table()->ruleStates[player ^ 1];
        o.groupAssigned = true;
        o.targetKind = kind == KIND_SOLID ? KIND_STRIPE : KIND_SOLID;
    }
};

// Runs each rule outcome through finishShot and compares the state, the turn, the clock and what
// the host was shown. The local player is player 0, so a win by player 1 is expected as localWon
// false.
TEST_F(TurnTest, RuleResultDecidesTheNextState)
{
    // The values follow the field order of RuleCase. In "player 1 pots the called 8", shooter 1
    // hits the 8 first and pots it in pocket 5, which was called: the match is over, the turn
    // stays at 1, and localWon is false because player 0 lost.
    const RuleCase cases[] = {
        {"nothing hit", 0, false, 0, {}, false, false, -1, GST_FOUL_SHOWN, 1, GST_AIM, false},
        {"hit, nothing potted", 0, false, 2, {}, false, false, -1, GST_AIM, 1, 0, false},
        {"legal pot on the open table", 0, false, 2, {{3, 4}}, false, false, -1, GST_AIM, 0, 0, false},
        {"scratch", 0, false, 2, {{0, 3}}, false, false, -1, GST_FOUL_SHOWN, 1, GST_AIM, false},
        {"player 1 fouls", 1, false, 0, {}, false, false, -1, GST_FOUL_SHOWN, 0, GST_AIM, false},
        {"8 before the group is cleared", 0, false, 2, {{8, 1}}, false, false, -1, GST_MATCH_OVER, 0, 0, false},
        {"player 1 pots the 8 early", 1, false, 2, {{8, 1}}, false, false, -1, GST_MATCH_OVER, 1, 0, true},
        {"8 in the called pocket", 0, false, 8, {{8, 1}}, true, false, 1, GST_MATCH_OVER, 0, 0, true},
        {"8 in another pocket", 0, false, 8, {{8, 1}}, true, false, 2, GST_MATCH_OVER, 0, 0, false},
        {"player 1 pots the called 8", 1, false, 8, {{8, 5}}, true, false, 5, GST_MATCH_OVER, 1, 0, false},
        {"break pots the 8: re-rack", 0, true, 1, {{8, 0}}, false, false, -1, GST_AIM, 0, 0, false},
        {"turn passes to a player on the 8", 0, false, 2, {}, false, true, -1, GST_CHOOSE_POCKET, 1, 0, false},
        {"foul gives a player on the 8 ball in hand",
         0,
         false,
         0,
         {},
         false,
         true,
         -1,
         GST_FOUL_SHOWN,
         1,
         GST_CHOOSE_POCKET,
         false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.shooter);
        // GameEngine::setBall turns this flag on, so each row states it outright. With the flag
        // on, a potted 8 racks the balls again instead of ending the match.
        table()->breakShot = c.breakShot;
        if (c.shooterOnBlack)
            putOnBlack(c.shooter, KIND_SOLID);
        if (c.opponentOnBlack)
            putOnBlack(c.shooter ^ 1, KIND_STRIPE);
        // A value of -1 leaves the called pocket as the new game set it. Pocket 0 is a valid call,
        // hence the comparison with >= 0.
        if (c.calledPocket >= 0)
            table()->ruleStates[c.shooter].calledPocket = c.calledPocket;
        finishShot(c.firstHit, c.captures);

        EXPECT_EQ(manager->state, c.state);
        EXPECT_EQ(manager->turnIndex, c.turn);
        // The manager and the table each keep the current player, and the two have to agree after
        // every evaluation.
        EXPECT_EQ(table()->currentPlayer, c.turn);
        // The player to act after the shot. This is still the shooter when the turn was kept.
        GamePlayer* next = manager->getCurrentTurnPlayer();
        GamePlayer* other = manager->getPlayers()[static_cast<size_t>(c.turn ^ 1)];
        if (c.state != GST_MATCH_OVER) {
            EXPECT_FALSE(other->cue->cueVisible);
        }
        if (c.state == GST_FOUL_SHOWN) {
            // The step after the ball in hand is already fixed while the foul is being shown:
            // aiming, or the pocket call if the incoming player is on the 8.
            EXPECT_EQ(manager->stateAfterBallInHand, c.afterBallInHand);
            EXPECT_TRUE(manager->getBall(0)->isMoveMarkerVisible());
            // The 12 second limit for placing the cue ball is set together with the foul banner,
            // before GST_MOVE_BALL is entered.
            EXPECT_FLOAT_EQ(next->timeLimit, 12.0f);
            EXPECT_FALSE(next->cue->cueVisible);
            EXPECT_TRUE(contains(host.toasts, "<freeball>"));
            // back() needs at least one entry, so an empty record ends the test here.
            ASSERT_FALSE(host.checkedStates.empty());
            EXPECT_EQ(host.checkedStates.back(), GST_FOUL_SHOWN);
        } else if (c.state == GST_AIM) {
            EXPECT_FLOAT_EQ(next->timeLimit, 40.0f);
            EXPECT_TRUE(next->cue->cueVisible);
            // The toast names the new shooter only when the turn passed.
            EXPECT_EQ(contains(host.toasts, "<player" + std::to_string(c.turn + 1) + "><turn>"), c.turn != c.shooter);
        } else if (c.state == GST_CHOOSE_POCKET) {
            // Choosing a pocket has its own limit of 10 seconds, and the cue stays hidden until
            // the choice is made.
            EXPECT_FLOAT_EQ(next->timeLimit, 10.0f);
            EXPECT_FALSE(next->cue->cueVisible);
            EXPECT_GT(host.pocketChoosers, 0);
            EXPECT_TRUE(contains(host.toasts, "<choicepocket>"));
        } else if (c.state == GST_MATCH_OVER) {
            EXPECT_TRUE(manager->gameOver);
            EXPECT_FALSE(manager->gameRunning);
            EXPECT_EQ(manager->localWon, c.localWon);
            // Two-player: the result is shown at once, whoever shot.
            ASSERT_FALSE(host.checkedStates.empty());
            EXPECT_EQ(host.checkedStates.back(), GST_MATCH_OVER);
            EXPECT_TRUE(manager->gamePlayed);
            EXPECT_FALSE(next->timerRunning);
        }
        // Each row ends with a restart, so the next prepare() begins from a new game and nothing
        // from this row carries over.
        restart();
    }
}

// A break that pots the 8 is no win or loss: the whole rack returns, the turn stays with player 0
// and the next shot counts as a break again.
TEST_F(TurnTest, BlackOnTheBreakRacksAgainWithTheSameBreaker)
{
    prepare(0);
    // The start position is read before the shot, because prepare() has put the cue ball at a
    // different place.
    const float startX = manager->cueStartX;
    const float startY = manager->cueStartY;
    table()->breakShot = true;
    // The 3 is potted along with the 8, which shows that the new rack brings back more than the
    // black.
    finishShot(1, {{8, 2}, {3, 2}});
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(manager->turnIndex, 0);
    EXPECT_TRUE(table()->breakShot);
    EXPECT_NEAR(ballPx(0).x, startX, 1e-3f);
    EXPECT_NEAR(ballPx(0).y, startY, 1e-3f);
    // All sixteen balls are checked, including those that prepare() had cleared away. Being in
    // play is not enough: the ball and its shadow must also hang in their own layers, or a ball
    // would be in play without being drawn there.
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(table()->getBallData(i)->onTable) << i;
        EXPECT_EQ(manager->getBall(i)->getBallNode()->getParent(), host.ballLayer) << i;
        EXPECT_EQ(manager->getBall(i)->getShadow()->getParent(), host.shadowLayer) << i;
    }
    // The list of potted balls has to be emptied too, or the 3 and the 8 would count as both
    // racked and potted.
    EXPECT_TRUE(table()->railBalls[0].empty());
}

// Walks through the whole foul sequence: banner, placing the ball, confirming it, aiming. Each
// step is started by a different call, so the order below matters.
TEST_F(TurnTest, FoulThenBallInHandThenAim)
{
    prepare(0);
    finishShot(0, {});
    ASSERT_EQ(manager->state, GST_FOUL_SHOWN);
    // The end of the foul banner is what leads from GST_FOUL_SHOWN to GST_MOVE_BALL.
    host.finishBanner();
    ASSERT_EQ(manager->state, GST_MOVE_BALL);
    // Player 1 drags the cue ball by 40 px to the right.
    manager->MouseDown(b2Vec2(200.0f, 150.0f));
    // The drag starts on the cue ball at x = 200 and ends at 240, and the ball follows by the same
    // 40 px.
    manager->MouseMove(b2Vec2(240.0f, 150.0f));
    EXPECT_NEAR(ballPx(0).x, 240.0f, 1e-3f);
    manager->confirmBallInHand();
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_FALSE(manager->getBall(0)->isMoveMarkerVisible());
    GamePlayer* shooter = manager->getCurrentTurnPlayer();
    EXPECT_EQ(shooter->playerIndex, 1);
    EXPECT_TRUE(shooter->cue->cueVisible);
    EXPECT_FLOAT_EQ(shooter->timeLimit, 40.0f);
}

// Player 0 fouls while player 1 is on the 8, so confirming the ball leads to the pocket call first
// and only then to aiming.
TEST_F(TurnTest, FoulWhileOnTheBlackLeadsToThePocketCall)
{
    prepare(0);
    putOnBlack(1, KIND_STRIPE);
    finishShot(0, {});
    ASSERT_EQ(manager->state, GST_FOUL_SHOWN);
    host.finishBanner();
    manager->confirmBallInHand();
    EXPECT_EQ(manager->state, GST_CHOOSE_POCKET);
    EXPECT_FLOAT_EQ(manager->getCurrentTurnPlayer()->timeLimit, 10.0f);
    EXPECT_FALSE(manager->getCurrentCue()->cueVisible);
    // The choice is stored in the rule state of player 1, whose turn it is, and it also brings
    // back the cue and the 40 second limit.
    host.choosePocket(3);
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(table()->ruleStates[1].calledPocket, 3);
    EXPECT_TRUE(manager->getCurrentCue()->cueVisible);
    EXPECT_FLOAT_EQ(manager->getCurrentTurnPlayer()->timeLimit, 40.0f);
}

// Enters each timed step directly and lets its clock run out with no input from the player.
TEST_F(TurnTest, TimeOutsOfEachStep)
{
    struct Case
    {
        const char* name;
        int state;
        float limit;
        int after;
    };
    // Each step times out exactly at its limit, not a frame earlier.
    const Case cases[] = {
        {"aim: an empty shot, then the foul for hitting nothing", GST_AIM, 40.0f, GST_FOUL_SHOWN},
        {"ball in hand: confirmed where it lies", GST_MOVE_BALL, 12.0f, GST_AIM},
        {"pocket choice: pocket 0", GST_CHOOSE_POCKET, 10.0f, GST_AIM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(0);
        // Player 0 is put on the 8 in each row, which the pocket choice needs.
        putOnBlack(0, KIND_SOLID);
        MatchTestAccess::enterState(*manager, c.state);
        // Entering the state directly skips the foul that would have set this, so the follow-up
        // step is given by hand. The clock is restarted on the next line for the same reason.
        manager->stateAfterBallInHand = GST_AIM;
        manager->resetGameTime(c.limit);
        const b2Vec2 before = ballPx(0);
        host.sounds.clear();
        // A quarter of a second is exact in binary, so the summed time meets the limit without
        // rounding error.
        const float dt = 0.25f;
        // One frame short of the limit: 40 / 0.25 - 1 = 159 frames, or 39.75 seconds for aiming,
        // 47 frames for the ball in hand and 39 for the pocket choice.
        int frames = static_cast<int>(c.limit / dt) - 1;
        for (int i = 0; i < frames; ++i)
            manager->update(dt);
        EXPECT_EQ(manager->state, c.state);
        manager->update(dt);
        // Running out of time while aiming takes two updates: the first turns it into a shot
        // without a strike, the second evaluates that shot as a foul because nothing was hit.
        if (c.state == GST_AIM) {
            EXPECT_EQ(manager->state, GST_SHOT);
            EXPECT_FALSE(manager->getMyPlayer()->cue->cueVisible);
            EXPECT_TRUE(host.sounds.empty()); // no cue sound for the empty shot
            manager->update(1.0f / 60.0f);
            // The cue ball must not have moved, since no force was applied.
            EXPECT_NEAR(ballPx(0).x, before.x, 1e-3f);
            EXPECT_NEAR(ballPx(0).y, before.y, 1e-3f);
        }
        EXPECT_EQ(manager->state, c.after);
        if (c.state == GST_CHOOSE_POCKET) {
            EXPECT_EQ(table()->ruleStates[0].calledPocket, 0);
        }
        // The step that follows gets a new clock with the full aiming limit, not what was left of
        // the old one.
        if (c.after == GST_AIM) {
            EXPECT_FLOAT_EQ(manager->getCurrentTurnPlayer()->timeLimit, 40.0f);
        }
        restart();
    }
}

// After 10 of 40 seconds the shooter has 0.75 left. The other player's clock is not running, so
// even a step of 100 seconds adds nothing to it and checkGameTime still returns true.
TEST_F(TurnTest, TimerCountsOnlyForTheShooterAndReportsWhatIsLeft)
{
    prepare(0);
    GamePlayer* me = manager->getMyPlayer();
    GamePlayer* other = manager->getOppPlayer();
    manager->update(10.0f);
    EXPECT_FLOAT_EQ(me->getRemainTimePercent(), 0.75f);
    EXPECT_FLOAT_EQ(other->getRemainTimePercent(), 1.0f);
    EXPECT_TRUE(other->checkGameTime(100.0f));
    EXPECT_FLOAT_EQ(other->elapsed, 0.0f);
}

// When the remote player is to shoot, the local clock does not decide. Fifty seconds pass a limit
// of 40, yet the state stays and no time-out message goes out; only setTimeOver, which carries the
// peer's report, moves the game on.
TEST_F(TurnTest, RemoteTimeOutIsLeftToThePeer)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    manager->setTurnIndex(1);
    manager->resetGameTime(40.0f);
    for (int i = 0; i < 50; ++i)
        manager->update(1.0f);
    EXPECT_EQ(manager->state, GST_AIM);
    // rfind with position 0 matches only at the start of the string, so this looks for messages
    // that begin with TimeOver.
    EXPECT_TRUE(recording()->sent.empty() ||
                std::none_of(recording()->sent.begin(), recording()->sent.end(),
                             [](const std::string& s) { return s.rfind("TimeOver", 0) == 0; }));
    // The peer's report is acted on.
    manager->setTimeOver(TIMEOVER_AIM);
    EXPECT_EQ(manager->state, GST_SHOT);
}

// Both players share one device here, so a turn ends at once and the acknowledgement watch does
// not start.
TEST_F(TurnTest, TwoPlayerTurnEndNeedsNoAcknowledgement)
{
    prepare(0);
    finishShot(2, {});
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_FALSE(manager->isAckWatchRunning());
    EXPECT_TRUE(manager->ackReceived);
    // Player 1's shot: no stale state comes back from an earlier acknowledgement.
    manager->stateBeforeAck = GST_MATCH_OVER;
    // The turn returns to player 0, and the value planted in stateBeforeAck must not surface as a
    // finished match.
    finishShot(10, {});
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_EQ(manager->turnIndex, 0);
    EXPECT_EQ(std::count(host.checkedStates.begin(), host.checkedStates.end(), GST_MATCH_OVER), 0);
}

// Online, the next state is parked in stateBeforeAck while the game waits in GST_WAIT_ACK. The
// watch runs on the engine's scheduler and not in manager->update(), so the test has to tick the
// scheduler.
TEST_F(TurnTest, OnlineTurnEndWaitsForTheAcknowledgement)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    clearTable(200.0f, 150.0f);
    placeBall(2, 100.0f, 500.0f);
    finishShot(2, {});
    EXPECT_EQ(manager->state, GST_WAIT_ACK);
    EXPECT_EQ(manager->stateBeforeAck, GST_AIM);
    EXPECT_TRUE(manager->isAckWatchRunning());
    EXPECT_TRUE(contains(recording()->sent, "TurnEnd"));
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // A tick without an acknowledgement changes nothing.
    scheduler->update(0.01f);
    EXPECT_EQ(manager->state, GST_WAIT_ACK);
    // Stands in for the peer's reply. The next tick restores the parked state and stops the watch.
    manager->ackReceived = true;
    scheduler->update(0.01f);
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_FALSE(manager->isAckWatchRunning());
}

// A win follows the same wait as any other turn end, so the host must not be told of it before the
// peer has confirmed.
TEST_F(TurnTest, OnlineWinIsShownOnlyAfterTheAcknowledgement)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    clearTable(200.0f, 150.0f);
    putOnBlack(0, KIND_SOLID);
    // The called pocket equals the one the 8 drops into, which makes this a win and not a loss.
    table()->ruleStates[0].calledPocket = 4;
    finishShot(8, {{8, 4}});
    EXPECT_EQ(manager->state, GST_WAIT_ACK);
    EXPECT_EQ(std::count(host.checkedStates.begin(), host.checkedStates.end(), GST_MATCH_OVER), 0);
    manager->ackReceived = true;
    // The watch's callback is called directly here, so no scheduler tick is needed.
    manager->checkTurnEndAck(0.01f);
    EXPECT_EQ(manager->state, GST_MATCH_OVER);
    EXPECT_TRUE(manager->localWon);
    EXPECT_EQ(host.checkedStates.back(), GST_MATCH_OVER);
    EXPECT_TRUE(manager->gamePlayed);
}

// The watch adds up the time passed to it. After 59.9 seconds it still waits; another 0.1 reaches
// 60 and triggers one error exit, after which the watch stops.
TEST_F(TurnTest, MissingAcknowledgementEndsTheMatchAfterSixtySeconds)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    clearTable(200.0f, 150.0f);
    placeBall(2, 100.0f, 500.0f);
    finishShot(2, {});
    ASSERT_EQ(manager->state, GST_WAIT_ACK);
    manager->checkTurnEndAck(59.9f);
    EXPECT_EQ(host.errorExits, 0);
    manager->checkTurnEndAck(0.1f);
    EXPECT_EQ(host.errorExits, 1);
    EXPECT_TRUE(contains(host.toasts, "WAIT TIME ERROR!!!"));
    EXPECT_FALSE(manager->isAckWatchRunning());
}

// A remote shot ends only when the peer reports it. The reported positions then replace the local
// ones, so both sides continue from the same table.
TEST_F(TurnTest, RemoteShotWaitsForThePeerAndAdoptsItsPositions)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    clearTable(200.0f, 150.0f);
    placeBall(2, 100.0f, 500.0f);
    manager->setTurnIndex(1);
    table()->ruleStates[1].firstHitBall = 2;
    MatchTestAccess::enterState(*manager, GST_SHOT);
    // The balls are at rest, but without the peer's report the shot stays open.
    manager->update(1.0f / 60.0f);
    EXPECT_EQ(manager->state, GST_SHOT);
    // The report starts as a copy of the local table. Only the cue ball's place and the 2 are
    // changed afterwards, so a difference found later comes from adopting the report.
    for (int i = 0; i < 16; ++i) {
        manager->recvBallX[i] = ballPx(i).x;
        manager->recvBallY[i] = ballPx(i).y;
        manager->recvAlive[i] = table()->getBallData(i)->onTable;
    }
    manager->recvBallX[0] = 250.0f;
    manager->recvBallY[0] = 260.0f;
    manager->recvAlive[2] = false; // the peer saw the 2 leave the table
    manager->turnEndReceived = true;
    manager->update(1.0f / 60.0f);
    EXPECT_EQ(manager->state, GST_AIM);
    // The 2 vanishes through the report and not as a pot of this shot, so the turn still passes to
    // player 0.
    EXPECT_EQ(manager->turnIndex, 0);
    EXPECT_NEAR(ballPx(0).x, 250.0f, 1e-3f);
    EXPECT_NEAR(ballPx(0).y, 260.0f, 1e-3f);
    EXPECT_FALSE(table()->getBallData(2)->onTable);
    // The flag is used up by the evaluation. If it stayed set, the next remote shot would end
    // before its own report arrived.
    EXPECT_FALSE(manager->turnEndReceived);
    EXPECT_TRUE(contains(recording()->sent, "TurnEndAck"));
}

// Giving up ends the match at once without a shot. The side that gives up loses, so localWon is
// the opposite of mine.
TEST_F(TurnTest, GiveUpEndsTheGame)
{
    struct Case
    {
        bool mine;
        bool localWon;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.mine);
        prepare(0);
        if (c.mine)
            manager->setMyGiveup();
        else
            manager->setGiveup(true);
        EXPECT_EQ(manager->state, GST_MATCH_OVER);
        EXPECT_TRUE(manager->gameOver);
        EXPECT_FALSE(manager->gameRunning);
        EXPECT_EQ(manager->localWon, c.localWon);
        EXPECT_TRUE(manager->gamePlayed);
        EXPECT_EQ(host.checkedStates.back(), GST_MATCH_OVER);
        EXPECT_FALSE(manager->getMyPlayer()->cue->cueVisible);
        EXPECT_FALSE(manager->getMyPlayer()->timerRunning);
        EXPECT_GT(host.pocketRemovals, 0);
        // Two-player rematch: straight back to a new game.
        manager->initGame();
        EXPECT_EQ(manager->state, GST_START_SHOWN);
        EXPECT_FALSE(manager->gameOver);
        EXPECT_FALSE(manager->oppGaveUp);
        EXPECT_TRUE(table()->getBallData(8)->onTable);
        restart();
    }
}

// The opponent's request starts a watch that waits for three things: both requests and a finished
// local game. The rematch clears both requests and stops the watch.
TEST_F(TurnTest, OnlineRematchStartsWhenBothAskedAndTheGameIsOver)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    manager->setOppRetry(true);
    EXPECT_TRUE(manager->isRetryWatchRunning());
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->update(0.2f);
    EXPECT_EQ(manager->state, GST_AIM); // the local game is not over yet
    // The local game ends and the local player asks too.
    manager->gameOver = true;
    MatchTestAccess::enterState(*manager, GST_RESULT);
    // The field is set directly instead of through setMyRetry, so the start has to come from the
    // watch.
    manager->myRetry = true;
    scheduler->update(0.2f);
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    EXPECT_FALSE(manager->gameOver);
    EXPECT_FALSE(manager->isRetryWatchRunning());
    EXPECT_FALSE(manager->myRetry);
    EXPECT_FALSE(manager->oppRetry);
}

// Covers the other order: the local player asks first. The second request adds no second toast,
// and the opponent's request then starts the game without a scheduler tick.
TEST_F(TurnTest, AskingForARematchToastsOnceAndStartsWhenTheOtherHasAsked)
{
    make(MODE_ONLINE, 0);
    manager->setMyGiveup();
    host.toasts.clear();
    manager->setMyRetry(true);
    manager->setMyRetry(true);
    EXPECT_EQ(std::count(host.toasts.begin(), host.toasts.end(), "Wait for other players."), 1);
    EXPECT_EQ(manager->state, GST_MATCH_OVER);
    manager->setOppRetry(true);
    EXPECT_EQ(manager->state, GST_START_SHOWN);
    // The local player lost: the opponent breaks the rematch.
    EXPECT_EQ(manager->firstTurn, 1);
}

// The pause comes in the middle of a rolling shot. Five seconds of updates must leave the cue ball
// where it was, and after resuming it has to roll on.
TEST_F(TurnTest, PauseFreezesTableAndTimers)
{
    prepare(0);
    manager->setPower(60);
    ASSERT_EQ(manager->state, GST_SHOT);
    manager->update(0.1f);
    const b2Vec2 moving = ballPx(0);
    manager->setPause();
    manager->setPause(); // a second pause keeps the state to resume
    EXPECT_EQ(manager->state, GST_PAUSED);
    for (int i = 0; i < 5; ++i)
        manager->update(1.0f);
    EXPECT_NEAR(ballPx(0).x, moving.x, 1e-4f);
    EXPECT_NEAR(ballPx(0).y, moving.y, 1e-4f);
    manager->setResume();
    // If the second setPause had stored the state again, resuming would lead back to GST_PAUSED.
    EXPECT_EQ(manager->state, GST_SHOT);
    manager->update(0.1f);
    EXPECT_GT(b2Distance(ballPx(0), moving), 1.0f);
}

// All conditions for a rematch are met before the pause, so only the pause holds it back. One tick
// after resuming starts the game.
TEST_F(TurnTest, PauseStopsTheWatches)
{
    make(MODE_ONLINE, 0);
    manager->setOppRetry(true);
    manager->myRetry = true;
    manager->gameOver = true;
    manager->setPause();
    engine::Director::getInstance()->getScheduler()->update(1.0f);
    EXPECT_EQ(manager->state, GST_PAUSED);
    manager->setResume();
    engine::Director::getInstance()->getScheduler()->update(0.2f);
    EXPECT_EQ(manager->state, GST_START_SHOWN);
}

TEST_F(TurnTest, CapturedBallsMoveBetweenLayers)
{
    prepare(0);
    MatchBall* three = manager->getBall(3);
    placeBall(3, 300.0f, 300.0f);
    manager->setTablePicture(host.tablePicture);
    // The first argument is the pocket and the second the ball. The ball's node moves into the
    // table picture, its shadow is detached and the turn's count goes up by one.
    manager->Hole_TurnEvent(2, 3);
    EXPECT_EQ(three->getBallNode()->getParent(), host.tablePicture);
    EXPECT_EQ(three->getShadow()->getParent(), nullptr);
    EXPECT_EQ(manager->pocketedThisTurn, 1);
    EXPECT_TRUE(contains(host.sounds, "HOLE_IN"));
    // With false the ball stays in the table picture; with true, as below, the ball and its shadow
    // return to their layers.
    manager->Hole_Event(2, 3, false);
    EXPECT_EQ(three->getBallNode()->getParent(), host.tablePicture);
    manager->Hole_Event(2, 3, true);
    EXPECT_EQ(three->getBallNode()->getParent(), host.ballLayer);
    EXPECT_EQ(three->getShadow()->getParent(), host.shadowLayer);
    // Unknown ball numbers are ignored.
    manager->Hole_TurnEvent(2, 42);
    EXPECT_EQ(manager->pocketedThisTurn, 1);
}

// A group assignment and a kept turn share one toast with two lines, the group first. Without a
// new assignment only the second line appears, and a lost turn names the next player instead.
TEST_F(TurnTest, AShooterWhoStaysOnIsToldSoAndOfTheGroupJustSet)
{
    struct Case
    {
        const char* name;
        int shooter;
        bool groupsSet; // before the shot: player 0 solids, player 1 stripes
        int firstHit;
        std::vector<Capture> captures;
        std::string toast; // the last toast
    };
    const Case cases[] = {
        {"player 0 pots a solid on the open table", 0, false, 3, {{3, 4}}, "<player1>: <solids>\n<player1> again\n"},
        {"player 1 pots a stripe on the open table",
         1,
         false,
         10,
         {{12, 4}},
         "<player2>: <stripes>\n<player2> again\n"},
        {"groups set: only the turn kept", 0, true, 2, {{3, 4}}, "<player1> again\n"},
        {"nothing potted: the turn passes", 0, false, 2, {}, "<player2><turn>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.shooter);
        // The templates are set by the test so that the expected text is known: "{player}:
        // {group}" becomes "<player1>: <solids>" for player 0.
        host.texts = {{"groupassigned", "{player}: {group}"}, {"turnkept", "{player} again"}};
        if (c.groupsSet) {
            for (int p = 0; p < 2; ++p) {
                table()->ruleStates[p].groupAssigned = true;
                table()->ruleStates[p].targetKind = p == 0 ? KIND_SOLID : KIND_STRIPE;
            }
        }
        finishShot(c.firstHit, c.captures);
        // Only the last toast is compared. An empty list counts as an empty string, so a missing
        // toast fails the check instead of reading past the list.
        EXPECT_EQ(host.toasts.empty() ? "" : host.toasts.back(), c.toast);
        host.texts.clear();
        restart();
    }
}

// The first argument is the shooter's group and the second the opponent's, while the host expects
// player 0 first. With turn 1 the pair is therefore swapped from {1, 0} to {0, 1}. A quest has no
// opponent, which gives -1.
TEST_F(TurnTest, GroupsAreShownFromPlayerZerosSide)
{
    struct Case
    {
        int mode;
        int turn;
        std::pair<int, int> shown;
    };
    const Case cases[] = {
        {MODE_QUEST, 0, {1, -1}},
        {MODE_TWO_PLAYER, 0, {1, 0}},
        {MODE_TWO_PLAYER, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        make(c.mode, 0);
        manager->setTurnIndex(c.turn);
        manager->OnTargetBallDetermined(KIND_STRIPE, KIND_SOLID);
        EXPECT_EQ(host.groups.back(), c.shown) << c.mode << " " << c.turn;
        restart();
    }
}

// The counts are saved when the local player's turn ends. After the remote player's turn the list
// must still hold one entry.
TEST_F(TurnTest, OnlinePocketCountsAfterTheLocalTurn)
{
    make(MODE_ONLINE, 0);
    manager->pocketedThisTurn = 2;
    manager->spinUsed = true;
    manager->angleModeUsed = true;
    manager->Hole_EventEnd();
    ASSERT_EQ(host.savedCounts.size(), 1u);
    EXPECT_EQ(host.savedCounts[0].pocketed, 2);
    EXPECT_TRUE(host.savedCounts[0].spin);
    EXPECT_TRUE(host.savedCounts[0].angle);
    manager->setTurnIndex(1);
    manager->Hole_EventEnd();
    EXPECT_EQ(host.savedCounts.size(), 1u);
}

// A quest has one player, so the turn stays at 0 and no toast is shown.
TEST_F(TurnTest, QuestShotsPlayOnWithoutTimersUntilTheStageEnds)
{
    struct Case
    {
        const char* name;
        std::vector<Capture> captures;
        int state;
    };
    const Case cases[] = {
        {"nothing potted: play on", {}, GST_AIM},
        {"a ball potted: play on", {{3, 2}}, GST_AIM},
        {"the cue ball potted: stage failed", {{0, 2}}, GST_QUEST_OVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(MODE_QUEST, 0);
        host.finishBanner();
        clearTable(200.0f, 150.0f);
        placeBall(2, 100.0f, 500.0f);
        placeBall(3, 300.0f, 500.0f);
        table()->setQuestRuleKind(0);
        host.toasts.clear();
        // The first hit is 0 in all rows. That would be a foul between two players, but here only
        // potting the cue ball ends the stage.
        finishShot(0, c.captures);
        EXPECT_EQ(manager->state, c.state);
        EXPECT_EQ(manager->turnIndex, 0);
        EXPECT_TRUE(host.toasts.empty());
        if (c.state == GST_QUEST_OVER) {
            EXPECT_EQ(host.checkedStates.back(), GST_QUEST_OVER);
        } else {
            // No turn timer in a quest.
            for (int i = 0; i < 100; ++i)
                manager->update(1.0f);
            EXPECT_EQ(manager->state, GST_AIM);
            EXPECT_TRUE(manager->getMyPlayer()->cue->cueVisible);
        }
        restart();
    }
}

// The counterpart of the remote case: when the local clock runs out, the peer has to be told, or
// its table would stay in the old step.
TEST_F(TurnTest, OnlineLocalTimeOutsAreReportedToThePeer)
{
    struct Case
    {
        int state;
        const char* message;
    };
    for (const Case& c : {Case{GST_AIM, "TimeOver"}, Case{GST_CHOOSE_POCKET, "TargetHole 0"}}) {
        SCOPED_TRACE(c.message);
        make(MODE_ONLINE, 0);
        host.finishBanner();
        MatchTestAccess::enterState(*manager, c.state);
        manager->resetGameTime(10.0f);
        recording()->sent.clear();
        // Eleven updates of one second go past the limit of 10. An expired pocket choice is sent
        // as pocket 0.
        for (int i = 0; i < 11; ++i)
            manager->update(1.0f);
        EXPECT_TRUE(contains(recording()->sent, c.message));
        restart();
    }
}

// The peer needs the final place of the cue ball before the shot, so confirming sends exactly one
// message.
TEST_F(TurnTest, OnlinePlacedCueBallIsSentBeforeAiming)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    clearTable(200.0f, 150.0f);
    placeBall(2, 100.0f, 500.0f);
    MatchTestAccess::enterState(*manager, GST_MOVE_BALL);
    manager->stateAfterBallInHand = GST_AIM;
    manager->MouseDown(b2Vec2(200.0f, 150.0f));
    manager->MouseMove(b2Vec2(230.0f, 170.0f));
    recording()->sent.clear();
    manager->confirmBallInHand();
    ASSERT_EQ(recording()->sent.size(), 1u);
    // The message holds the ball number and then its place: the drag moved the ball from (200,
    // 150) by 30 and 20 px.
    EXPECT_EQ(recording()->sent[0], "BallPos 0 230 170");
    EXPECT_EQ(manager->state, GST_AIM);
}

TEST_F(TurnTest, BlocksAreAddedWhereFreeAndRemovedWithANewRack)
{
    make(MODE_QUEST, 0);
    clearTable(200.0f, 150.0f);
    placeBall(3, 300.0f, 500.0f);
    EXPECT_TRUE(manager->addPenaltyBoxBody(2, 150.0f, 400.0f, 74.25f, 74.25f));
    EXPECT_TRUE(manager->addPenaltyCircleBody(1, 280.0f, 300.0f, 37.125f));
    // On a ball, or sticking out of the table: refused and not announced.
    EXPECT_FALSE(manager->addPenaltyBoxBody(2, 300.0f, 500.0f, 74.25f, 74.25f));
    // With its centre at x = 20 and a radius of 37.125 the circle would reach to x = -17.125,
    // outside the table.
    EXPECT_FALSE(manager->addPenaltyCircleBody(1, 20.0f, 300.0f, 37.125f));
    ASSERT_EQ(host.blocksAdded.size(), 2u);
    EXPECT_EQ(table()->penaltyBodies.size(), 2u);
    manager->resetGame();
    EXPECT_TRUE(table()->penaltyBodies.empty());
    // The host is told of each removed block, in the order in which the blocks were added.
    EXPECT_EQ(host.blocksRemoved, host.blocksAdded);
}
