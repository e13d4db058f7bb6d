/*
 * Checks what the engine does when a ball touches a ball, a cushion or a pocket, and where
 * captured balls go afterwards. The contact tests strike or push a ball and step the world,
 * reading results from the engine's state, a recording listener or the sound hook. The Parking
 * tests skip the rolling: they call ballDie by hand and then procTurnHoleBall, which settles the
 * turn's captures in order. Unwanted balls are taken off the table first, so that a single contact
 * can be studied.
 */
#include "physics/tests/TableFixture.h"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The follow tests depend on this length: the expected speed change divides by the same 60.
constexpr float STEP = 1.0f / 60.0f;

// Records the cue ball's follow fields as the engine left them when a
// contact of the cue ball began (the impact is not solved yet).
class CueContactListener : public RecordingListener
{
public:
    // Assigned after the engine is built, because the engine's constructor takes the listener.
    // BeginContact dereferences it, so it must be set before the first tick.
    GameEngine* engine = nullptr;
    bool cushion = false; // record cue-cushion contacts, else cue-ball contacts

    void BeginContact(b2Contact* contact) override
    {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        b2Fixture* cue = engine->getBallBody(0)->GetFixtureList();
        // Box2D may report the cue ball as either fixture of the pair, so both are compared and
        // the other one is then classified. A contact that is neither cushion nor ball, such as a
        // pocket sensor, is passed over.
        if (fa != cue && fb != cue)
            return;
        b2Fixture* other = fa == cue ? fb : fa;
        const bool isCushion = other == engine->getCushionFixture();
        const bool isBall = engine->isContainsBallBody(other->GetBody());
        if ((cushion && isCushion) || (!cushion && isBall)) {
            // Counts each matching contact but keeps the values of the first, since later impacts
            // would overwrite the velocity the tests compute with.
            if (seen++ == 0) {
                BallData* d = engine->getBallData(0);
                followX = d->followX;
                followY = d->followY;
                velocity = engine->getBallBody(0)->GetLinearVelocity();
            }
        }
    }

    int seen = 0;
    float followX = 0.0f, followY = 0.0f;
    b2Vec2 velocity{0.0f, 0.0f};
};

struct FollowCase
{
    float vert;
    int direction; // sign of the cue ball's forward speed after a full hit
};

class FollowDraw : public ::testing::TestWithParam<FollowCase>
{
};
} // namespace

