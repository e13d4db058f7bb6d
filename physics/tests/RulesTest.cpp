// Turn evaluation of 8-ball, 9-ball and the quest missions, and the target
// helpers. The table state a shot would leave is set directly, so each case
// shows one rule row without running the physics.

#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
// One captured ball and the pocket that took it. The order of Pots in a list is the order of
// capture, which several rules depend on.
struct Pot
{
    int ball;
    int pocket;
};

// Stores what the engine announces so a test can check it after the evaluation. The vectors hold
// the arguments, while the order string shows how calls of different types were interleaved.
struct RecordingListener : GameEngineListener
{
    std::vector<std::pair<TargetBallKind, TargetBallKind>> groups;
    struct Hole
    {
        int pocket;
        int ball;
        bool respotted;
    };
    std::vector<Hole> holes;
    int holeEnds = 0;
    std::string order; // G groups, H hole, E end of holes

    void OnTargetBallDetermined(TargetBallKind current, TargetBallKind other) override
    {
        groups.emplace_back(current, other);
        order += 'G';
    }
    // The flag tells whether the ball was put back on the table or stays out of play.
    void Hole_Event(int pocket, int ball, bool respotted) override
    {
        holes.push_back({pocket, ball, respotted});
        order += 'H';
    }
    void Hole_EventEnd() override
    {
        ++holeEnds;
        order += 'E';
    }
};

// Builds the trace text of a row: the 8 in pocket 1 and the cue ball in pocket 3 give "{ 8@1 0@3
// }".
std::string describe(const std::vector<Pot>& pots)
{
    std::string text = "{";
    for (const Pot& pot : pots)
        text += " " + std::to_string(pot.ball) + "@" + std::to_string(pot.pocket);
    return text + " }";
}

// Puts the engine into the state a finished shot would leave, then lets a test call the evaluation
// directly. A test calls make first, because the other helpers write into the engine it creates.
class RulesTest : public ::testing::Test
{
protected:
    // Kind 0 is 8-ball and kind 1 is 9-ball; mode 0 selects quest play. The engine is replaced but
    // the listener is not, so a loop that checks events must reset the listener itself. In 9-ball
    // the balls 10 to 15 are taken off because they are not part of the game.
    void make(unsigned int kind, int mode = 1)
    {
        engine = std::make_unique<GameEngine>(kind, &listener);
        engine->setGameMode(mode);
        if (kind == 1)
            for (int ball = 10; ball <= 15; ++ball)
                takeOff(ball);
    }

    // Returns a reference into the engine, so assigning through it changes the state the rules
    // will read.
    BallData& data(int ball)
    {
        BallData* found = engine->getBallData(ball);
        EXPECT_NE(found, nullptr) << "ball " << ball;
        return *found;
    }

    // The ball left play before this turn (earlier shot or not in the game).
    void takeOff(int ball) { data(ball).onTable = false; }

    // The ball dropped into `pocket` during this turn, as the capture leaves it.
    void pot(int ball, int pocket, int player)
    {
        data(ball).onTable = false;
        data(ball).pocket = pocket;
        // The evaluation walks this list front to back, so the order of pot calls is the order in
        // which the balls fell.
        engine->turnPocketed[player].push_back(engine->getBallBody(ball));
    }

    void pots(const std::vector<Pot>& list, int player)
    {
        for (const Pot& p : list)
            pot(p.ball, p.pocket, player);
    }

    // The ball was captured in an earlier turn and already processed. Unlike takeOff, this also
    // enters it in the player's rail, which is what the quest rules consult for the next number in
    // order.
    void onRail(int ball, int player)
    {
        takeOff(ball);
        engine->railBalls[player].push_back(engine->getBallBody(ball));
    }

    // Every evaluation ends by processing the captured balls.
    void expectProcessed(int player)
    {
        // The captured list must be drained and the end of the holes announced exactly once, even
        // for a turn in which nothing fell.
        EXPECT_TRUE(engine->turnPocketed[player].empty());
        EXPECT_EQ(listener.holeEnds, 1);
    }

    // Used for the 9 as well as the cue ball, because a 9 put back goes to the same spot at (240,
    // 220).
    void expectAtCueSpot(int ball)
    {
        EXPECT_TRUE(data(ball).onTable);
        EXPECT_NEAR(engine->getBallPosPx(ball).x, 240.0f, 1e-3f);
        EXPECT_NEAR(engine->getBallPosPx(ball).y, 220.0f, 1e-3f);
    }

    // Declared before the engine so that it is destroyed after it: the engine holds a pointer to
    // the listener and may use it until its own destruction ends.
    RecordingListener listener;
    std::unique_ptr<GameEngine> engine;
};

// --- 8-ball break -----------------------------------------------------------

struct BreakCase8
{
    int firstHit;
    std::vector<Pot> pocketed;
    int expected;
    bool breakAgain;
    ShotReason why; // what the messages say
};

TEST_F(RulesTest, EightBallBreakFollowsTheBreakTable)
{
    // The rows also fix the order of the checks. Touching nothing is judged before the 8, so that
    // row gives -1 although the 8 fell. With a hit, a potted 8 gives -3 whether the cue ball fell
    // before it, after it or not at all. After that a potted cue ball gives -1, a potted object
    // ball 1 and an empty turn 0.
    const BreakCase8 cases[] = {
        {0, {}, -1, false, REASON_NO_HIT},
        {0, {{8, 1}}, -1, false, REASON_NO_HIT}, // nothing hit beats the 8
        {1, {{8, 1}}, -3, true, REASON_NONE},
        {1, {{8, 1}, {0, 3}}, -3, true, REASON_NONE}, // the 8 and the cue ball: still a re-rack
        {1, {{0, 3}, {8, 1}}, -3, true, REASON_NONE},
        {1, {{5, 2}, {0, 3}}, -1, false, REASON_CUE_POTTED},
        {1, {{0, 3}}, -1, false, REASON_CUE_POTTED},
        {1, {{3, 0}, {12, 5}}, 1, false, REASON_NONE},
        {1, {}, 0, false, REASON_NONE},
    };
    // Each row runs for both players, so a rule that reads the wrong player's record or captured
    // list fails for one of them.
    for (int player : {0, 1})
        for (const BreakCase8& c : cases) {
            SCOPED_TRACE("player " + std::to_string(player) + " firstHit " + std::to_string(c.firstHit) + " pocketed " +
                         describe(c.pocketed));
            // Without this reset the count of hole ends would grow from row to row and
            // expectProcessed would fail on the second one.
            listener = RecordingListener();
            make(0);
            engine->currentPlayer = player;
            engine->breakShot = true;
            engine->ruleStates[player].firstHitBall = c.firstHit;
            pots(c.pocketed, player);

            EXPECT_EQ(engine->checkTurnResult(), c.expected);
            EXPECT_EQ(engine->lastReason, c.why);
            // The flag survives the evaluation when the balls are to be racked again, so the next
            // shot is judged as a break too; otherwise it is cleared.
            EXPECT_EQ(engine->breakShot, c.breakAgain);
            // Potting the 3 and the 12 on the break is legal, yet the table must stay open for
            // both players.
            for (const PlayerRuleState& rule : engine->ruleStates) {
                EXPECT_FALSE(rule.groupAssigned) << "groups are never assigned on the break";
                EXPECT_EQ(rule.targetKind, KIND_NONE);
            }
            EXPECT_TRUE(listener.groups.empty());
            expectProcessed(player);
        }
}

