/*
 * Covers how time and strikes become motion: the tick clock, the velocity and spin a strike gives,
 * the scan that brings slow balls to rest, and the repeatability of a whole shot. The cases that
 * measure a strike read the cue ball straight after applyForce, before a step has run, so friction
 * plays no part in the expected numbers. The clock and event tests run steps and compare what the
 * listener recorded. The stop tests set velocities by hand and call BallStepEnd directly.
 */
#include "physics/tests/TableFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {
constexpr float STEP = 1.0f / 60.0f;

struct TickCase
{
    const char* name;
    std::vector<float> ticks;
    std::vector<int> stepsAfterEach;   // cumulative world steps after each tick
    float remainderLow, remainderHigh; // time left in the clock, s
};

class TickClock : public ::testing::TestWithParam<TickCase>
{
};
} // namespace

TEST_P(TickClock, RunsWholeStepsAndKeepsTheRest)
{
    const TickCase& c = GetParam();
    RecordingListener events;
    GameEngine engine(0, &events);
    for (size_t i = 0; i < c.ticks.size(); ++i) {
        engine.tick(c.ticks[i]);
        EXPECT_EQ(events.steps, c.stepsAfterEach[i]) << "after tick " << i;
        // StepEnd once per tick, also when no step ran.
        EXPECT_EQ(events.stepEnds, int(i) + 1);
    }
    // Checked as a range because the remainder comes from float sums and differences that need not
    // land on an exact value.
    EXPECT_GE(engine.getTimeAccumulator(), c.remainderLow);
    EXPECT_LE(engine.getTimeAccumulator(), c.remainderHigh);
}

// Two frames of 0.01 s make 0.02 s: one step of 0.016667 s runs and 0.003333 s stays. In the stall
// of 2.005 s the steps beyond 60 are dropped but the 0.005 s fraction is kept; adding 0.012 s
// gives 0.017 s, enough for step 61 with 0.000333 s left.
INSTANTIATE_TEST_SUITE_P(
    Cases, TickClock,
    ::testing::Values(
        TickCase{"TwoShortFrames", {0.01f, 0.01f}, {0, 1}, 0.0033332f, 0.0033334f},
        TickCase{"OneStep", {STEP}, {1}, 0.0f, 1e-7f},
        // Two seconds would be 120 steps: 60 run, the rest is dropped.
        TickCase{"LongStallIsClampedAndDropped", {2.0f}, {60}, 0.0f, STEP},
        TickCase{"StallThenFrame", {2.005f, 0.012f}, {60, 61}, 0.000332f, 0.000334f},
        TickCase{"ZeroFrame", {0.0f}, {0}, 0.0f, 0.0f},
        TickCase{"NonFiniteFrameIsIgnored", {0.01f, NAN, INFINITY, 0.01f}, {0, 0, 0, 1}, 0.0033332f, 0.0033334f}),
    [](const ::testing::TestParamInfo<TickCase>& p) { return std::string(p.param.name); });

