#include "search/ShotAims.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Cue ball, ball 1 and the rest off the table.
ShotAims::Layout twoBalls(float cx, float cy, float bx, float by)
{
    ShotAims::Layout l;
    l.x[0] = cx;
    l.y[0] = cy;
    l.x[1] = bx;
    l.y[1] = by;
    l.onTable[0] = l.onTable[1] = true;
    l.targets = {1};
    return l;
}
} // namespace

TEST(ShotAims, StraightInIsTheCheapestAimAndPointsAtTheGhostBall)
{
    // Ball 1 on the line from the cue ball to pocket 0 (top left).
    const float px = ShotAims::POCKETS[0][0], py = ShotAims::POCKETS[0][1];
    const float cx = 200.0f, cy = 300.0f;
    const float bx = cx + (px - cx) * 0.5f, by = cy + (py - cy) * 0.5f;
    const std::vector<ShotAims::AimLine> lines = ShotAims::aims(twoBalls(cx, cy, bx, by), false);
    ASSERT_FALSE(lines.empty());
    const ShotAims::AimLine& first = lines.front();
    EXPECT_EQ(first.pocket, 0);
    EXPECT_EQ(first.kind, ShotAims::AIM_POT);
    EXPECT_NEAR(first.cut, 1.0f, 1e-4f);
    EXPECT_NEAR(first.angle, std::atan2(py - cy, px - cx), 1e-4f);
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_LE(lines[i - 1].cost, lines[i].cost);
    // One straight aim at the ball, and no banks unless asked for.
    int straight = 0;
    for (const ShotAims::AimLine& a : lines) {
        straight += a.kind == ShotAims::AIM_STRAIGHT;
        EXPECT_NE(a.kind, ShotAims::AIM_BANK);
    }
    EXPECT_EQ(straight, 1);
}

TEST(ShotAims, ClosedPocketsBanksAndBlockers)
{
    ShotAims::Layout l = twoBalls(200.0f, 200.0f, 200.0f, 400.0f);
    l.open = {false, true, true, true, true, true};
    for (const ShotAims::AimLine& a : ShotAims::aims(l, true))
        EXPECT_NE(a.pocket, 0);
    int banks = 0;
    for (const ShotAims::AimLine& a : ShotAims::aims(l, true))
        banks += a.kind == ShotAims::AIM_BANK;
    EXPECT_GT(banks, 0);

    // A ball halfway between the cue ball and ball 1 blocks the straight aim.
    l.x[2] = 200.0f;
    l.y[2] = 300.0f;
    l.onTable[2] = true;
    for (const ShotAims::AimLine& a : ShotAims::aims(l, false)) {
        if (a.kind == ShotAims::AIM_STRAIGHT) {
            EXPECT_EQ(a.blockers, 1);
        }
    }
    EXPECT_EQ(ShotAims::blockersOnPath(l, 200.0f, 200.0f, 200.0f, 400.0f, 0, 1), 1);
    EXPECT_EQ(ShotAims::blockersOnPath(l, 100.0f, 200.0f, 100.0f, 400.0f, 0, 1), 0);
}

TEST(ShotAims, PottableCountsBallsWithAClearStraightPot)
{
    ShotAims::Layout l = twoBalls(200.0f, 300.0f, 100.0f, 600.0f);
    EXPECT_EQ(ShotAims::pottable(l, 200.0f, 300.0f, 0.35f), 1);
    // Behind the ball, looking away from every pocket it could go to, there is nothing.
    l.x[1] = 200.0f;
    l.y[1] = 300.0f + 2.0f * ShotAims::BALL + 1.0f;
    l.targets = {};
    EXPECT_EQ(ShotAims::pottable(l, 200.0f, 300.0f, 0.35f), 0);
}

TEST(ShotAims, NearMissesTurnTheAimAndStepThePowerWithinItsRange)
{
    const struct
    {
        int power;
        int up, down;
    } cases[] = {{50, 52, 48}, {100, 100, 98}, {1, 3, 1}};
    for (const auto& c : cases) {
        const QuestShot s = ShotAims::shotAt(0.5f, c.power, 10.0f, -5.0f);
        const std::array<QuestShot, 4> n = ShotAims::nearMisses(s, 0.01f, 2);
        EXPECT_NEAR(std::atan2(n[0].dirY, n[0].dirX), 0.51f, 1e-5f);
        EXPECT_NEAR(std::atan2(n[1].dirY, n[1].dirX), 0.49f, 1e-5f);
        EXPECT_EQ(n[2].power, c.up);
        EXPECT_EQ(n[3].power, c.down);
        for (const QuestShot& m : n)
            EXPECT_EQ(m.spinX, 10.0f);
    }
}