// --- 8-ball regular shot ----------------------------------------------------

struct ShotCase8
{
    const char* name;
    bool onFinalBall;
    TargetBallKind group; // KIND_NONE: open table
    int calledPocket;
    int firstHit;
    std::vector<Pot> pocketed;
    int expected;
    ShotReason why; // what the messages say
};

TEST_F(RulesTest, EightBallShotFollowsTheFoulTable)
{
    // The reason matters as much as the code, because several faults can coincide. Before the
    // final ball, a potted 8 outranks both a potted cue ball and a wrong first hit, so {0, 8}
    // gives 20 with REASON_EIGHT_EARLY. On the final ball a wrong first hit is judged first: it
    // gives 20 if the 8 fell and -1 if not. In both states touching nothing comes before
    // everything else and gives -1.
    const ShotCase8 cases[] = {
        {"nothing hit, even with the 8 down", true, KIND_SOLID, 2, 0, {{8, 2}}, -1, REASON_NO_HIT},
        {"nothing hit on an open table", false, KIND_NONE, -1, 0, {{3, 1}}, -1, REASON_NO_HIT},
        {"final ball, own ball hit first, 8 down", true, KIND_SOLID, 2, 3, {{8, 2}}, 20, REASON_WRONG_FIRST},
        {"final ball, own ball hit first", true, KIND_SOLID, 2, 3, {}, -1, REASON_WRONG_FIRST},
        {"final ball, opponent ball hit first", true, KIND_SOLID, 2, 12, {{12, 0}}, -1, REASON_WRONG_FIRST},
        {"final ball, 8 and cue ball down", true, KIND_SOLID, 2, 8, {{8, 2}, {0, 5}}, 20, REASON_EIGHT_WITH_CUE},
        {"final ball, 8 in the wrong pocket", true, KIND_STRIPE, 2, 8, {{8, 4}}, 20, REASON_EIGHT_WRONG_POCKET},
        {"final ball, 8 without a called pocket", true, KIND_SOLID, -1, 8, {{8, 0}}, 20, REASON_EIGHT_WRONG_POCKET},
        {"final ball, 8 in the called pocket", true, KIND_SOLID, 2, 8, {{8, 2}}, 10, REASON_NONE},
        {"final ball, 8 in called pocket 0", true, KIND_STRIPE, 0, 8, {{8, 0}}, 10, REASON_NONE},
        {"final ball, 8 down with an opponent ball", true, KIND_SOLID, 3, 8, {{12, 1}, {8, 3}}, 10, REASON_NONE},
        {"final ball, cue ball down", true, KIND_SOLID, 2, 8, {{0, 1}}, -1, REASON_CUE_POTTED},
        {"final ball, nothing down", true, KIND_SOLID, 2, 8, {}, 0, REASON_NONE},
        {"8 down with an own ball", false, KIND_SOLID, -1, 3, {{3, 0}, {8, 1}}, 20, REASON_EIGHT_EARLY},
        {"8 down on an open table", false, KIND_NONE, -1, 12, {{8, 5}}, 20, REASON_EIGHT_EARLY},
        {"8 down after the cue ball", false, KIND_STRIPE, -1, 12, {{0, 1}, {8, 5}}, 20, REASON_EIGHT_EARLY},
        {"8 hit first on an open table", false, KIND_NONE, -1, 8, {{3, 0}}, -1, REASON_WRONG_FIRST},
        {"8 hit first and potted", false, KIND_SOLID, -1, 8, {{8, 1}}, 20, REASON_EIGHT_EARLY},
        {"8 hit first with groups", false, KIND_STRIPE, -1, 8, {}, -1, REASON_WRONG_FIRST},
        {"opponent ball hit first", false, KIND_SOLID, -1, 12, {{3, 0}}, -1, REASON_WRONG_FIRST},
        {"opponent ball hit first, stripes", false, KIND_STRIPE, -1, 7, {}, -1, REASON_WRONG_FIRST},
        {"own ball hit first, cue ball down", false, KIND_SOLID, -1, 3, {{3, 0}, {0, 2}}, -1, REASON_CUE_POTTED},
        {"open table, cue ball down", false, KIND_NONE, -1, 12, {{0, 2}}, -1, REASON_CUE_POTTED},
        {"open table, nothing down", false, KIND_NONE, -1, 12, {}, 0, REASON_NONE},
        {"own ball hit first, nothing down", false, KIND_SOLID, -1, 3, {}, 0, REASON_NONE},
        {"own ball down", false, KIND_SOLID, -1, 3, {{3, 0}}, 1, REASON_NONE},
        {"only an opponent ball down", false, KIND_SOLID, -1, 3, {{12, 0}}, 0, REASON_NONE},
        {"opponent ball then own ball down", false, KIND_STRIPE, -1, 9, {{3, 0}, {14, 4}}, 1, REASON_NONE},
    };
    for (int player : {0, 1})
        for (const ShotCase8& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", player " + std::to_string(player));
            listener = RecordingListener();
            make(0);
            engine->currentPlayer = player;
            // These references point into the current engine and are dead after the next make, so
            // they are taken anew for each row.
            PlayerRuleState& rule = engine->ruleStates[player];
            PlayerRuleState& other = engine->ruleStates[1 - player];
            // Groups come as a pair: both players are marked together and receive opposite kinds.
            // Leaving both unmarked is what makes an open table.
            if (c.group != KIND_NONE) {
                rule.groupAssigned = other.groupAssigned = true;
                rule.targetKind = c.group;
                other.targetKind = c.group == KIND_SOLID ? KIND_STRIPE : KIND_SOLID;
            }
            rule.onFinalBall = c.onFinalBall;
            // Makes the table agree with the flag: a player on the final ball has his whole group
            // on the rail, for solids the balls 1 to 7.
            if (c.onFinalBall)
                for (int ball = 1; ball <= 15; ++ball)
                    if (ball != 8 && engine->getKind8Ball(ball) == c.group)
                        onRail(ball, player);
            rule.calledPocket = c.calledPocket;
            rule.firstHitBall = c.firstHit;
            pots(c.pocketed, player);

            EXPECT_EQ(engine->checkTurnResult(), c.expected);
            EXPECT_EQ(engine->lastReason, c.why);
            EXPECT_FALSE(engine->breakShot);
            // The open-table rows contain no legal pot of an object ball, so the kind must be
            // unchanged there as well.
            EXPECT_EQ(rule.targetKind, c.group) << "groups are only fixed on an open table";
            EXPECT_TRUE(listener.groups.empty());
            expectProcessed(player);
        }
}

