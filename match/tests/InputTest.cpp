// Shot input: aiming drags at the coarse and fine rates, the spin point with
// its dead zone, cue-ball placement in hand, the strike and its force.

#include "match/tests/MatchTestAccess.h"
#include "MatchFixture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The aimed-at ball goes to y = 450 in these tests, 250 px straight above this point, so drags at
// y = 100 count as below the cue ball and drags at y = 300 as above it.
constexpr float CUE_X = 200.0f;
constexpr float CUE_Y = 200.0f;
} // namespace

class InputTest : public MatchTest
{
protected:
    // Two-player game, aiming, cue ball at (200, 200) aimed straight up.
    void aimUp(bool ballInAim)
    {
        make(MODE_TWO_PLAYER, 0);
        // Input tests start in the aiming state, which the match reaches only once its start
        // banner has ended.
        host.finishBanner();
        // This has to follow make(), which starts the game and racks the balls; it takes balls 1
        // to 15 out of play so that only a ball placed afterwards can be hit.
        clearTable(CUE_X, CUE_Y);
        if (ballInAim)
            placeBall(5, CUE_X, 450.0f);
        // Aim last, with the table already laid out: the tests read targetBall right after this
        // and expect it to be 5 or 0 accordingly.
        cue()->setAng(CUE_X, 450.0f);
    }
};

