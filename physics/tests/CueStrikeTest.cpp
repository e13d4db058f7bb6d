/*
 * Checks that a cue shot reaches the engine as the right force and tip offset. The tests go
 * through struck(), which plays the shot on a new table and returns the inputs the engine
 * recorded, so one case cannot affect the next. One test compares exact floats to tell an aim used
 * as given from one normalised again; the other runs ordinary and out-of-range shots.
 */
#include "physics/CueStrike.h"
#include "physics/GameEngine.h"

#include <box2d/b2_math.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {
// A unit aim (cos, sin) that b2Vec2::Normalize moves by a rounding step.
b2Vec2 unitAimNormalisingMoves()
{
    for (int k = 0; k < 1000; ++k) {
        const float a = 2.22f + 1e-4f * static_cast<float>(k);
        const b2Vec2 d(std::cos(a), std::sin(a));
        b2Vec2 n = d;
        n.Normalize();
        // Not every angle shifts when normalised again, so the loop looks for one that does. A
        // zero vector means none was found, and the caller's ASSERT_NE catches that.
        if (n.x != d.x || n.y != d.y)
            return d;
    }
    return b2Vec2(0.0f, 0.0f);
}

GameEngine::StrikeInputs struck(const CueStrike& shot, UnitAim unitAim = UnitAim::AS_GIVEN)
{
    GameEngine table(0, nullptr);
    strikeCue(table, shot, unitAim);
    EXPECT_TRUE(table.shotRunning);
    return table.getLastStrike();
}
} // namespace

TEST(CueStrike, AUnitAimIsStruckAsItStandsUnlessAskedToNormaliseAgain)
{
    const b2Vec2 d = unitAimNormalisingMoves();
    ASSERT_NE(d.x, 0.0f);
    b2Vec2 n = d;
    n.Normalize();

    const GameEngine::StrikeInputs asGiven = struck(CueStrike{d.x, d.y, 60, 0.0f, 0.0f});
    // Exact comparison on purpose: the two aims differ by rounding alone, which EXPECT_FLOAT_EQ
    // would let through.
    EXPECT_EQ(asGiven.forceX, 60.0f * d.x);
    EXPECT_EQ(asGiven.forceY, 60.0f * d.y);

    const GameEngine::StrikeInputs again = struck(CueStrike{d.x, d.y, 60, 0.0f, 0.0f}, UnitAim::RENORMALISED);
    EXPECT_EQ(again.forceX, 60.0f * n.x);
    EXPECT_EQ(again.forceY, 60.0f * n.y);
}

TEST(CueStrike, PowerIsClampedTheAimNormalisedAndTheSpinScaledToTheTip)
{
    struct Case
    {
        const char* name;
        CueStrike shot;
        float forceX, forceY, side, vert;
    };
    const float tip = GameEngine::SPIN_TO_TIP;
    // The aim (3, 4) has length 5, so it becomes (0.6, 0.8) and power 50 gives the force (30, 40).
    const Case cases[] = {
        {"LongAimNormalised", {3.0f, 4.0f, 50, 0.0f, 0.0f}, 30.0f, 40.0f, 0.0f, 0.0f},
        {"ShortAimNormalised", {0.0f, -0.25f, 20, 0.0f, 0.0f}, 0.0f, -20.0f, 0.0f, 0.0f},
        {"PowerAbove100Clamped", {1.0f, 0.0f, 250, 0.0f, 0.0f}, 100.0f, 0.0f, 0.0f, 0.0f},
        {"NegativePowerIsNone", {1.0f, 0.0f, -5, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.0f},
        {"SpinPointToTipOffset", {0.0f, 1.0f, 40, 66.0f, -33.0f}, 0.0f, 40.0f, 66.0f * tip, -33.0f * tip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameEngine::StrikeInputs s = struck(c.shot);
        EXPECT_FLOAT_EQ(s.forceX, c.forceX);
        EXPECT_FLOAT_EQ(s.forceY, c.forceY);
        EXPECT_EQ(s.side, c.side);
        EXPECT_EQ(s.vert, c.vert);
    }
    // The tip offset at the spin control's rim is the ball's radius.
    EXPECT_FLOAT_EQ(66.0f * tip, GameEngine::BALL_RADIUS * GameEngine::PX_PER_METRE);
}