// One open-table shot with a legal pot and the kinds both players must hold afterwards.
struct GroupCase
{
    int firstHit;
    std::vector<Pot> pocketed;
    TargetBallKind shooter;
    TargetBallKind opponent;
};

TEST_F(RulesTest, FirstLegalPotOnAnOpenTableFixesTheGroups)
{
    // The first two rows pot the same balls after different first hits and expect the same result,
    // which separates the two possible rules: the 12 fell first, so the shooter gets stripes even
    // when the 3 was hit first.
    const GroupCase cases[] = {
        {12, {{12, 0}, {3, 1}}, KIND_STRIPE, KIND_SOLID}, // kind of the first captured ball
        {3, {{12, 0}, {3, 1}}, KIND_STRIPE, KIND_SOLID},  // not of the ball hit first
        {12, {{7, 4}}, KIND_SOLID, KIND_STRIPE},
        {1, {{15, 2}}, KIND_STRIPE, KIND_SOLID},
    };
    for (int player : {0, 1})
        for (const GroupCase& c : cases) {
            SCOPED_TRACE("player " + std::to_string(player) + " pocketed " + describe(c.pocketed));
            listener = RecordingListener();
            make(0);
            engine->currentPlayer = player;
            engine->ruleStates[player].firstHitBall = c.firstHit;
            pots(c.pocketed, player);

            EXPECT_EQ(engine->checkTurnResult(), 1);
            const PlayerRuleState& rule = engine->ruleStates[player];
            const PlayerRuleState& other = engine->ruleStates[1 - player];
            EXPECT_TRUE(rule.groupAssigned);
            EXPECT_TRUE(other.groupAssigned);
            EXPECT_EQ(rule.targetKind, c.shooter);
            EXPECT_EQ(other.targetKind, c.opponent);
            ASSERT_EQ(listener.groups.size(), 1u);
            EXPECT_EQ(listener.groups[0].first, c.shooter);
            EXPECT_EQ(listener.groups[0].second, c.opponent);
            // Two captured balls must give "GHHE". A listener that handles a hole can then already
            // know which group the ball belongs to.
            EXPECT_EQ(listener.order, "G" + std::string(c.pocketed.size(), 'H') + "E")
                << "the groups are announced before the captured balls are processed";
            EXPECT_FALSE(rule.onFinalBall);
            EXPECT_FALSE(other.onFinalBall);
            expectProcessed(player);
            // Each captured ball goes to the shooter's rail, including one of the opponent's kind:
            // {12, 3} leaves two balls there.
            EXPECT_EQ(engine->railBalls[player].size(), c.pocketed.size());
        }
}

TEST_F(RulesTest, GroupsStayFixedOnLaterShots)
{
    make(0);
    engine->ruleStates[0].firstHitBall = 12;
    pot(12, 0, 0);
    // Stops the test on failure, since the second half means nothing unless player 0 already owns
    // the stripes.
    ASSERT_EQ(engine->checkTurnResult(), 1);

    // The opponent pots a stripe after hitting a solid: legal hit, not his ball.
    engine->currentPlayer = 1;
    engine->ruleStates[1].firstHitBall = 3;
    // Ball 13 is a stripe and player 1 has solids, so the turn ends with 0. On an open table the
    // same pot would have fixed the groups.
    pot(13, 1, 1);
    EXPECT_EQ(engine->checkTurnResult(), 0);
    EXPECT_EQ(engine->ruleStates[0].targetKind, KIND_STRIPE);
    EXPECT_EQ(engine->ruleStates[1].targetKind, KIND_SOLID);
    // Still one announcement after two evaluations, so nothing was assigned a second time.
    EXPECT_EQ(listener.groups.size(), 1u);
}

// One 8-ball shot late in the game, with the final-ball flag expected for each player afterwards.
struct FinalBallCase
{
    const char* name;
    int firstHit;
    std::vector<Pot> pocketed;
    std::vector<int> alreadyGone; // besides the pocketed balls
    int expected;
    bool shooterFinal;
    bool opponentFinal;
};

TEST_F(RulesTest, ClearingAGroupPutsItsPlayerOnTheEight)
{
    // The shooter plays solids.
    const std::vector<int> solidsButSeven = {1, 2, 3, 4, 5, 6};
    const std::vector<int> stripesButNine = {10, 11, 12, 13, 14, 15};
    // The flags follow the table and not the verdict. Potting the 7 after balls 1 to 6 puts the
    // shooter on the 8 even when the shot is a foul and returns -1. Clearing the opponent's last
    // stripe gives the shooter 0 but moves the opponent on to the 8.
    const FinalBallCase cases[] = {
        {"last own ball potted", 7, {{7, 0}}, solidsButSeven, 1, true, false},
        {"last opponent ball potted", 7, {{9, 0}}, stripesButNine, 0, false, true},
        {"last own ball potted on a foul", 12, {{7, 0}}, solidsButSeven, -1, true, false},
        {"last own ball and the cue ball", 7, {{7, 0}, {0, 2}}, solidsButSeven, -1, true, false},
        {"own balls still on the table", 7, {{6, 0}}, {}, 1, false, false},
        {"nothing potted keeps the flags", 7, {}, solidsButSeven, 0, false, false},
    };
    for (const FinalBallCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener = RecordingListener();
        make(0);
        for (PlayerRuleState& rule : engine->ruleStates)
            rule.groupAssigned = true;
        engine->ruleStates[0].targetKind = KIND_SOLID;
        engine->ruleStates[1].targetKind = KIND_STRIPE;
        // Balls below 8 go to the shooter's rail and those above to the opponent's, matching the
        // solids and stripes given out above.
        for (int ball : c.alreadyGone)
            onRail(ball, ball < 8 ? 0 : 1);
        engine->ruleStates[0].firstHitBall = c.firstHit;
        pots(c.pocketed, 0);

        EXPECT_EQ(engine->checkTurnResult(), c.expected);
        EXPECT_EQ(engine->ruleStates[0].onFinalBall, c.shooterFinal);
        EXPECT_EQ(engine->ruleStates[1].onFinalBall, c.opponentFinal);
    }
}