TEST_F(InputTest, AimDragTurnsTheCueByTheRate)
{
    struct Case
    {
        const char* name;
        bool ballInAim;
        bool coarse;
        b2Vec2 down;
        b2Vec2 move;
        float turn; // degrees, counter-clockwise
    };
    // The expected turns come from three horizontal rates, in degrees per pixel: 15/315 coarse
    // with a ball in the aim, 60/315 coarse without one, 2/315 fine. A drag of 31.5 px thus gives
    // 1.5, 6.0 and 0.2 degrees. Vertical drags use 15/638, so 63.8 px gives 1.5. The sign depends
    // on the side of the cue ball the finger is on, as if it pushed the cue round.
    const Case cases[] = {
        {"below the ball, right, ball in aim", true, true, {150, 100}, {181.5f, 100}, 1.5f},
        {"above the ball, right, ball in aim", true, true, {150, 300}, {181.5f, 300}, -1.5f},
        {"below the ball, left", true, true, {150, 100}, {118.5f, 100}, -1.5f},
        {"no ball in the aim", false, true, {150, 100}, {181.5f, 100}, 6.0f},
        {"fine aim", true, false, {150, 100}, {181.5f, 100}, 0.2f},
        {"fine aim without a ball", false, false, {150, 100}, {181.5f, 100}, 0.2f},
        {"vertical, right of the ball", true, true, {300, 100}, {300, 163.8f}, 1.5f},
        {"vertical, left of the ball", true, true, {100, 100}, {100, 163.8f}, -1.5f},
        {"diagonal counts as horizontal", true, true, {150, 100}, {160, 110}, 10.0f * 15.0f / 315.0f},
        {"vertical wins when larger", true, true, {300, 100}, {301, 131.9f}, 31.9f * 15.0f / 638.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aimUp(c.ballInAim);
        ASSERT_EQ(cue()->targetBall, c.ballInAim ? 5 : 0);
        manager->coarseAim = c.coarse;
        const float before = cue()->cueAng;
        EXPECT_TRUE(manager->MouseDown(c.down));
        manager->MouseMove(c.move);
        EXPECT_NEAR(cue()->cueAng - before, c.turn, 1e-3f);
        // The angle and the unit direction are stored separately, so both must change together;
        // 57.29578 turns radians into degrees.
        EXPECT_NEAR(std::atan2(cue()->dirY, cue()->dirX) * 57.29578f, cue()->cueAng, 1e-3f);
        EXPECT_NEAR(std::hypot(cue()->dirX, cue()->dirY), 1.0f, 1e-5f);
        // The next move is measured from here: no jump back.
        manager->MouseMove(c.move);
        EXPECT_NEAR(cue()->cueAng - before, c.turn, 1e-3f);
        // make() overwrites the manager pointer without releasing the old one, so each sub-case
        // must end here before the next aimUp().
        restart();
    }
}

TEST_F(InputTest, ExtremeTouchPointsNeverPoisonTheAim)
{
    // Finite points whose difference overflows, and points that are not numbers.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        bool coarse;
        b2Vec2 down;
        b2Vec2 move;
    };
    // The largest float is about 3.4e38, so 3e38 minus -3e38 becomes infinite although both ends
    // are finite. The 1e30 drag stays finite but amounts to some 1e29 degrees, which must still
    // leave a unit direction.
    const Case cases[] = {
        {"overflowing horizontal drag", true, {-3e38f, 300}, {3e38f, 300}},
        {"overflowing vertical drag, fine aim", false, {300, -3e38f}, {300, 3e38f}},
        {"a turn of many whole circles", true, {-1e30f, 100}, {1e30f, 100}},
        {"infinite move", true, {150, 100}, {inf, 100}},
        {"not a number", true, {150, 100}, {nan, nan}},
        {"down not a number", true, {nan, 100}, {150, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aimUp(true);
        manager->coarseAim = c.coarse;
        manager->MouseDown(c.down);
        manager->MouseMove(c.move);
        EXPECT_TRUE(std::isfinite(cue()->cueAng));
        EXPECT_NEAR(std::hypot(cue()->dirX, cue()->dirY), 1.0f, 1e-5f);
        // Aiming still works afterwards (at whichever rate the new aim takes).
        const float before = cue()->cueAng;
        manager->MouseDown(b2Vec2(150, 100));
        manager->MouseMove(b2Vec2(181.5f, 100));
        // The bounds bracket each rate the drag of 31.5 px can meet: 0.2 degrees fine, 1.5 with a
        // ball in the aim, 6.0 without. The sign is dropped because the earlier drag may have left
        // the cue pointing anywhere.
        EXPECT_GT(std::fabs(cue()->cueAng - before), 0.1f);
        EXPECT_LT(std::fabs(cue()->cueAng - before), 6.1f);
        restart();
    }
    // The cue ball in hand stays on the table.
    aimUp(false);
    MatchTestAccess::enterState(*manager, GST_MOVE_BALL);
    // The touch-down is itself extreme, so the first move overflows on both axes and the others
    // bring in a NaN or an infinity. Each one must be refused, leaving the ball where it was.
    for (const b2Vec2& far : {b2Vec2(3e38f, 3e38f), b2Vec2(nan, 0), b2Vec2(inf, -inf)}) {
        manager->MouseDown(b2Vec2(-3e38f, -3e38f));
        manager->MouseMove(far);
        EXPECT_NEAR(ballPx(0).x, CUE_X, 1e-3f);
        EXPECT_NEAR(ballPx(0).y, CUE_Y, 1e-3f);
    }
}

TEST_F(InputTest, FineAimLinesUpAThinCut)
{
    aimUp(true);
    manager->coarseAim = false;
    // One pixel of drag turns the cue by 2/315 of a degree: small steps reach
    // a contact that only grazes the ball.
    b2Vec2 at(150.0f, 100.0f);
    manager->MouseDown(at);
    // Dragging left below the cue ball turns the aim clockwise from 90 degrees. Contact ends when
    // the line passes two radii, 29.25 px, beside a centre 250 px away, near 83.3 degrees; the
    // limit of 80 ends the loop if the target is never lost.
    while (cue()->targetBall == 5 && cue()->cueAng > 80.0f) {
        at.x -= 1.0f;
        manager->MouseMove(at);
    }
    // The loop stops one step too far, so going back one pixel gives the last angle that still
    // touches ball 5.
    manager->MouseMove(b2Vec2(at.x + 1.0f, at.y));
    ASSERT_EQ(cue()->targetBall, 5);
    EXPECT_LT(cue()->targetOffset, 0.5f);
}

TEST_F(InputTest, SpinPointDeadZone)
{
    struct Case
    {
        const char* name;
        b2Vec2 start;
        // Each entry is a step from the previous touch point, not a position.
        std::vector<b2Vec2> moves;
        b2Vec2 spin;
    };
    // The dead zone has radius 11. Steps of 4 from the centre add up to 8, then 12, with the point
    // still at rest; the fourth step then moves it by 4 + 12 = 16. Coming inwards, 20 - 12 = 8
    // lies inside the zone and becomes 0, while a point already inside, at 5, simply moves to 6.
    const Case cases[] = {
        {"short drag from the centre stays at the centre", {0, 0}, {{4, 0}, {4, 0}}, {0, 0}},
        {"the drag reaches 11 but the point still rests", {0, 0}, {{4, 0}, {4, 0}, {4, 0}}, {0, 0}},
        {"the next move adds the accumulated drag", {0, 0}, {{4, 0}, {4, 0}, {4, 0}, {4, 0}}, {16, 0}},
        {"back within 11 of the centre snaps to it", {20, 0}, {{-12, 0}}, {0, 0}},
        {"near the centre it follows freely", {5, 0}, {{1, 0}}, {6, 0}},
        {"leaving the spin ball is ignored", {50, 0}, {{10, 0}}, {50, 0}},
        {"follows within the ball", {20, 0}, {{0, 10}}, {20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aimUp(true);
        manager->setSpin(c.start.x, c.start.y);
        manager->setSpinInput(true);
        ASSERT_EQ(manager->inputMode, 1);
        b2Vec2 at(100.0f, 100.0f);
        manager->MouseDown(at);
        const float angle = cue()->cueAng;
        for (const b2Vec2& m : c.moves) {
            at += m;
            manager->MouseMove(at);
        }
        EXPECT_FLOAT_EQ(cue()->spinX, c.spin.x);
        EXPECT_FLOAT_EQ(cue()->spinY, c.spin.y);
        // The host gets the point in its own coordinates, where zero spin sits at (66, 85).
        EXPECT_FLOAT_EQ(host.spinPointX, 66.0f + c.spin.x);
        EXPECT_FLOAT_EQ(host.spinPointY, 85.0f + c.spin.y);
        EXPECT_FLOAT_EQ(cue()->cueAng, angle); // spin drags never aim
        // Lifting the finger closes the spin panel.
        manager->MouseUp(at);
        EXPECT_EQ(manager->inputMode, 0);
        restart();
    }
}

TEST_F(InputTest, SideSpinShiftsTheCueTip)
{
    aimUp(true);
    const b2Vec2 tipBefore(cue()->getCuePicture()->getPositionX(), cue()->getCuePicture()->getPositionY());
    manager->setSpin(66.0f, 0.0f);
    // Aim up: the right of the aim is +x; the tip moves by a ball radius.
    EXPECT_NEAR(cue()->getCuePicture()->getPositionX() - tipBefore.x, 14.625f, 1e-3f);
    // The shift is perpendicular to the aim, so with the cue pointing up the y position must not
    // change.
    EXPECT_NEAR(cue()->getCuePicture()->getPositionY(), tipBefore.y, 1e-3f);
}

TEST_F(InputTest, CueBallInHandMovesByRelativeDragAndRefusesTakenPlaces)
{
    aimUp(false);
    placeBall(2, 240.0f, CUE_Y);
    MatchTestAccess::enterState(*manager, GST_MOVE_BALL);
    manager->MouseDown(b2Vec2(CUE_X, CUE_Y));
    // Onto ball 2: refused, nothing moves.
    manager->MouseMove(b2Vec2(240.0f, CUE_Y));
    EXPECT_NEAR(ballPx(0).x, CUE_X, 1e-3f);
    // Further on to a free place: measured from the same touch-down, one step.
    manager->MouseMove(b2Vec2(280.0f, CUE_Y));
    // 200 + (280 - 200) = 280. Had the refused move become the new reference point, the ball would
    // have gone only 40 px, to 240.
    EXPECT_NEAR(ballPx(0).x, 280.0f, 1e-3f);
    EXPECT_NEAR(manager->getBall(0)->getBallNode()->getPositionX(), 280.0f, 1e-3f);
    // Off the play area: refused.
    manager->MouseMove(b2Vec2(400.0f, CUE_Y));
    EXPECT_NEAR(ballPx(0).x, 280.0f, 1e-3f);
    // The ball follows the finger's movement, not its place.
    manager->MouseDown(b2Vec2(50.0f, 50.0f));
    manager->MouseMove(b2Vec2(40.0f, 60.0f));
    // The finger moves by (-10, +10), taking the ball from (280, 200) to (270, 210), about 31.6 px
    // from ball 2 and so just clear of two radii.
    EXPECT_NEAR(ballPx(0).x, 270.0f, 1e-3f);
    EXPECT_NEAR(ballPx(0).y, 210.0f, 1e-3f);
}

TEST_F(InputTest, PowerStrikesWithForceAlongTheAim)
{
    struct Case
    {
        int power;
        int applied; // 0: no shot
    };
    // Zero and negative power make no shot, and anything above 100 strikes as 100.
    const Case cases[] = {{0, 0}, {-5, 0}, {1, 1}, {50, 50}, {100, 100}, {250, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        aimUp(true);
        cue()->addAng(30.0f); // aim 120 degrees
        host.sounds.clear();
        manager->setPower(c.power);
        b2Body* body = table()->getBallBody(0);
        // No frame has run since the strike, so this is the launch velocity before any damping or
        // collision.
        const b2Vec2 v = body->GetLinearVelocity();
        if (c.applied == 0) {
            EXPECT_EQ(manager->state, GST_AIM);
            EXPECT_FALSE(table()->shotRunning);
            EXPECT_FLOAT_EQ(v.Length(), 0.0f);
            EXPECT_TRUE(cue()->cueVisible);
        } else {
            // Impulse = power x 25 / 270 N s along the unit aim.
            const float speed = static_cast<float>(c.applied) * 25.0f / 270.0f / body->GetMass();
            // The tolerance is relative because the expected speeds differ a hundredfold between
            // power 1 and power 100.
            EXPECT_NEAR(v.Length(), speed, speed * 1e-4f);
            EXPECT_NEAR(std::atan2(v.y, v.x) * 57.29578f, 120.0f, 1e-2f);
            EXPECT_EQ(manager->state, GST_SHOT);
            EXPECT_TRUE(table()->shotRunning);
            EXPECT_NE(std::find(host.sounds.begin(), host.sounds.end(), "CUE_COLLIDE_S"), host.sounds.end());
            EXPECT_FALSE(manager->getCurrentCue()->cueVisible);
            EXPECT_FLOAT_EQ(manager->getMyPlayer()->timeLimit, 40.0f);
        }
        restart();
    }
}

TEST_F(InputTest, SpinGoesToTheStrikeAndIsThenCleared)
{
    aimUp(true);
    manager->setSpin(33.0f, -22.0f);
    manager->setSpinInput(true);
    manager->setPower(40);
    // The strike closes the spin panel.
    EXPECT_EQ(manager->inputMode, 0);
    // The spin is cleared from the cue by the strike, so what was applied has to be read from the
    // ball's data.
    BallData* data = table()->getBallData(0);
    EXPECT_NEAR(data->followX, 33.0f * GameEngine::SPIN_TO_TIP, 1e-4f);
    EXPECT_NEAR(data->followY, -22.0f * GameEngine::SPIN_TO_TIP, 1e-4f);
    // Tip right of the aim: counter-clockwise spin.
    EXPECT_GT(table()->getBallBody(0)->GetAngularVelocity(), 0.0f);
    EXPECT_FLOAT_EQ(manager->getMyPlayer()->cue->spinX, 0.0f);
    EXPECT_FLOAT_EQ(manager->getMyPlayer()->cue->spinY, 0.0f);
}

TEST_F(InputTest, OnlineInputOnlyOnTheLocalTurnAndMessages)
{
    make(MODE_ONLINE, 0);
    host.finishBanner();
    clearTable(CUE_X, CUE_Y);
    cue()->setAng(CUE_X, 450.0f);
    // This refers to a vector inside the manager, so it must not be used after restart() releases
    // that manager.
    auto& sent = recording()->sent;
    sent.clear();
    manager->MouseDown(b2Vec2(150, 100));
    manager->MouseMove(b2Vec2(181.5f, 100));
    manager->MouseUp(b2Vec2(181.5f, 100));
    // The whole drag produces a single message, with power 0, which on the receiving side only
    // turns the cue.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "Control 0");
    manager->setPower(70);
    EXPECT_EQ(sent.back(), "Control 70");
    restart();

    make(MODE_ONLINE, 0);
    host.finishBanner();
    clearTable(CUE_X, CUE_Y);
    // The turn changes before the cue is aimed because cue() asks the manager for the current cue
    // on each call.
    manager->setTurnIndex(1);
    cue()->setAng(CUE_X, 450.0f);
    const float angle = cue()->cueAng;
    // Setting up the match may already have recorded messages, so the list is emptied to leave
    // only what the input below causes.
    recording()->sent.clear();
    EXPECT_FALSE(manager->MouseDown(b2Vec2(150, 100)));
    manager->MouseMove(b2Vec2(181.5f, 100));
    EXPECT_FLOAT_EQ(cue()->cueAng, angle);
    // The opponent's replayed strike sends nothing.
    manager->setPowerMsg(70);
    EXPECT_EQ(manager->state, GST_SHOT);
    EXPECT_TRUE(recording()->sent.empty());
}

TEST_F(InputTest, MoveBallOutsideAFoulAndBack)
{
    aimUp(true);
    manager->setMoveBall(true);
    EXPECT_EQ(manager->state, GST_MOVE_BALL);
    // The state to return to is remembered on entry, which is how setMoveBall(false) gets back to
    // aiming.
    EXPECT_EQ(manager->stateAfterBallInHand, GST_AIM);
    EXPECT_TRUE(manager->getBall(0)->isMoveMarkerVisible());
    EXPECT_FALSE(cue()->cueVisible);
    manager->setMoveBall(false);
    EXPECT_EQ(manager->state, GST_AIM);
    EXPECT_FALSE(manager->getBall(0)->isMoveMarkerVisible());
    EXPECT_TRUE(cue()->cueVisible);
}

TEST_F(InputTest, ReplayedAimAndReverseAim)
{
    aimUp(true);
    // The cosine and sine of 45 degrees are both the square root of 0.5, so the vector and the
    // angle passed below agree.
    const float d = std::sqrt(0.5f);
    manager->setCueRotate(d, d, 45.0f);
    EXPECT_FLOAT_EQ(cue()->cueAng, 45.0f);
    EXPECT_FLOAT_EQ(cue()->getCuePicture()->getRotation(), 135.0f);
    manager->setCueAngReverse(CUE_X, 100.0f); // away from a point below: up
    EXPECT_NEAR(cue()->cueAng, 90.0f, 1e-3f);
    EXPECT_NEAR(cue()->dirX, 0.0f, 1e-5f);
    EXPECT_NEAR(cue()->dirY, 1.0f, 1e-5f);
    // Aiming at the ball's own centre keeps a usable direction along +x.
    cue()->setAng(CUE_X, CUE_Y);
    EXPECT_FLOAT_EQ(cue()->cueAng, 0.0f);
    EXPECT_FLOAT_EQ(cue()->dirX, 1.0f);
}