// Sends the cue ball straight up into ball 9 with a follow or draw offset. The test first checks
// the force stored when the contact began, then that two more ticks use it up, and last the speed
// it gave the cue ball.
TEST_P(FollowDraw, ActsAfterTheFirstBallContact)
{
    const FollowCase c = GetParam();
    CueContactListener events;
    GameEngine engine(0, &events);
    events.engine = &engine;
    engine.setBall(205.0f, 300.0f);
    // The other balls are moved far above the table, 40 px apart, and then removed, so ball 9 is
    // the only one the cue ball can meet.
    for (int i = 1; i < 16; ++i)
        if (i != 9) {
            engine.setBallPos(i, 40.0f + 40.0f * float(i), 2000.0f);
            engine.ballRemove(i);
        }

    engine.applyForce(0, 0.0f, 30.0f, 0.0f, c.vert);
    // Allows 120 ticks, two simulated seconds, so a missed ball fails the assertion below instead
    // of looping for good.
    int guard = 0;
    while (engine.ruleStates[0].firstHitBall == 0 && guard++ < 120)
        engine.tick(STEP);
    ASSERT_EQ(engine.ruleStates[0].firstHitBall, 9);
    // More than one contact by now would mean the recorded velocity and the follow fields no
    // longer belong to the whole story of this shot.
    ASSERT_EQ(events.seen, 1);
    // At the first contact the offset became a force: vert x pre-impact velocity.
    EXPECT_EQ(events.followX, c.vert * events.velocity.x);
    EXPECT_EQ(events.followY, c.vert * events.velocity.y);

    engine.tick(STEP);
    engine.tick(STEP);
    const BallData* cue = engine.getBallData(0);
    EXPECT_FALSE(cue->followPending);
    EXPECT_EQ(cue->followX, 0.0f);
    EXPECT_EQ(cue->followY, 0.0f);

    // A full hit leaves the cue ball nearly at rest; follow and draw add about
    // 0.018 x vert x the pre-impact speed along the shot.
    const float forward = engine.getBallBody(0)->GetLinearVelocity().y;
    // The stored force acts for one step of 1/60 s, so the speed gained is force / 60 / mass. By
    // the figure above, vert 10 adds about 0.18 of the pre-impact speed and vert -10 takes the
    // same amount, sending the cue ball backwards.
    const float expected = c.vert * events.velocity.y / 60.0f / engine.getBallBody(0)->GetMass();
    // Without an offset the expected value is 0, and a tolerance proportional to it would be 0 as
    // well, so this case uses a fixed one.
    if (c.direction == 0)
        EXPECT_NEAR(forward, 0.0f, 0.05f);
    else {
        EXPECT_EQ(forward > 0.0f, c.direction > 0);
        EXPECT_NEAR(forward, expected, std::fabs(expected) * 0.25f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FollowDraw,
                         ::testing::Values(FollowCase{10.0f, 1}, FollowCase{0.0f, 0}, FollowCase{-10.0f, -1},
                                           FollowCase{-5.0f, -1}));

struct CushionFirstCase
{
    float side, vert;
    float followX, followY; // as left when the cushion contact began
};

class CushionFirst : public ::testing::TestWithParam<CushionFirstCase>
{
};

// Drives the cue ball down into the bottom cushion with all other balls removed. The follow fields
// must already be in their final form when the contact begins, and no follow may become pending
// from then until the shot ends.
TEST_P(CushionFirst, CushionBeforeAnyBallCancelsFollowAndDraw)
{
    const CushionFirstCase c = GetParam();
    CueContactListener events;
    events.cushion = true;
    GameEngine engine(0, &events);
    events.engine = &engine;
    engine.setBall(200.0f, 150.0f);
    for (int i = 1; i < 16; ++i) {
        engine.setBallPos(i, 40.0f + 40.0f * float(i), 2000.0f);
        engine.ballRemove(i);
    }
    engine.applyForce(0, 0.0f, -20.0f, c.side, c.vert);
    bool everPending = false;
    for (int n = 0; n < 600 && engine.shotRunning; ++n) {
        engine.tick(STEP);
        // Ticks before the cushion contact are left out of the pending check. The tick in which
        // the contact begins already counts.
        if (events.seen == 0)
            continue;
        everPending = everPending || engine.getBallData(0)->followPending;
    }
    ASSERT_GE(events.seen, 1);
    EXPECT_EQ(events.followX, c.followX);
    EXPECT_EQ(events.followY, c.followY);
    EXPECT_FALSE(everPending);
    EXPECT_EQ(engine.getBallData(0)->followX, 0.0f);
    EXPECT_EQ(engine.getBallData(0)->followY, 0.0f);
}

// A vertical offset in either direction leaves both fields at 0, even when side is given with it:
// (4, -8) ends as (0, 0). Side 5 alone is still 5 when the contact begins and is cleared by the
// end of the shot.
INSTANTIATE_TEST_SUITE_P(Cases, CushionFirst,
                         ::testing::Values(CushionFirstCase{0.0f, -10.0f, 0.0f, 0.0f},
                                           CushionFirstCase{0.0f, 10.0f, 0.0f, 0.0f},
                                           CushionFirstCase{4.0f, -8.0f, 0.0f, 0.0f},
                                           // Side alone survives to the first contact of any kind.
                                           CushionFirstCase{5.0f, 0.0f, 5.0f, 0.0f}));

// Runs two identical tables in step, one with the engine's contact rule and one with the bare
// solver, and compares the spin of the two balls at the first step where they part.
TEST(CushionSpin, CushionKeepsMostOfTheSpinTheSolverWouldTake)
{
    struct Run
    {
        Table t;
        b2ContactListener plain;
        explicit Run(bool rule)
        {
            t.keepOnly({0});
            // The callbacks of a plain b2ContactListener do nothing, so this table shows what the
            // solver's friction alone does to the spin.
            if (!rule)
                t.engine->getWorld()->SetContactListener(&plain);
            t.engine->setBallPos(0, 200.0f, 100.0f);
            t.ball(0)->SetLinearVelocity(b2Vec2(0.0f, -1.0f));
            t.ball(0)->SetAngularVelocity(20.0f);
        }
    };
    Run withRule(true);
    Run solverOnly(false);
    b2Body* a = withRule.t.ball(0);
    b2Body* b = solverOnly.t.ball(0);
    for (int n = 0; n < 60; ++n) {
        const float before = a->GetAngularVelocity();
        // Until the cushion is met the spins must agree bit for bit. The first difference is
        // therefore the contact itself, and before holds the spin just ahead of it.
        ASSERT_EQ(before, b->GetAngularVelocity());
        withRule.t.steps(1);
        solverOnly.t.steps(1);
        if (a->GetAngularVelocity() != b->GetAngularVelocity()) {
            const float solved = b->GetAngularVelocity();
            // Requires a real loss of spin, because the check below scales its tolerance by that
            // loss and would say little about a tiny one.
            ASSERT_GT(std::fabs(before - solved), 1.0f) << "the cushion barely touched the spin";
            // The ball may lose 17 percent of what the solver would take. If the solver cut 20 to
            // 10, the rule would have to leave 20 - 10 x 0.17 = 18.3, give or take 0.3.
            EXPECT_NEAR(a->GetAngularVelocity(), before - (before - solved) * 0.17f,
                        std::fabs(before - solved) * 0.03f);
            EXPECT_GT(a->GetLinearVelocity().y, 0.0f) << "the ball rebounds";
            return;
        }
    }
    FAIL() << "the ball never met the cushion";
}

struct CaptureCase
{
    int pocket;
    float distance; // px from the pocket centre towards the table centre
    bool captured;
};

class CaptureByOverlap : public ::testing::TestWithParam<CaptureCase>
{
};

// Places ball 3 at rest at a set distance from a pocket and runs one step, so the overlap alone
// and no movement has to cause the capture.
TEST_P(CaptureByOverlap, ABallOverlappingASensorIsCapturedAtRest)
{
    const CaptureCase c = GetParam();
    const float centres[6][2] = {{48.25f, 679.0f}, {29.5f, 363.25f},   {361.75f, 679.0f},
                                 {361.75f, 46.0f}, {381.25f, 363.25f}, {48.25f, 46.0f}};
    const float cx = centres[c.pocket][0], cy = centres[c.pocket][1];
    // The ball is set along the unit vector towards the table centre. For pocket 1 at distance 30,
    // dx is 177.375 and dy 1.125, which puts it at about (59.5, 363.4).
    const float dx = 206.875f - cx, dy = 364.375f - cy;
    const float len = std::hypot(dx, dy);
    Table t;
    t.keepOnly({0, 3});
    // Player 1 is on turn, so the ball has to appear in list 1 and on that player's side, not in
    // the lists of player 0.
    t.engine->currentPlayer = 1;
    t.engine->setBallPos(3, cx + dx / len * c.distance, cy + dy / len * c.distance);
    t.steps(1);
    EXPECT_EQ(!t.data(3)->onTable, c.captured);
    if (c.captured) {
        ASSERT_EQ(t.events.turnHoles.size(), 1u);
        EXPECT_EQ(t.events.turnHoles[0], std::make_pair(c.pocket, 3));
        EXPECT_EQ(t.data(3)->pocket, c.pocket);
        ASSERT_EQ(t.engine->turnPocketed[1].size(), 1u);
        EXPECT_EQ(t.engine->turnPocketed[1][0], t.ball(3));
        // Parked in player 1's first slot, at rest.
        EXPECT_FLOAT_EQ(t.px(3), 466.625f);
        EXPECT_FLOAT_EQ(t.py(3), 1040.625f);
        EXPECT_EQ(t.ball(3)->GetLinearVelocity().LengthSquared(), 0.0f);
        // The flags used on the way to a capture must be cleared within the same step, or the
        // parked ball could be handled again.
        EXPECT_FALSE(t.data(3)->captured || t.data(3)->removePending || t.data(3)->touchedPocket);
    } else
        EXPECT_TRUE(t.events.turnHoles.empty());
}

// 30 px and 31 px bracket the edge of the capture range; distance 0 covers a ball right on the
// centre.
INSTANTIATE_TEST_SUITE_P(Cases, CaptureByOverlap,
                         ::testing::Values(CaptureCase{0, 30.0f, true}, CaptureCase{1, 30.0f, true},
                                           CaptureCase{2, 30.0f, true}, CaptureCase{3, 30.0f, true},
                                           CaptureCase{4, 30.0f, true}, CaptureCase{5, 30.0f, true},
                                           CaptureCase{5, 0.0f, true}, CaptureCase{0, 31.0f, false},
                                           CaptureCase{1, 31.0f, false}, CaptureCase{3, 31.0f, false}));

TEST(CaptureByOverlap, ABallThatGrazesAPocketAndRollsOnIsCaptured)
{
    Table t;
    t.keepOnly({0, 3});
    // Passes the middle-left pocket 30 px from its centre, heading up the table.
    t.engine->setBallPos(3, 29.5f + 30.0f, 345.0f);
    // The ball starts about 35 px from the pocket centre, outside the range, and is level with it
    // after 18.25 px. The nearest it gets is 30 px, so the capture has to happen in passing.
    t.ball(3)->SetLinearVelocity(b2Vec2(0.0f, 0.6f));
    for (int n = 0; n < 60 && t.data(3)->onTable; ++n)
        t.steps(1);
    EXPECT_FALSE(t.data(3)->onTable);
    ASSERT_EQ(t.events.turnHoles.size(), 1u);
    EXPECT_EQ(t.events.turnHoles[0], std::make_pair(1, 3));
}

TEST(Parking, CapturedBallsTakeTheNextSlotsAndMoveToTheRailWhenProcessed)
{
    Table t;
    GameEngine& e = *t.engine;
    // No contact takes place here, so the pocket numbers are filled in by hand; ballDie passes
    // them on in the turn event.
    t.data(3)->pocket = 2;
    t.data(0)->pocket = 5;
    t.data(11)->pocket = 4;
    e.ballDie(3);
    e.ballDie(0);
    e.ballDie(11);
    ASSERT_EQ(t.events.turnHoles, (std::vector<std::pair<int, int>>{{2, 3}, {5, 0}, {4, 11}}));
    // Slots are 33.25 px apart. They are taken in order of capture, cue ball included, so ball 11
    // starts in the third one.
    const float slotY[4] = {1040.625f, 1073.875f, 1107.125f, 1140.375f};
    for (auto [ball, slot] : {std::pair{3, 0}, {0, 1}, {11, 2}}) {
        EXPECT_FLOAT_EQ(t.px(ball), 21.625f);
        EXPECT_FLOAT_EQ(t.py(ball), slotY[slot]);
        EXPECT_FALSE(t.data(ball)->onTable);
    }
    ASSERT_EQ(e.getNowTurn_TurnHoleBall(), &e.turnPocketed[0]);

    // Settling works through the captures in order: the cue ball returns to the table, the others
    // go to the player's rail list, and one end event closes the run.
    e.procTurnHoleBall();
    ASSERT_EQ(t.events.holes.size(), 3u);
    EXPECT_EQ(t.events.holes[0].ball, 3);
    EXPECT_FALSE(t.events.holes[0].respotted);
    EXPECT_EQ(t.events.holes[1].ball, 0);
    EXPECT_EQ(t.events.holes[1].pocket, 5);
    EXPECT_TRUE(t.events.holes[1].respotted);
    EXPECT_EQ(t.events.holes[2].ball, 11);
    EXPECT_EQ(t.events.holes[2].pocket, 4);
    EXPECT_EQ(t.events.holeEventEnds, 1);
    EXPECT_TRUE(e.turnPocketed[0].empty());
    EXPECT_EQ(e.railBalls[0], (std::vector<b2Body*>{t.ball(3), t.ball(11)}));
    // The cue ball is back on its spot; ball 11 moved down into the slot it left.
    EXPECT_FLOAT_EQ(t.px(0), 240.0f);
    EXPECT_FLOAT_EQ(t.py(0), 220.0f);
    EXPECT_TRUE(t.data(0)->onTable);
    EXPECT_FLOAT_EQ(t.py(11), slotY[1]);

    // The next turn parks after the rail.
    e.ballDie(6);
    // The rail holds balls 3 and 11, so the next capture takes the third slot.
    EXPECT_FLOAT_EQ(t.py(6), slotY[2]);
}

TEST(Parking, RespottedNineAndAnEmptyTurn)
{
    Table t(1);
    GameEngine& e = *t.engine;
    // A turn without captures still sends the end event, so a listener waiting for it is not left
    // hanging.
    e.procTurnHoleBall();
    EXPECT_EQ(t.events.holeEventEnds, 1);
    EXPECT_TRUE(t.events.holes.empty());

    e.currentPlayer = 1;
    // The flag belongs to the player on turn, and procTurnHoleBall reads it when it reaches the 9.
    // It has to be set before that call.
    e.ruleStates[1].respotNine = true;
    e.ballDie(5);
    e.ballDie(9);
    e.procTurnHoleBall();
    ASSERT_EQ(t.events.holes.size(), 2u);
    EXPECT_FALSE(t.events.holes[0].respotted);
    EXPECT_EQ(t.events.holes[1].ball, 9);
    EXPECT_TRUE(t.events.holes[1].respotted);
    EXPECT_TRUE(t.data(9)->onTable);
    // The cue ball stands on the spot: the 9 goes just below it.
    EXPECT_FLOAT_EQ(t.px(9), 240.0f);
    EXPECT_FLOAT_EQ(t.py(9), 190.0f);
    EXPECT_EQ(e.railBalls[1], std::vector<b2Body*>{t.ball(5)});
    EXPECT_FLOAT_EQ(t.px(5), 466.625f);
    EXPECT_EQ(t.events.holeEventEnds, 2);

    // Without the flag the 9 goes to the rail like any ball.
    e.ruleStates[1].respotNine = false;
    e.ballDie(9);
    e.procTurnHoleBall();
    EXPECT_FALSE(t.data(9)->onTable);
    EXPECT_EQ(e.railBalls[1].size(), 2u);

    // There are lists for players 0 and 1; any other value of currentPlayer tested here gives null
    // instead of an address past them.
    e.currentPlayer = 2;
    EXPECT_EQ(e.getNowTurn_TurnHoleBall(), nullptr);
}

// A re-spotted ball (the cue ball, a 9 put back) never lands on another ball:
// the spot when it is free, else the nearest free place.
TEST(Parking, RespottedBallsTakeTheNearestFreePlace)
{
    struct Placed
    {
        int ball;
        float x, y;
    };
    struct Case
    {
        const char* name;
        unsigned int kind;
        std::vector<Placed> resting;  // left on the table
        std::vector<int> captured;    // in order of capture
        std::vector<Placed> expected; // the captured balls afterwards
    };
    // Two squares of 29.25 px that touch count as overlapping.
    for (const Case& c : {
             // The numbers follow from the 29.25 px squares. With ball 5 at y 230, y 200 is 30 px
             // away from it and 20 px from the spot, while the free place above, y 260, is 40 px
             // from the spot. A column at 190, 220 and 250 blocks both ways up and down, so x 210
             // is nearest. With equal distances, below is expected before the sides, and left
             // before right.
             Case{"SpotFree", 0, {{5, 300.0f, 400.0f}}, {0}, {{0, 240.0f, 220.0f}}},
             Case{"ABallJustAboveTheSpot", 0, {{5, 240.0f, 230.0f}}, {0}, {{0, 240.0f, 200.0f}}},
             Case{"AColumnThroughTheSpotSendsItSideways",
                  0,
                  {{5, 240.0f, 220.0f}, {6, 240.0f, 190.0f}, {7, 240.0f, 250.0f}},
                  {0},
                  {{0, 210.0f, 220.0f}}},
             Case{"NineOntoTheCueBall", 1, {{0, 240.0f, 220.0f}}, {9}, {{9, 240.0f, 190.0f}}},
             Case{"NineOntoAnObjectBall", 1, {{0, 100.0f, 500.0f}, {3, 240.0f, 220.0f}}, {9}, {{9, 240.0f, 190.0f}}},
             Case{"CueThenNine", 1, {}, {0, 9}, {{0, 240.0f, 220.0f}, {9, 240.0f, 190.0f}}},
             Case{"NineThenCue", 1, {}, {9, 0}, {{9, 240.0f, 220.0f}, {0, 240.0f, 190.0f}}},
             Case{"CueThenNineBesideABall",
                  1,
                  {{4, 240.0f, 230.0f}},
                  {0, 9},
                  {{0, 240.0f, 200.0f}, {9, 210.0f, 220.0f}}},
         }) {
        SCOPED_TRACE(c.name);
        Table t(c.kind);
        GameEngine& e = *t.engine;
        // Empties the table first, so the resting balls brought back below are the only obstacles
        // to the search.
        t.keepOnly({});
        for (const Placed& p : c.resting) {
            e.ballAlive(p.ball);
            e.setBallPos(p.ball, p.x, p.y);
        }
        e.ruleStates[0].respotNine = true;
        for (int ball : c.captured) {
            t.data(ball)->pocket = 3;
            e.ballDie(ball);
        }
        e.procTurnHoleBall();

        // The captured lists hold just balls 0 and 9, and respotNine is set, so every reported
        // hole must be a re-spot.
        ASSERT_EQ(t.events.holes.size(), c.captured.size());
        for (const RecordingListener::Hole& hole : t.events.holes)
            EXPECT_TRUE(hole.respotted) << "ball " << hole.ball;
        for (const Placed& p : c.expected) {
            EXPECT_TRUE(t.data(p.ball)->onTable) << "ball " << p.ball;
            EXPECT_FLOAT_EQ(t.px(p.ball), p.x) << "ball " << p.ball;
            EXPECT_FLOAT_EQ(t.py(p.ball), p.y) << "ball " << p.ball;
            // Asked after all balls have been placed, so it also catches two re-spotted balls put
            // on top of each other.
            EXPECT_FALSE(e.givenPosCollide(p.ball, t.px(p.ball), t.py(p.ball))) << "ball " << p.ball;
        }
        for (const Placed& p : c.resting) {
            EXPECT_FLOAT_EQ(t.px(p.ball), p.x) << "a resting ball moved: " << p.ball;
            EXPECT_FLOAT_EQ(t.py(p.ball), p.y) << "a resting ball moved: " << p.ball;
        }
    }
}

TEST(Contacts, FirstHitAndCollisionSound)
{
    struct Case
    {
        const char* name;
        float dirX, dirY;
        int firstHit;
        bool clack;
    };
    // Cue ball at (205, 300) below ball 9 at (205, 443.5); the others are gone.
    for (const Case& c : {Case{"StraightAtNine", 0.0f, 1.0f, 9, true}, Case{"IntoTheCushion", -1.0f, 0.0f, 0, false}}) {
        SCOPED_TRACE(c.name);
        Table t;
        t.keepOnly({0, 9});
        t.engine->setBallPos(0, 205.0f, 300.0f);
        int clacks = 0, thuds = 0;
        t.engine->setSoundHook([&](const char* key) {
            const std::string played = key;
            // An unknown key fails here; otherwise the line below would count it as a cushion
            // sound.
            EXPECT_TRUE(played == "BALL_COLLIDE_S" || played == "CUSHION_HIT") << played;
            (played == "BALL_COLLIDE_S" ? clacks : thuds) += 1;
        });
        t.engine->applyForce(0, 8.0f * c.dirX, 8.0f * c.dirY, 0.0f, 0.0f);
        t.runShot();
        // 0 means that no object ball was touched, as in the cushion case.
        EXPECT_EQ(t.engine->ruleStates[0].firstHitBall, c.firstHit);
        EXPECT_EQ(clacks > 0, c.clack);
        if (!c.clack) {
            // Off the side cushion and back across: a few thuds, fewer as the pace goes.
            EXPECT_GE(thuds, 1);
            // The upper limit guards against a sound repeated on every step for as long as the
            // ball touches the cushion.
            EXPECT_LE(thuds, 6);
        }
    }
}

// Contact alone must not make a sound; pace is needed. The push is 0.05, against the 8 that gives
// audible thuds in the cushion case above.
TEST(Contacts, ASlowTouchOfTheCushionMakesNoSound)
{
    Table t;
    t.keepOnly({0});
    int thuds = 0;
    t.engine->setSoundHook([&](const char*) { ++thuds; });
    // Touching the left cushion at rest: contact without pace.
    t.engine->setBallPos(0, 21.625f + 12.0f, 300.0f);
    t.engine->applyForce(0, -0.05f, 0.0f, 0.0f, 0.0f);
    t.runShot();
    EXPECT_EQ(thuds, 0);
}