// --- Dispatch -----------------------------------------------------------------

TEST_F(RulesTest, UnknownGameKindLeavesTheCapturedBallsAlone)
{
    make(0);
    // Set after make, so the table itself is a normal 8-ball one and the kind is the sole thing
    // the evaluation cannot handle.
    engine->gameKind = 2;
    engine->ruleStates[0].firstHitBall = 3;
    engine->ruleStates[0].respotNine = true;
    pot(3, 1, 0);

    // -100 marks an evaluation that did not take place. The captured ball stays in the turn list
    // and no hole is announced, so nothing is lost.
    EXPECT_EQ(engine->checkTurnResult(), -100);
    EXPECT_EQ(engine->turnPocketed[0].size(), 1u);
    EXPECT_TRUE(engine->railBalls[0].empty());
    EXPECT_EQ(listener.holeEnds, 0);
    // The respot flag is cleared before the game kind is looked at, so this happens even on the
    // refused path.
    EXPECT_FALSE(engine->ruleStates[0].respotNine);
}

TEST_F(RulesTest, ImpossibleCurrentPlayerIsRefused)
{
    make(0);
    pot(3, 1, 0);
    // There are two rule records, so -1 and 2 would index outside them. The check has to come
    // before any access, in the evaluation and in both target helpers.
    for (int player : {-1, 2}) {
        engine->currentPlayer = player;
        EXPECT_EQ(engine->checkTurnResult(), -100);
        EXPECT_EQ(engine->getTargetBall(), 0);
        EXPECT_FALSE(engine->isTargetBall_8Ball(3));
    }
    // Two refused evaluations later, the ball captured by player 0 is still waiting.
    EXPECT_EQ(engine->turnPocketed[0].size(), 1u);
    EXPECT_EQ(listener.holeEnds, 0);
}

TEST_F(RulesTest, EvaluationClearsTheNineRespotOfTheShooter)
{
    // Runs for both games, because the flag has to go even where no 9 can be put back by the
    // rules.
    for (unsigned int kind : {0u, 1u}) {
        make(kind);
        engine->currentPlayer = 1;
        engine->ruleStates[1].respotNine = true;
        engine->ruleStates[0].respotNine = true;
        // A legal first hit on the lowest ball keeps the 9-ball run free of a foul that could
        // affect the flag.
        engine->ruleStates[1].firstHitBall = 1;
        engine->nineTarget = 1;
        engine->checkTurnResult();
        EXPECT_FALSE(engine->ruleStates[1].respotNine);
        EXPECT_TRUE(engine->ruleStates[0].respotNine) << "only the shooter's record is cleared";
    }
}

// The cue ball is captured first here, so handling it separately or last would swap the two
// reported holes.
TEST_F(RulesTest, CueBallAndObjectBallAreProcessedInCaptureOrder)
{
    make(0);
    engine->ruleStates[0].firstHitBall = 3;
    pot(0, 4, 0);
    pot(3, 1, 0);
    // A foul does not hold up the rest: the cue ball returns to its spot, and the 3 still goes to
    // the shooter's rail.
    EXPECT_EQ(engine->checkTurnResult(), -1);
    ASSERT_EQ(listener.holes.size(), 2u);
    EXPECT_EQ(listener.holes[0].ball, 0);
    EXPECT_EQ(listener.holes[0].pocket, 4);
    EXPECT_TRUE(listener.holes[0].respotted);
    EXPECT_EQ(listener.holes[1].ball, 3);
    EXPECT_EQ(listener.holes[1].pocket, 1);
    EXPECT_FALSE(listener.holes[1].respotted);
    expectAtCueSpot(0);
    // The cue ball must not appear on the rail, so one entry remains from two captures.
    ASSERT_EQ(engine->railBalls[0].size(), 1u);
    EXPECT_EQ(engine->railBalls[0][0], engine->getBallBody(3));
}

// --- 9-ball -------------------------------------------------------------------

struct Case9
{
    const char* name;
    bool breakShot;
    bool onFinalBall;
    int lowest;
    int firstHit;
    std::vector<Pot> pocketed;
    int expected;
    bool breakAgain;
    bool nineBack;
    ShotReason why; // what the messages say
};