TEST(Strike, ZeroForceStillRunsTheShotCycle)
{
    Table t;
    t.engine->applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(t.engine->shotRunning);
    ASSERT_EQ(t.events.log, std::vector<std::string>{"start"});
    // With nothing moving, the first step already finds the table at rest and ends the shot.
    t.engine->tick(STEP);
    EXPECT_FALSE(t.engine->shotRunning);
    EXPECT_EQ(t.events.log, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(t.events.steps, 1);
}

TEST(Strike, CaptureThenShotEndThenStepWithinOneStep)
{
    Table t;
    // Ball 3 rests over the bottom-left pocket; a zero strike ends the shot in
    // the same step that takes the ball off the table.
    t.engine->setBallPos(3, 48.25f + 10.0f, 46.0f + 10.0f);
    t.engine->applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
    t.engine->tick(STEP);
    // Unlike log, order also holds the steps, so it can show that the capture is reported before
    // the shot ends and both before the step event.
    EXPECT_EQ(t.events.order, (std::vector<std::string>{"start", "hole 3", "end", "step"}));
    EXPECT_EQ(t.events.stepEnds, 1);
}

TEST(Strike, NonFiniteArgumentsAreRefused)
{
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (float v : bad)
        for (int arg = 0; arg < 4; ++arg) {
            // A new table for each bad argument, so a strike let through by mistake cannot hide or
            // cause a failure in the next pass.
            Table t;
            float a[4] = {10.0f, 20.0f, 1.0f, 1.0f};
            a[arg] = v;
            t.engine->applyForce(0, a[0], a[1], a[2], a[3]);
            EXPECT_FALSE(t.engine->shotRunning);
            EXPECT_TRUE(t.events.log.empty());
            EXPECT_EQ(t.ball(0)->GetLinearVelocity().LengthSquared(), 0.0f);
        }
}

TEST(Strike, ResetsTheShootersFirstHit)
{
    Table t;
    t.engine->currentPlayer = 1;
    t.engine->ruleStates[1].firstHitBall = 7;
    t.engine->ruleStates[0].firstHitBall = 5;
    t.engine->applyForce(0, 0.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(t.engine->ruleStates[1].firstHitBall, 0);
    // The other player's record must survive, which is why both are set to different non-zero
    // balls first.
    EXPECT_EQ(t.engine->ruleStates[0].firstHitBall, 5);
}

struct StrikeCase
{
    float dirX, dirY, power;
};

class StrikeMotion : public ::testing::TestWithParam<StrikeCase>
{
};

TEST_P(StrikeMotion, LeavesAtAboutATenthOfPowerAlongTheAim)
{
    const StrikeCase c = GetParam();
    Table t;
    const float len = std::hypot(c.dirX, c.dirY);
    // Brought to unit length so that the force's length equals the power: (-3, 4) becomes (-0.6,
    // 0.8).
    const b2Vec2 d(c.dirX / len, c.dirY / len);
    t.engine->applyForce(0, c.power * d.x, c.power * d.y, 0.0f, 0.0f);
    const b2Vec2 v = t.ball(0)->GetLinearVelocity();
    // Power 60 should give 6 m/s, within one percent, or 0.06 m/s.
    EXPECT_NEAR(v.Length(), c.power * 0.1f, c.power * 0.1f * 0.01f);
    EXPECT_NEAR(v.x * d.y - v.y * d.x, 0.0f, 1e-4f) << "velocity off the aim line";
    // The cross product above is also zero for a ball sent backwards, so the dot product has to
    // rule that out.
    EXPECT_GT(v.x * d.x + v.y * d.y, 0.0f);

    // Turned so that local x points back along the shot and local y to its right.
    const b2Vec2 localX = t.ball(0)->GetWorldVector(b2Vec2(1.0f, 0.0f));
    const b2Vec2 localY = t.ball(0)->GetWorldVector(b2Vec2(0.0f, 1.0f));
    EXPECT_NEAR(localX.x, -d.x, 1e-5f);
    EXPECT_NEAR(localX.y, -d.y, 1e-5f);
    EXPECT_NEAR(localY.x, d.y, 1e-5f);
    EXPECT_NEAR(localY.y, -d.x, 1e-5f);
    // A centre hit gives no spin.
    EXPECT_NEAR(t.ball(0)->GetAngularVelocity(), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrikeMotion,
                         ::testing::Values(StrikeCase{0.0f, 1.0f, 100.0f}, StrikeCase{1.0f, 0.0f, 50.0f},
                                           StrikeCase{-1.0f, 0.0f, 10.0f}, StrikeCase{0.0f, -1.0f, 75.0f},
                                           StrikeCase{-3.0f, 4.0f, 60.0f}, StrikeCase{2.0f, -1.0f, 1.0f}));

struct SpinCase
{
    float side, vert;
};

class StrikeSpin : public ::testing::TestWithParam<SpinCase>
{
};

TEST_P(StrikeSpin, SideOffsetSpinsTheBallVerticalOffsetDoesNot)
{
    const SpinCase c = GetParam();
    Table t;
    const float power = 40.0f;
    // The aim (0.6, 0.8) has length 1, so the strike carries the full power of 40.
    t.engine->applyForce(0, power * 0.6f, power * 0.8f, c.side, c.vert);
    b2Body* cue = t.ball(0);
    // Power 40 gives an impulse of about 3.70; on a ball of about 0.931 kg that is 3.98 m/s, which
    // agrees with the tenth of the power expected below.
    const float impulse = power * 25.0f / 270.0f;
    // Angular velocity is lever arm times impulse over inertia. A side offset of 10 px is an arm
    // of 0.037 m, and its sign sets the direction of the spin; the vertical offset does not enter.
    const float expected = (c.side / 270.0f) * impulse / cue->GetInertia();
    // The fixed part of the tolerance is needed for the cases without side offset, where the
    // expected spin is zero and a relative margin would vanish.
    EXPECT_NEAR(cue->GetAngularVelocity(), expected, std::fabs(expected) * 1e-3f + 1e-3f);
    EXPECT_NEAR(cue->GetLinearVelocity().Length(), power * 0.1f, power * 0.1f * 0.01f);
    // The offsets are kept on the ball unchanged, in pixels, even where the vertical one adds no
    // spin.
    EXPECT_EQ(t.data(0)->followX, c.side);
    EXPECT_EQ(t.data(0)->followY, c.vert);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrikeSpin,
                         ::testing::Values(SpinCase{0.0f, 0.0f}, SpinCase{10.0f, 0.0f}, SpinCase{-10.0f, 0.0f},
                                           SpinCase{0.0f, 12.0f}, SpinCase{0.0f, -12.0f}, SpinCase{5.0f, -7.0f}));

TEST(Strike, NineBallRecordsTheLowestBallOnTheTable)
{
    Table t(1);
    // With 1 and 2 gone, ball 3 is the lowest left. The second table is not a 9-ball table, and
    // there the target stays 0.
    t.engine->ballRemove(1);
    t.engine->ballRemove(2);
    t.engine->applyForce(0, 0.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(t.engine->nineTarget, 3);

    Table eight(0);
    eight.engine->applyForce(0, 0.0f, 10.0f, 0.0f, 0.0f);
    EXPECT_EQ(eight.engine->nineTarget, 0);
}

struct StopCase
{
    const char* name;
    float speed; // m/s as a multiple of STOP_SPEED
    bool stopped;
};

class StopTest : public ::testing::TestWithParam<StopCase>
{
};

TEST_P(StopTest, BallAtOrBelowStopSpeedIsStopped)
{
    const StopCase c = GetParam();
    Table t;
    b2Body* ball = t.ball(5);
    ball->SetLinearVelocity(b2Vec2(0.0f, GameEngine::STOP_SPEED * c.speed));
    ball->SetAngularVelocity(3.0f);
    // Called without a world step, so the scan sees exactly the speed set above and the case at
    // the limit is not blurred by damping.
    t.engine->BallStepEnd();
    EXPECT_EQ(t.engine->ballsMoving, !c.stopped);
    if (c.stopped) {
        EXPECT_EQ(ball->GetLinearVelocity().LengthSquared(), 0.0f);
        EXPECT_EQ(ball->GetAngularVelocity(), 0.0f);
    } else
        EXPECT_GT(ball->GetLinearVelocity().y, 0.0f);
}

// The limit itself counts as stopped, while a speed a thousandth above it does not.
INSTANTIATE_TEST_SUITE_P(Cases, StopTest,
                         ::testing::Values(StopCase{"Exactly", 1.0f, true}, StopCase{"Below", 0.5f, true},
                                           StopCase{"Resting", 0.0f, true}, StopCase{"Above", 1.001f, false}),
                         [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

TEST(StopTest, ScanStopsAtTheFirstMovingBall)
{
    Table t;
    const float slow = GameEngine::STOP_SPEED * 0.5f;
    t.ball(2)->SetLinearVelocity(b2Vec2(slow, 0.0f));
    t.ball(3)->SetLinearVelocity(b2Vec2(0.5f, 0.0f));
    t.ball(7)->SetLinearVelocity(b2Vec2(slow, 0.0f));
    t.engine->BallStepEnd();
    EXPECT_TRUE(t.engine->ballsMoving);
    EXPECT_EQ(t.ball(2)->GetLinearVelocity().x, 0.0f); // before the moving ball: stopped
    EXPECT_EQ(t.ball(3)->GetLinearVelocity().x, 0.5f);
    // Slow balls behind a moving one keep their speed until a later scan gets that far, so a small
    // velocity during a shot is no sign of a missed stop.
    EXPECT_EQ(t.ball(7)->GetLinearVelocity().x, slow); // after it: not looked at
}

TEST(StopTest, MovingBallOutOfPlayIsStoppedAndDoesNotKeepTheShotRunning)
{
    Table t;
    t.engine->ballRemove(4);
    t.ball(4)->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    // A zero strike starts a shot without moving the cue ball, which leaves ball 4 as the one
    // thing that could keep it running.
    t.engine->applyForce(0, 0.0f, 0.0f, 0.0f, 0.0f);
    t.engine->BallStepEnd();
    EXPECT_FALSE(t.engine->ballsMoving);
    EXPECT_FALSE(t.engine->shotRunning);
    EXPECT_EQ(t.ball(4)->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(t.events.log, (std::vector<std::string>{"start", "end"}));
}

TEST(Determinism, SameShotTwiceGivesBitIdenticalTables)
{
    // Builds its own table on each call, so the two runs share no state. The result holds the step
    // count and then four words per ball: x, y, angle and whether it is in play.
    auto play = [](std::vector<uint32_t>& bits) {
        Table t;
        t.engine->applyForce(0, 8.0f, 99.0f, 4.0f, -6.0f);
        const int steps = t.runShot();
        bits.push_back(uint32_t(steps));
        for (int i = 0; i < 16; ++i) {
            const float v[3] = {t.ball(i)->GetPosition().x, t.ball(i)->GetPosition().y, t.ball(i)->GetAngle()};
            for (float f : v) {
                uint32_t u;
                // Copying the bits makes the comparison stricter than float equality, which treats
                // 0 and -0 as the same.
                std::memcpy(&u, &f, sizeof u);
                bits.push_back(u);
            }
            bits.push_back(t.data(i)->onTable);
        }
        return steps;
    };
    std::vector<uint32_t> first, second;
    const int steps = play(first);
    play(second);
    // Guards against a shot that ends almost at once, where two equal tables would prove little.
    EXPECT_GT(steps, 60);
    EXPECT_EQ(first, second);
}
