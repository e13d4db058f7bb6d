/*
 * Runs the turn search on small hand-built tables and judges its plans by the table's rules. A
 * position is captured as a TableState and planned on; several tests then strike the plan on a
 * fresh copy and read that copy's verdict, so the plan's own score is not taken as proof. The
 * options come from one helper with a generous time budget, which one test sets to zero to force
 * the fallback. The last test leaves the search out and checks the state copying that the strikes
 * rest on.
 */
#include "search/TurnSearch.h"

#include "search/tests/SearchFixture.h"

#include "physics/TaskPool.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The near-miss sizes keep their defaults; only the counts and the time budget change.
TurnOptions small()
{
    TurnOptions o;
    o.potCandidates = 40;
    o.safeties = 8;
    o.placements = 2;
    o.robust = 2;
    o.seconds = 120.0; // never the limit here: the results must not depend on the machine
    return o;
}

bool holds(const std::vector<int>& v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}
} // namespace

TEST(TurnSearch, LegalTargetsFollowTheRules)
{
    // The lists are compared whole, so the targets must also come in ascending ball number. With
    // no group assigned the 3 and the 12 both count, and the 8 does not.
    TableState open = tableWith(0, {{0, 240, 220}, {3, 100, 500}, {8, 200, 500}, {12, 300, 500}});
    EXPECT_EQ(TurnSearch::legalTargets(open), (std::vector<int>{3, 12}));

    TableState stripes = open;
    stripes.rules[0].groupAssigned = true;
    stripes.rules[0].targetKind = KIND_STRIPE;
    EXPECT_EQ(TurnSearch::legalTargets(stripes), (std::vector<int>{12}));

    TableState black = open;
    black.rules[0].groupAssigned = true;
    // This flag is enough to narrow the targets to the 8; targetKind stays as the fresh table had
    // it.
    black.rules[0].onFinalBall = true;
    EXPECT_EQ(TurnSearch::legalTargets(black), (std::vector<int>{8}));

    // In this kind only the lowest ball in play may be aimed at: the 4, out of 4, 6 and 9.
    TableState nine = tableWith(1, {{0, 240, 220}, {4, 100, 500}, {6, 200, 500}, {9, 300, 500}});
    EXPECT_EQ(TurnSearch::legalTargets(nine), (std::vector<int>{4}));
}

TEST(TurnSearch, OnTheEightItCallsThePocketItPotsInto)
{
    // The 8 a little way from the top right pocket, the cue ball behind it.
    TableState t = tableWith(0, {{0, 250, 500}, {8, 320, 620}, {2, 100, 150}});
    // The rule state has to agree with the balls: with only the 2 and the 8 left, player 0
    // (stripes) has cleared its group and is on the 8, while the 2 belongs to player 1.
    t.rules[0].groupAssigned = true;
    t.rules[0].targetKind = KIND_STRIPE;
    t.rules[0].onFinalBall = true;
    t.rules[1].groupAssigned = true;
    t.rules[1].targetKind = KIND_SOLID;
    TaskPool pool(2);
    const TurnPlan plan = TurnSearch::plan(t, false, small(), &pool);
    EXPECT_EQ(plan.pocket, 2);
    EXPECT_TRUE(plan.potAttempt);
    EXPECT_EQ(plan.target, 8);
    // The planned pocket goes in as the called one. strikeOnCopy writes it into the shooter's rule
    // state before the strike, so the verdict covers the call as well as the pot.
    const Struck s = strikeOnCopy(t, plan.shot.dirX, plan.shot.dirY, plan.shot.power, plan.shot.spinX, plan.shot.spinY,
                                  nullptr, plan.pocket);
    EXPECT_EQ(s.result, 10);
}

TEST(TurnSearch, BallInHandPlacesTheCueBallWhereThePlaceIsAllowed)
{
    // From where the cue ball stands every pot is blocked; a cluster near the
    // cushions leaves few free places.
    TableState solids = tableWith(0, {{0, 240, 220}, {3, 300, 600}, {10, 270, 400}, {12, 287, 500}, {8, 100, 300}});
    // The line from the cue ball to the 3 passes about x = 268 at y = 400 and x = 284 at y = 500,
    // so the 10 and the 12 both stand in it. With the groups assigned, the 3 is the only legal
    // target.
    solids.rules[0].groupAssigned = solids.rules[1].groupAssigned = true;
    solids.rules[0].targetKind = KIND_SOLID;
    solids.rules[1].targetKind = KIND_STRIPE;
    // In the second table the 2 must be hit first, and the 9 stands exactly on the way: the line
    // from (300, 600) to (120, 150) passes (220, 400). The third leaves the groups open around a
    // cluster.
    const TableState tables[] = {
        solids,
        tableWith(1, {{0, 300, 600}, {2, 120, 150}, {9, 220, 400}, {5, 330, 650}}),
        tableWith(0, {{0, 240, 220}, {2, 340, 650}, {10, 320, 640}, {4, 300, 640}, {8, 70, 360}}),
    };
    TaskPool pool(2);
    int placed = 0;
    for (const TableState& t : tables) {
        const TurnPlan plan = TurnSearch::plan(t, true, small(), &pool);
        EXPECT_TRUE(holds(TurnSearch::legalTargets(t), plan.target));
        const float place[2] = {plan.cueX, plan.cueY};
        // The place is handed over only when the plan sets placed; otherwise the cue ball is
        // struck from where the table has it.
        const Struck s = strikeOnCopy(t, plan.shot.dirX, plan.shot.dirY, plan.shot.power, plan.shot.spinX,
                                      plan.shot.spinY, plan.placed ? place : nullptr, plan.pocket);
        EXPECT_GE(s.result, 0) << "the chosen shot fouls";
        if (!plan.placed)
            continue; // where the ball stands was as good
        ++placed;
        // The strike has already moved the balls on its own copy, so the place is tested on a new
        // one that still has the layout from before the shot.
        auto probe = t.build();
        EXPECT_FALSE(probe->givenPosCollide(0, plan.cueX, plan.cueY)) << plan.cueX << "," << plan.cueY;
    }
    // Keeps the loop from passing without testing a place: one of the three tables may leave the
    // cue ball where it is, but not more.
    EXPECT_GE(placed, 2);
}