TEST_F(RulesTest, NineBallFollowsTheBreakAndFoulTables)
{
    // A 9 that falls is judged by what else happened. Together with the cue ball on the break it
    // gives -3 and a new break, even off a wrong first ball. After a wrong first hit, or with the
    // cue ball on a regular shot, it gives -2 and the 9 returns. After a legal hit it gives 10,
    // also as a combination. When nothing was touched the result is -1 and the 9 stays down.
    const Case9 cases[] = {
        // The break.
        {"break, nothing hit", true, false, 1, 0, {{9, 2}}, -1, false, false, REASON_NO_HIT},
        {"break, 9 and cue ball", true, false, 1, 1, {{9, 2}, {0, 3}}, -3, true, false, REASON_NONE},
        {"break off another ball, cue ball and 9", true, false, 1, 4, {{0, 3}, {9, 2}}, -3, true, false, REASON_NONE},
        {"break on the 1 drops the 9", true, false, 1, 1, {{9, 2}}, 10, false, false, REASON_NONE},
        {"break on the 1 drops a ball and the 9", true, false, 1, 1, {{5, 0}, {9, 2}}, 10, false, false, REASON_NONE},
        {"break off another ball drops the 9", true, false, 1, 3, {{9, 2}}, -2, false, true, REASON_WRONG_FIRST},
        {"break, cue ball down", true, false, 1, 1, {{0, 3}}, -1, false, false, REASON_CUE_POTTED},
        {"break off another ball", true, false, 1, 3, {}, -1, false, false, REASON_WRONG_FIRST},
        {"break off another ball drops one", true, false, 1, 3, {{4, 0}}, -1, false, false, REASON_WRONG_FIRST},
        {"break on the 1 drops one", true, false, 1, 1, {{4, 0}}, 1, false, false, REASON_NONE},
        {"break on the 1, nothing down", true, false, 1, 1, {}, 0, false, false, REASON_NONE},
        // Regular shots.
        {"nothing hit, 9 down", false, false, 3, 0, {{9, 2}}, -1, false, false, REASON_NO_HIT},
        {"final ball potted", false, true, 9, 9, {{9, 2}}, 10, false, false, REASON_NONE},
        {"final ball and cue ball", false, true, 9, 9, {{9, 2}, {0, 1}}, -2, false, true, REASON_CUE_POTTED},
        {"final ball, cue ball down", false, true, 9, 9, {{0, 1}}, -1, false, false, REASON_CUE_POTTED},
        {"final ball missed", false, true, 9, 9, {}, 0, false, false, REASON_NONE},
        {"lowest ball knocks in the 9", false, false, 3, 3, {{9, 2}}, 10, false, false, REASON_NONE},
        {"lowest ball, a ball and the 9", false, false, 3, 3, {{4, 0}, {9, 2}}, 10, false, false, REASON_NONE},
        {"wrong ball first, 9 down", false, false, 3, 5, {{9, 2}}, -2, false, true, REASON_WRONG_FIRST},
        {"lowest ball, 9 and cue ball", false, false, 3, 3, {{9, 2}, {0, 5}}, -2, false, true, REASON_CUE_POTTED},
        {"lowest ball, cue ball down", false, false, 3, 3, {{0, 5}}, -1, false, false, REASON_CUE_POTTED},
        {"lowest ball, a ball and the cue ball",
         false,
         false,
         3,
         3,
         {{4, 0}, {0, 5}},
         -1,
         false,
         false,
         REASON_CUE_POTTED},
        {"wrong ball first", false, false, 3, 5, {}, -1, false, false, REASON_WRONG_FIRST},
        {"wrong ball first drops one", false, false, 3, 5, {{4, 0}}, -1, false, false, REASON_WRONG_FIRST},
        {"lowest ball, nothing down", false, false, 3, 3, {}, 0, false, false, REASON_NONE},
        {"lowest ball drops one", false, false, 3, 3, {{4, 0}}, 1, false, false, REASON_NONE},
    };
    for (int player : {0, 1})
        for (const Case9& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", player " + std::to_string(player));
            listener = RecordingListener();
            make(1);
            // Takes the lower balls out of play so the table agrees with the target: for a lowest
            // ball of 3, balls 1 and 2 are gone. They lie on the other player's rail and so do not
            // mix with the shooter's captures.
            for (int ball = 1; ball < c.lowest; ++ball)
                onRail(ball, 1 - player);
            engine->currentPlayer = player;
            engine->breakShot = c.breakShot;
            engine->nineTarget = c.lowest;
            engine->ruleStates[player].onFinalBall = c.onFinalBall;
            engine->ruleStates[player].firstHitBall = c.firstHit;
            // The cue ball stopped off the spot (a potted one is re-spotted after
            // the 9 in these cases), so a 9 put back finds the spot free.
            engine->setBallPos(0, 300.0f, 120.0f);
            pots(c.pocketed, player);

            EXPECT_EQ(engine->checkTurnResult(), c.expected);
            EXPECT_EQ(engine->lastReason, c.why);
            EXPECT_EQ(engine->breakShot, c.breakAgain);
            expectProcessed(player);
            if (c.nineBack) {
                expectAtCueSpot(9);
                bool reported = false;
                // The cue ball may be reported in the same turn, so the entry of the 9 is looked
                // up by number. The pocket is 2 because each row that drops the 9 uses that
                // pocket.
                for (const RecordingListener::Hole& hole : listener.holes)
                    if (hole.ball == 9)
                        reported = hole.respotted && hole.pocket == 2;
                EXPECT_TRUE(reported);
            } else {
                // Covers the wins, the new break and the shot that touched nothing: in all of
                // these the 9 must remain off the table.
                for (const Pot& p : c.pocketed) {
                    if (p.ball == 9) {
                        EXPECT_FALSE(data(9).onTable) << "no respot without a foul on the 9";
                    }
                }
            }
        }
}

// One 9-ball shot near the end of the rack. A single flag is enough because both players chase the
// same last ball.
struct FinalCase9
{
    const char* name;
    std::vector<int> gone;
    int lowest;
    int firstHit;
    std::vector<Pot> pocketed;
    int expected;
    bool final;
};

TEST_F(RulesTest, OnlyTheNineLeftPutsBothPlayersOnIt)
{
    // The flags are worked out again when something was potted or a foul was made. Row four is a
    // clean miss with only the 9 left and keeps the old value of false; row five has the same
    // table but touches nothing, and the foul sets both flags.
    const FinalCase9 cases[] = {
        {"last ball before the 9 potted", {1, 2, 3, 4, 5, 6, 7}, 8, 8, {{8, 0}}, 1, true},
        {"last ball potted on a foul", {1, 2, 3, 4, 5, 6, 7}, 8, 8, {{8, 0}, {0, 1}}, -1, true},
        {"balls still before the 9", {1, 2, 3, 4, 5, 6}, 7, 7, {{7, 0}}, 1, false},
        {"nothing potted and nothing hit wrong", {1, 2, 3, 4, 5, 6, 7, 8}, 9, 9, {}, 0, false},
        {"a foul with nothing potted", {1, 2, 3, 4, 5, 6, 7, 8}, 9, 0, {}, -1, true},
    };
    for (const FinalCase9& c : cases) {
        SCOPED_TRACE(c.name);
        listener = RecordingListener();
        make(1);
        // The balls go to the opponent's rail to show that it does not matter who potted them.
        for (int ball : c.gone)
            onRail(ball, 1);
        engine->nineTarget = c.lowest;
        engine->ruleStates[0].firstHitBall = c.firstHit;
        pots(c.pocketed, 0);

        EXPECT_EQ(engine->checkTurnResult(), c.expected);
        EXPECT_EQ(engine->ruleStates[0].onFinalBall, c.final);
        // The opponent is put on the 9 too, although he did not shoot. That differs from 8-ball,
        // where each player has his own flag to earn.
        EXPECT_EQ(engine->ruleStates[1].onFinalBall, c.final);
    }
}