TEST(TurnSearch, OutOfTimeItStillPlaysALegalShot)
{
    const TableState tables[] = {
        tableWith(0, {{0, 240, 220}, {3, 150, 450}, {8, 240, 500}, {12, 300, 450}}),
        tableWith(1, {{0, 240, 220}, {5, 240, 600}, {6, 100, 300}, {9, 300, 300}}),
    };
    for (const TableState& t : tables) {
        TurnOptions o = small();
        o.seconds = 0.0;
        const TurnPlan plan = TurnSearch::plan(t, false, o, nullptr);
        EXPECT_TRUE(plan.outOfTime);
        EXPECT_EQ(plan.scored, 0);
        EXPECT_GE(plan.shot.power, 1);
        const Struck s = strikeOnCopy(t, plan.shot.dirX, plan.shot.dirY, plan.shot.power, 0, 0);
        // Only the first contact is checked. The fallback shot must reach a legal ball first; what
        // the turn then results in is left open.
        EXPECT_TRUE(holds(TurnSearch::legalTargets(t), s.firstHit)) << "first hit " << s.firstHit;
    }
}

TEST(TurnSearch, TheSameTableGivesTheSamePlanOnAnyNumberOfThreads)
{
    const TableState t = tableWith(0, {{0, 240, 220}, {1, 150, 450}, {2, 300, 520}, {8, 240, 500}, {11, 120, 600}});
    TaskPool one(1), three(3);
    const TurnPlan a = TurnSearch::plan(t, false, small(), &one);
    const TurnPlan b = TurnSearch::plan(t, false, small(), &three);
    const TurnPlan c = TurnSearch::plan(t, false, small(), nullptr);
    // Compared for exact equality, scores included: the choice may not depend on which thread
    // finishes first, nor on there being a pool at all.
    for (const TurnPlan* p : {&b, &c}) {
        EXPECT_EQ(p->shot.dirX, a.shot.dirX);
        EXPECT_EQ(p->shot.dirY, a.shot.dirY);
        EXPECT_EQ(p->shot.power, a.shot.power);
        EXPECT_EQ(p->score, a.score);
        EXPECT_EQ(p->scored, a.scored);
    }
    EXPECT_FALSE(a.outOfTime);
}

TEST(TurnSearch, TheBreakIsHardAndLegal)
{
    // Built directly because tableWith clears breakShot and parks unlisted balls, while this test
    // needs the full rack with the break still to play.
    auto rack = std::make_unique<GameEngine>(0u, nullptr);
    rack->setBall(240.0f, 220.0f);
    const TableState t = TableState::of(*rack);
    ASSERT_TRUE(t.breakShot);
    TaskPool pool(2);
    const TurnPlan plan = TurnSearch::plan(t, false, small(), &pool);
    EXPECT_GE(plan.shot.power, 90);
    EXPECT_FALSE(plan.potAttempt);
    const Struck s = strikeOnCopy(t, plan.shot.dirX, plan.shot.dirY, plan.shot.power, plan.shot.spinX, plan.shot.spinY);
    EXPECT_GE(s.result, 0);
}

TEST(TableState, ACopyPlaysOnLikeTheTableItWasTakenFrom)
{
    // A table just struck and settled, its state copied: the same next shot
    // on both leaves the balls on the same bits.
    auto table = std::make_unique<GameEngine>(0u, nullptr);
    table->setBall(240.0f, 220.0f);
    table->applyForce(0, 0.0f, 100.0f, 0.0f, 0.0f);
    while (table->shotRunning)
        table->tick(GameEngine::STEP_LENGTH);
    table->checkTurnResult();
    // Sets each ball again at its own pixel position before the state is taken, so that any
    // rounding in this round trip is already in the original and cannot make it differ from the
    // copy.
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
        table->setBallPos(i, table->getBallPosPx(i).x, table->getBallPosPx(i).y);
    const TableState s = TableState::of(*table);
    auto copy = s.build();
    EXPECT_EQ(copy->breakShot, table->breakShot);
    EXPECT_EQ(copy->ruleStates[0].groupAssigned, table->ruleStates[0].groupAssigned);
    for (GameEngine* t : {table.get(), copy.get()}) {
        t->applyForce(0, 30.0f, 60.0f, 0.0f, 0.0f);
        while (t->shotRunning)
            t->tick(GameEngine::STEP_LENGTH);
    }
    // A ball counts only if both coordinates match without tolerance and it is on or off the table
    // in both; a single difference leaves the sum below BALL_COUNT.
    int same = 0;
    for (int i = 0; i < GameEngine::BALL_COUNT; ++i)
        same += table->getBallPosX(i) == copy->getBallPosX(i) && table->getBallPosY(i) == copy->getBallPosY(i) &&
                table->getBallData(i)->onTable == copy->getBallData(i)->onTable;
    EXPECT_EQ(same, GameEngine::BALL_COUNT);
}