// --- Quest missions -----------------------------------------------------------

struct QuestCase
{
    const char* name;
    int ruleKind;
    std::vector<int> rail;        // already potted, in order
    std::vector<int> leftOnTable; // object balls still in play after the shot
    std::vector<Pot> pocketed;
    int expected;
    ShotReason why; // what the messages say
};

TEST_F(RulesTest, QuestMissionsJudgeEveryShot)
{
    const std::vector<int> many = {4, 5, 6, 7, 8};
    // Mission 0 needs the table empty of object balls, mission 1 the 8 alone, mission 2 the
    // numbers in rising order. For mission 2 the next number follows from the rail: after 1 and 2,
    // potting 3 then 4 goes on with 0, while 4 then 3 fails with 20 at the first ball. A potted
    // cue ball fails all three, even with the goal reached. A mission number without rules gives 0
    // for anything.
    const QuestCase cases[] = {
        {"clear: cue ball down", 0, {}, many, {{0, 1}}, 20, REASON_CUE_POTTED},
        {"clear: last ball and the cue ball", 0, {}, {}, {{3, 0}, {0, 1}}, 20, REASON_CUE_POTTED},
        {"clear: last ball potted", 0, {}, {}, {{3, 0}}, 10, REASON_NONE},
        {"clear: table cleared on an 8", 0, {}, {}, {{8, 0}}, 10, REASON_NONE},
        {"clear: balls left", 0, {}, many, {{3, 0}}, 0, REASON_NONE},
        {"clear: nothing potted", 0, {}, many, {}, 0, REASON_NONE},
        {"eight: cue ball down", 1, {}, many, {{0, 1}}, 20, REASON_CUE_POTTED},
        {"eight: 8 and the cue ball", 1, {}, {4}, {{8, 2}, {0, 1}}, 20, REASON_CUE_POTTED},
        {"eight: 8 alone", 1, {}, many, {{8, 2}}, 10, REASON_NONE},
        {"eight: 8 with another", 1, {}, {4}, {{8, 2}, {3, 0}}, 20, REASON_FORBIDDEN_BALL},
        {"eight: another then the 8", 1, {}, {4}, {{3, 0}, {8, 2}}, 20, REASON_FORBIDDEN_BALL},
        {"eight: another ball alone", 1, {}, many, {{3, 0}}, 20, REASON_FORBIDDEN_BALL},
        {"eight: nothing potted", 1, {}, many, {}, 0, REASON_NONE},
        {"order: 3 then 5 after 1 and 2", 2, {1, 2}, many, {{3, 0}, {5, 1}}, 20, REASON_FORBIDDEN_BALL},
        {"order: 4 first after 1 and 2", 2, {1, 2}, many, {{4, 0}}, 20, REASON_FORBIDDEN_BALL},
        {"order: 3 after 1 and 2", 2, {1, 2}, many, {{3, 0}}, 0, REASON_NONE},
        {"order: 3 was the last ball", 2, {1, 2}, {}, {{3, 0}}, 10, REASON_NONE},
        {"order: 3 and 4 in order", 2, {1, 2}, {5}, {{3, 0}, {4, 4}}, 0, REASON_NONE},
        {"order: 4 then 3", 2, {1, 2}, {5}, {{4, 4}, {3, 0}}, 20, REASON_FORBIDDEN_BALL},
        {"order: 1 on an empty rail", 2, {}, many, {{1, 0}}, 0, REASON_NONE},
        {"order: 2 on an empty rail", 2, {}, many, {{2, 0}}, 20, REASON_FORBIDDEN_BALL},
        {"order: 1, 2, 3 clears the table", 2, {}, {}, {{1, 0}, {2, 0}, {3, 1}}, 10, REASON_NONE},
        {"order: right ball and the cue ball", 2, {1, 2}, many, {{3, 0}, {0, 1}}, 20, REASON_CUE_POTTED},
        {"order: nothing potted", 2, {1, 2}, many, {}, 0, REASON_NONE},
        {"unknown mission: a ball", 7, {}, many, {{3, 0}}, 0, REASON_NONE},
        {"unknown mission: cue ball", 7, {}, many, {{0, 1}}, 0, REASON_NONE},
    };
    for (const QuestCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener = RecordingListener();
        make(0, 0);
        engine->setQuestRuleKind(c.ruleKind);
        // First hit and the break play no part in quest play.
        engine->breakShot = true;
        engine->ruleStates[0].firstHitBall = 0;
        // The order of these steps matters. All balls are removed, then the remaining ones are put
        // back, and the pots come last. The shared list contains 4, 5 and 8, which some rows pot,
        // so an earlier pot would be undone.
        for (int ball = 1; ball <= 15; ++ball)
            takeOff(ball);
        for (int ball : c.leftOnTable)
            data(ball).onTable = true;
        for (int ball : c.rail)
            onRail(ball, 0);
        pots(c.pocketed, 0);

        EXPECT_EQ(engine->checkTurnResult(), c.expected);
        EXPECT_EQ(engine->lastReason, c.why);
        for (const PlayerRuleState& rule : engine->ruleStates)
            EXPECT_FALSE(rule.groupAssigned);
        EXPECT_TRUE(listener.groups.empty());
        // The captured balls are processed for an unknown mission too, unlike an unknown game
        // kind.
        expectProcessed(0);
    }
}

// --- Target helpers -----------------------------------------------------------

TEST_F(RulesTest, KindsOfBallNumbers)
{
    make(0);
    // Solids are 1 to 7 and map to 0, stripes 9 to 15 map to 1. The cue ball, the 8 and numbers
    // off either end have no kind and give -1.
    const std::pair<int, int> kinds[] = {{-1, -1}, {0, -1}, {1, 0}, {7, 0}, {8, -1}, {9, 1}, {15, 1}, {16, -1}};
    for (const auto& [ball, kind] : kinds)
        EXPECT_EQ(engine->getKind8Ball(ball), kind) << "ball " << ball;

    EXPECT_EQ(engine->getKindBallReverse(KIND_SOLID), KIND_STRIPE);
    EXPECT_EQ(engine->getKindBallReverse(KIND_STRIPE), KIND_SOLID);
    EXPECT_EQ(engine->getKindBallReverse(KIND_NONE), KIND_NONE);
    // A value outside the known kinds falls back to KIND_NONE, so a bad kind cannot turn into a
    // real group.
    EXPECT_EQ(engine->getKindBallReverse(static_cast<TargetBallKind>(5)), KIND_NONE);

    struct Same
    {
        TargetBallKind kind;
        int ball;
        bool same;
    };
    // KIND_NONE matches no ball, not even the 8 or the cue ball, which have no kind themselves.
    // Comparing two "no kind" values and calling them equal would break the last two rows.
    const Same same[] = {{KIND_SOLID, 3, true},   {KIND_SOLID, 12, false}, {KIND_STRIPE, 12, true},
                         {KIND_STRIPE, 7, false}, {KIND_SOLID, 8, false},  {KIND_STRIPE, 0, false},
                         {KIND_NONE, 3, false},   {KIND_NONE, 8, false},   {KIND_NONE, 0, false}};
    for (const Same& s : same)
        EXPECT_EQ(engine->getSameKind8Ball(s.kind, s.ball), s.same) << s.kind << " / " << s.ball;
}

// Takes balls off step by step, so each check relies on the removals before it and the blocks
// cannot be reordered.
TEST_F(RulesTest, ClearedTableTests)
{
    make(0);
    EXPECT_FALSE(engine->getAllKillKind8Ball(KIND_SOLID));
    EXPECT_FALSE(engine->getAllKillKind8Ball(KIND_STRIPE));
    // No ball belongs to KIND_NONE, so there is nothing left to clear and the answer is true even
    // on a full table.
    EXPECT_TRUE(engine->getAllKillKind8Ball(KIND_NONE));
    EXPECT_FALSE(engine->getAllKill());
    EXPECT_FALSE(engine->getAllKillKind9Ball());

    for (int ball = 1; ball <= 7; ++ball)
        takeOff(ball);
    EXPECT_TRUE(engine->getAllKillKind8Ball(KIND_SOLID)) << "the 8 and the cue ball do not count";
    EXPECT_FALSE(engine->getAllKillKind8Ball(KIND_STRIPE));

    for (int ball = 10; ball <= 15; ++ball)
        takeOff(ball);
    EXPECT_FALSE(engine->getAllKillKind9Ball()) << "the 8 is still on the table";
    // The 8 counts as an ordinary ball in 9-ball, so its removal is what tips the answer.
    takeOff(8);
    EXPECT_TRUE(engine->getAllKillKind9Ball()) << "only the cue ball and the 9 remain";
    // The same table is cleared for 9-ball but not in general, because the 9 still counts as an
    // object ball here.
    EXPECT_FALSE(engine->getAllKill());
    EXPECT_FALSE(engine->getAllBallDie());
    takeOff(9);
    EXPECT_TRUE(engine->getAllKill()) << "the cue ball does not count";
    EXPECT_TRUE(engine->getAllBallDie());
    // Removing the cue ball must change nothing, since it was not counted before either.
    takeOff(0);
    EXPECT_TRUE(engine->getAllKill());
}

// A ball and its position in metres, written straight to the body and so not converted from
// pixels.
struct Placed
{
    int ball;
    float x; // m
    float y; // m
};

// One aiming situation. Kind, mode and mission together select which rule picks the ball.
struct TargetCase
{
    const char* name;
    unsigned int gameKind;
    int mode;
    int questKind;
    TargetBallKind group;
    bool onFinalBall;
    std::vector<Placed> onTable; // every other object ball is out of play
    int expected;
};

TEST_F(RulesTest, TargetBallIsTheBallTheShooterShouldAimAt)
{
    // The cue ball stands at (1, 1) m.
    const std::vector<Placed> eightNearest = {{8, 1.0f, 1.2f}, {12, 1.0f, 1.4f}, {3, 1.0f, 1.6f}};
    // Balls 5 and 3 lie 0.5 m from the cue ball on opposite sides, and 0.5 is exact in floating
    // point, so the tie is real. The 5 is listed first to show that the order of placing does not
    // decide it.
    const std::vector<Placed> tie = {{5, 1.0f, 0.5f}, {3, 1.0f, 1.5f}, {9, 1.6f, 1.0f}};
    // With the cue ball at (1, 1), the first list has the 8 at 0.2 m, the 12 at 0.4 m and the 3 at
    // 0.6 m. An open table skips the 8 and answers 12, solids answer 3, and quest clear takes the
    // 8 itself. The final ball and the quest for the 8 answer 8 without measuring distance, the
    // latter even with no 8 on the table. Where nothing qualifies the answer is 0.
    const TargetCase cases[] = {
        {"open table skips the 8", 0, 1, 0, KIND_NONE, false, eightNearest, 12},
        {"open table with only the 8", 0, 1, 0, KIND_NONE, false, {{8, 1.0f, 1.2f}}, 0},
        {"solids: nearest solid", 0, 1, 0, KIND_SOLID, false, eightNearest, 3},
        {"stripes: nearest stripe", 0, 2, 0, KIND_STRIPE, false, eightNearest, 12},
        {"solids: equal distance goes to the lower number", 0, 1, 0, KIND_SOLID, false, tie, 3},
        {"solids cleared", 0, 1, 0, KIND_SOLID, false, {{12, 1.0f, 1.4f}}, 0},
        {"on the final ball", 0, 1, 0, KIND_SOLID, true, eightNearest, 8},
        {"quest clear: the 8 counts", 0, 0, 0, KIND_NONE, false, eightNearest, 8},
        {"quest clear: equal distance", 0, 0, 0, KIND_NONE, false, tie, 3},
        {"quest eight", 0, 0, 1, KIND_NONE, false, {{3, 1.0f, 1.2f}}, 8},
        {"quest order: lowest object ball", 0, 0, 2, KIND_NONE, false, {{6, 1.0f, 1.2f}, {4, 1.0f, 2.0f}}, 4},
        {"quest order: nothing left", 0, 0, 2, KIND_NONE, false, {}, 0},
        {"quest unknown mission", 0, 0, 5, KIND_NONE, false, eightNearest, 0},
        {"9-ball: lowest ball", 1, 1, 0, KIND_NONE, false, {{6, 1.0f, 1.2f}, {2, 1.0f, 2.0f}}, 2},
        {"9-ball: nothing left", 1, 1, 0, KIND_NONE, false, {}, 0},
        {"unknown game kind", 2, 1, 0, KIND_NONE, false, eightNearest, 0},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        make(0, c.mode);
        // The kind is switched after make, so every row starts from the same engine, including
        // those for 9-ball and the unknown kind.
        engine->gameKind = c.gameKind;
        engine->setQuestRuleKind(c.questKind);
        // Player 1 is used because player 0 is the likelier default: a helper that ignored the
        // current player would read an unprepared record.
        engine->currentPlayer = 1;
        PlayerRuleState& rule = engine->ruleStates[1];
        rule.groupAssigned = c.group != KIND_NONE;
        rule.targetKind = c.group;
        rule.onFinalBall = c.onFinalBall;
        for (int ball = 1; ball <= 15; ++ball)
            takeOff(ball);
        // The helper measures between body positions, so moving the bodies is enough and no
        // physics step is needed.
        engine->getBallBody(0)->SetTransform(b2Vec2(1.0f, 1.0f), 0.0f);
        for (const Placed& p : c.onTable) {
            data(p.ball).onTable = true;
            engine->getBallBody(p.ball)->SetTransform(b2Vec2(p.x, p.y), 0.0f);
        }
        EXPECT_EQ(engine->getTargetBall(), c.expected);
    }
}

TEST_F(RulesTest, NineBallTargetIsTheLowestBallAtTheStrike)
{
    make(1);
    // Stands for the lowest ball noted when the shot began. It differs from the table on purpose,
    // where the 1 is still in play.
    engine->nineTarget = 4;
    EXPECT_EQ(engine->getTargetBall_9Ball(), 4);
    takeOff(1);
    EXPECT_EQ(engine->getTargetBall_9Ball(), 4) << "kept from the strike, not recomputed";
    // This helper looks at the table as it is now: with the 1 gone the lowest ball is 2. A foul
    // check needs the stored value, because the right ball may have fallen during the shot.
    EXPECT_EQ(engine->getTargetBall(), 2);
}

// One ball seen from a player's situation, and whether it should be highlighted for him.
struct HighlightCase
{
    const char* name;
    TargetBallKind group;
    bool onFinalBall;
    int ball;
    bool onTable;
    bool expected;
};

TEST_F(RulesTest, HighlightedBallsAreTheOnesThePlayerMayPot)
{
    // An open table highlights nothing, although any solid or stripe may be potted there. Once on
    // the final ball the choice turns round: the 8 is highlighted and a ball of the old group is
    // not, even if it is still on the table.
    const HighlightCase cases[] = {
        {"open table", KIND_NONE, false, 3, true, false},
        {"open table, the 8", KIND_NONE, false, 8, true, false},
        {"own ball", KIND_SOLID, false, 3, true, true},
        {"own ball already potted", KIND_SOLID, false, 3, false, false},
        {"opponent ball", KIND_SOLID, false, 12, true, false},
        {"own stripe", KIND_STRIPE, false, 12, true, true},
        {"the 8 before the group is cleared", KIND_SOLID, false, 8, true, false},
        {"cue ball", KIND_SOLID, false, 0, true, false},
        {"final ball: the 8", KIND_SOLID, true, 8, true, true},
        {"final ball: an old own ball", KIND_SOLID, true, 3, true, false},
        {"final ball: cue ball", KIND_STRIPE, true, 0, true, false},
    };
    for (const HighlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        make(0);
        engine->currentPlayer = 1;
        PlayerRuleState& rule = engine->ruleStates[1];
        rule.groupAssigned = c.group != KIND_NONE;
        rule.targetKind = c.group;
        rule.onFinalBall = c.onFinalBall;
        // The tested ball alone is changed; the others stay as the rack left them.
        data(c.ball).onTable = c.onTable;
        EXPECT_EQ(engine->isTargetBall_8Ball(c.ball), c.expected);
    }
}

} // namespace

namespace {
// --- With the physics running ---------------------------------------------------

struct StraightShotCase
{
    const char* name;
    float vert; // tip offset along the shot, table px
    int expected;
    bool cueFollows;
};

// Runs a real shot through the physics and hands its outcome to the rules, which the other tests
// here fill in by hand. It shows that the capture code leaves the state that pot imitates.
TEST_F(RulesTest, StraightPotIntoTheMiddlePocket)
{
    // The 3 sits on the middle line, the cue ball behind it, aimed at the left middle pocket.
    const StraightShotCase cases[] = {
        {"stun shot pots the 3", 0.0f, 1, false},
        {"full follow takes the cue ball in after it", 14.0f, -1, true},
    };
    for (const StraightShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener = RecordingListener();
        make(0);
        // Clears the line and the table, so that nothing but the 3 can be hit first or potted.
        for (int ball = 1; ball <= 15; ++ball)
            if (ball != 3)
                engine->ballRemove(ball);
        // Both balls share y = 363.25 and stand 120 px apart, which makes the shot straight and
        // keeps the cue ball on the line after contact.
        engine->setBallPos(3, 120.0f, 363.25f);
        engine->setBallPos(0, 240.0f, 363.25f);
        // The negative x sends the cue ball towards the 3 and the left cushion; the last argument
        // is the tip offset, where 14 adds forward spin.
        engine->applyForce(0, -30.0f, 0.0f, 0.0f, c.vert);
        ASSERT_TRUE(engine->shotRunning);
        // The limit is 50 seconds of table time. It ends the loop if the balls never settle, and
        // the assertion after it then reports that.
        for (int frame = 0; frame < 3000 && engine->shotRunning; ++frame)
            engine->tick(1.0f / 60.0f);
        ASSERT_FALSE(engine->shotRunning);
        EXPECT_EQ(engine->ruleStates[0].firstHitBall, 3);

        // Ticking stops at the end of the shot without judging it, so the evaluation is still to
        // be called and is called once.
        EXPECT_EQ(engine->checkTurnResult(), c.expected);
        ASSERT_FALSE(listener.holes.empty());
        // The last hole tells the shots apart: with follow the cue ball drops after the 3, so the
        // entries are 3 and then 0. With the stun shot the 3 is both first and last.
        EXPECT_EQ(listener.holes.back().ball, c.cueFollows ? 0 : 3);
        EXPECT_EQ(listener.holes.front().pocket, 1);
        // Holds in both rows for different reasons: the cue ball either stayed on the cloth or was
        // put back after the foul.
        EXPECT_TRUE(data(0).onTable);
        ASSERT_EQ(engine->railBalls[0].size(), 1u);
        EXPECT_EQ(engine->railBalls[0][0], engine->getBallBody(3));
        // The 3 falls in both rows, but the foul in the second one leaves the table open.
        EXPECT_EQ(engine->ruleStates[0].groupAssigned, c.expected == 1);
    }
}
} // namespace
