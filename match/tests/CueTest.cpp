// Cue stick and guide line: laying the cue, pull-back and read-out, the power
// drag, the guide search and the aiming line.

#include "match/tests/MatchTestAccess.h"
#include "MatchFixture.h"

#include "match/CueLine.h"

#include "engine/Label.h"
#include "engine/RenderBackend.h"
#include "engine/Touch.h"

namespace {
// Where the cue ball lies in these tests, in table px; the expected tips, ghost points and line
// ends below are worked out from it.
constexpr float CUE_X = 200.0f;
constexpr float CUE_Y = 150.0f;

// Records the lines it is asked to draw.
class LineRecorder : public engine::RenderBackend
{
public:
    struct Line
    {
        engine::Vec2 from, to;
        engine::Color4F colour;
        float width;
    };
    void beginFrame(const engine::Size&, const engine::Rect&, const engine::Color4F&) override {}
    void endFrame() override {}
    void drawQuads(const engine::Texture2D*, const engine::Quad*, std::size_t, engine::BlendMode) override {}
    void drawLines(const engine::Vec2* points, std::size_t count, const engine::Color4F& colour, float width) override
    {
        // Only plain two-point lines are kept. A call with another count leaves no entry, so the
        // size checks in the tests count segments and not draw calls.
        if (count == 2)
            lines.push_back({points[0], points[1], colour, width});
    }
    void pushClip(const engine::Rect&) override {}
    void popClip() override {}
    bool isHeadless() const override { return true; }
    std::vector<Line> lines;
};

// Direction a guide picture anchored at its right end extends in, for a
// clockwise node rotation in degrees.
b2Vec2 lineDirection(float rotation)
{
    // Degrees to radians. At rotation 0 the picture extends to the left, (-1, 0); turned clockwise
    // by 90 it extends straight up, (0, 1).
    const float r = rotation * 0.017453292f;
    return b2Vec2(-std::cos(r), std::sin(r));
}
} // namespace

class CueTest : public MatchTest
{
protected:
    // Builds a fresh match with the first player to shoot, gets past the opening banner and clears
    // the table round the cue ball. The target is only stored: a test places its balls first and
    // then calls point(), so that the guide search sees them.
    void aimAt(int mode, float x, float y)
    {
        make(mode, 0);
        host.finishBanner();
        clearTable(CUE_X, CUE_Y);
        target = b2Vec2(x, y);
    }
    void point() { cue()->setAng(target.x, target.y); }
    b2Vec2 target;
    LineRecorder backend;
};

TEST_F(CueTest, CueLiesBehindTheBallAndPullsBackWithPower)
{
    // The target has the cue ball's x, so the aim is straight up and the pull-back shows in y
    // alone.
    aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
    point();
    GameCue* c = cue();
    EXPECT_FLOAT_EQ(c->cueAng, 90.0f);
    // Aim up: the tip a ball diameter below the centre, rotated to lie along -y.
    EXPECT_NEAR(c->getCuePicture()->getPositionX(), CUE_X, 1e-3f);
    EXPECT_NEAR(c->getCuePicture()->getPositionY(), CUE_Y - 29.25f, 1e-3f);
    EXPECT_FLOAT_EQ(c->getCuePicture()->getRotation(), 90.0f);
    // The shadow keeps an offset of 7 right and 7 down from the cue: the picture is expected at
    // (200, 120.75) and the shadow at (207, 113.75).
    EXPECT_NEAR(c->getCueShadow()->getPositionX(), CUE_X + 7.0f, 1e-3f);
    EXPECT_NEAR(c->getCueShadow()->getPositionY(), CUE_Y - 7.0f - 29.25f, 1e-3f);

    struct Case
    {
        float power;
        float pull;
        bool label;
        const char* text;
    };
    // The pull is half a pixel for each unit of the power after it is held to 0..100, so 150 pulls
    // 50 px and -10 pulls nothing. The text drops the fraction, 33.9 reading 33%, and at power 0
    // there is no read-out.
    const Case cases[] = {{0, 0, false, nullptr},
                          {50, 25, true, "50%"},
                          {150, 50, true, "100%"},
                          {-10, 0, false, nullptr},
                          {33.9f, 16.95f, true, "33%"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.power);
        c->setPower(k.power);
        EXPECT_FLOAT_EQ(c->power, std::clamp(k.power, 0.0f, 100.0f));
        // With the aim up, pulling back lowers y: at power 50 the tip goes from 120.75 to 95.75,
        // and the shadow moves by the same amount.
        EXPECT_NEAR(c->getCuePicture()->getPositionY(), CUE_Y - 29.25f - k.pull, 1e-3f);
        EXPECT_NEAR(c->getCueShadow()->getPositionY(), CUE_Y - 7.0f - 29.25f - k.pull, 1e-3f);
        ASSERT_NE(c->getPowerLabel(), nullptr);
        EXPECT_EQ(c->getPowerLabel()->isVisible(), k.label);
        if (k.text) {
            EXPECT_EQ(c->getPowerText(), k.text);
        }
    }
    // Hiding the cue hides the read-out.
    c->setPower(40);
    c->setVisible(false);
    EXPECT_FALSE(c->getPowerLabel()->isVisible());
    EXPECT_FALSE(c->getCuePicture()->isVisible());
}

TEST_F(CueTest, GuideSearchFindsTheFirstBallOrTheCushion)
{
    struct Ball
    {
        int number;
        float x, y;
    };
    struct Case
    {
        const char* name;
        std::vector<Ball> balls;
        b2Vec2 aim;
        int target;
        float offset; // expected |overlap|
        b2Vec2 ghost;
    };
    // A ghost point is the cue ball's centre at contact. For a full hit it lies 29.25 px short of
    // the ball, 400 - 29.25 = 370.75. With no ball met it is where the centre reaches the cushion:
    // aiming at 45 degrees from (200, 150), x grows by 149.375 to 349.375 and y by as much, to
    // 299.375. The ball 40 px to the side is missed because contact needs less than 29.25.
    const Case cases[] = {
        {"full-ball contact", {{5, CUE_X, 400}}, {CUE_X, 400}, 5, 29.25f, {CUE_X, 400 - 29.25f}},
        {"nearer of two balls on the line",
         {{3, CUE_X, 500}, {12, CUE_X, 350}},
         {CUE_X, 600},
         12,
         29.25f,
         {CUE_X, 350 - 29.25f}},
        {"lower number does not win over nearer",
         {{12, CUE_X, 500}, {3, CUE_X, 350}},
         {CUE_X, 600},
         3,
         29.25f,
         {CUE_X, 350 - 29.25f}},
        {"a ball behind the cue ball is not met", {{5, CUE_X, 100}}, {CUE_X, 400}, 0, 0.0f, {CUE_X, 668.375f}},
        {"a ball beside the path is not met", {{5, CUE_X + 40, 400}}, {CUE_X, 400}, 0, 0.0f, {CUE_X, 668.375f}},
        {"no ball: the top cushion", {}, {CUE_X, 400}, 0, 0.0f, {CUE_X, 668.375f}},
        {"no ball: the right cushion", {}, {300, 250}, 0, 0.0f, {349.375f, 299.375f}},
        {"no ball: the bottom cushion", {}, {CUE_X, 100}, 0, 0.0f, {CUE_X, 59.625f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aimAt(MODE_TWO_PLAYER, c.aim.x, c.aim.y);
        // Balls go down before the cue is pointed, as the search result is read straight after
        // point().
        for (const Ball& b : c.balls)
            placeBall(b.number, b.x, b.y);
        point();
        EXPECT_EQ(cue()->targetBall, c.target);
        EXPECT_NEAR(cue()->targetOffset, c.offset, 1e-2f);
        EXPECT_NEAR(cue()->ghostX, c.ghost.x, 1e-2f);
        EXPECT_NEAR(cue()->ghostY, c.ghost.y, 1e-2f);
        // Each case builds its own match in aimAt, so the one just used is put away before the
        // next.
        restart();
    }
}

TEST_F(CueTest, GuideLinesShowFullAndThinContacts)
{
    struct Case
    {
        const char* name;
        float ballX;
        float objectScale;
        float glanceScale;
    };
    // The object line's scale is the overlap over the contact distance, and the glance line takes
    // the rest. A ball 29 px to the side overlaps by 0.25 of 29.25, so nearly all the length goes
    // to the glance; at 14.625 px the two share it equally.
    const Case cases[] = {
        {"full ball: object line full, no glance", CUE_X, 1.0f, 0.0f},
        {"graze on the right: object short, glance long", CUE_X + 29.0f, 0.25f / 29.25f, 1.0f - 0.25f / 29.25f},
        {"graze on the left", CUE_X - 29.0f, 0.25f / 29.25f, 1.0f - 0.25f / 29.25f},
        {"half ball", CUE_X + 14.625f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
        placeBall(7, c.ballX, 400.0f);
        point();
        // The guide pictures are looked at after a draw, since drawing the aiming line also
        // settles which of them are shown.
        cue()->drawCueLine(&backend);
        ASSERT_EQ(cue()->targetBall, 7);
        engine::Sprite* objectLine = cue()->getObjectLine();
        engine::Sprite* glanceLine = cue()->getGlanceLine();
        EXPECT_TRUE(objectLine->isVisible());
        EXPECT_TRUE(glanceLine->isVisible());
        EXPECT_NEAR(objectLine->getScaleX(), c.objectScale, 2e-3f);
        EXPECT_NEAR(glanceLine->getScaleX(), c.glanceScale, 2e-3f);
        EXPECT_NEAR(objectLine->getPositionX(), c.ballX, 1e-3f);
        EXPECT_NEAR(glanceLine->getPositionX(), cue()->ghostX, 1e-3f);
        // The object line runs from the ball away from the ghost ball; the
        // glance line is square to it and points forward, on the side away
        // from the object ball.
        const b2Vec2 toBall = b2Vec2(c.ballX, 400.0f) - b2Vec2(cue()->ghostX, cue()->ghostY);
        const b2Vec2 object = lineDirection(objectLine->getRotation());
        // A dot product of 1 between unit vectors means the same direction, so this fails for a
        // line that is turned the wrong way round as well as for one that is slightly off.
        EXPECT_NEAR(b2Dot(object, (1.0f / toBall.Length()) * toBall), 1.0f, 1e-4f);
        // A full hit leaves the glance line with no length, so its direction is not checked.
        if (c.glanceScale > 0.0f) {
            const b2Vec2 glance = lineDirection(glanceLine->getRotation());
            EXPECT_NEAR(b2Dot(glance, object), 0.0f, 1e-4f);
            EXPECT_GT(glance.y, 0.0f);
            // The product is negative when the glance leans away from the ball's side. For the
            // ball 29 px to the right the object line runs about (0.99, 0.13) and the glance about
            // (-0.13, 0.99), and a negative x times 29 is below 0.
            EXPECT_LT(glance.x * (c.ballX - CUE_X), 0.0f);
        }
        restart();
    }
}

TEST_F(CueTest, AimingLineEndsAtTheGhostOrRunsItsFullLength)
{
    aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
    placeBall(5, CUE_X, 400.0f);
    point();
    cue()->drawCueLine(&backend);
    // One draw gives exactly one segment, from the cue ball's centre to the ghost point.
    ASSERT_EQ(backend.lines.size(), 1u);
    EXPECT_NEAR(backend.lines[0].from.x, CUE_X, 1e-3f);
    EXPECT_NEAR(backend.lines[0].from.y, CUE_Y, 1e-3f);
    EXPECT_NEAR(backend.lines[0].to.y, 400.0f - 29.25f, 1e-2f);
    EXPECT_FLOAT_EQ(backend.lines[0].width, 4.0f);
    EXPECT_NEAR(backend.lines[0].colour.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(backend.lines[0].colour.r, 1.0f);
    EXPECT_NEAR(cue()->getGhostBall()->getPositionY(), 400.0f - 29.25f, 1e-2f);
    EXPECT_TRUE(cue()->getGhostBall()->isVisible());

    // Fine aim: thinner and grey.
    manager->coarseAim = false;
    cue()->drawCueLine(&backend);
    // The recorder keeps its earlier lines, so the newest one is at the back.
    EXPECT_FLOAT_EQ(backend.lines.back().width, 2.0f);
    EXPECT_NEAR(backend.lines.back().colour.r, 196.0f / 255.0f, 1e-6f);

    // No ghost point: the fixed length.
    cue()->ghostX = cue()->ghostY = 0.0f;
    cue()->drawCueLine(&backend);
    EXPECT_NEAR(backend.lines.back().to.y, CUE_Y + 953.0f, 1e-2f);

    // A hidden cue draws nothing and hides its guides.
    const size_t drawn = backend.lines.size();
    cue()->setVisible(false);
    cue()->drawCueLine(&backend);
    EXPECT_EQ(backend.lines.size(), drawn);
    EXPECT_FALSE(cue()->getGhostBall()->isVisible());
    EXPECT_FALSE(cue()->getObjectLine()->isVisible());
}

TEST_F(CueTest, GuideLinesByModeAndTurn)
{
    struct Case
    {
        const char* name;
        int mode;
        int turn;
        int state;
        bool guides;
        uint8_t cueOpacity;
    };
    // The aiming line and the ghost ball are expected in every row; only the object and glance
    // lines depend on mode, turn and state. Quest mode goes without them even while aiming, and so
    // do ball in hand and the remote player's turn.
    const Case cases[] = {
        {"two-player aiming", MODE_TWO_PLAYER, 0, GST_AIM, true, 255},
        {"ready", MODE_TWO_PLAYER, 0, GST_READY, true, 255},
        {"ball in hand", MODE_TWO_PLAYER, 0, GST_MOVE_BALL, false, 255},
        {"quest: aiming line only", MODE_QUEST, 0, GST_AIM, false, 255},
        {"online, local turn", MODE_ONLINE, 0, GST_AIM, true, 255},
        {"online, remote turn: grey and half transparent", MODE_ONLINE, 1, GST_AIM, false, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aimAt(c.mode, CUE_X, 500.0f);
        placeBall(5, CUE_X + 10.0f, 400.0f);
        // The turn is set before showCue(), which is called on the player whose turn it is; the
        // cue is pointed after that.
        manager->setTurnIndex(c.turn);
        manager->getCurrentTurnPlayer()->showCue();
        point();
        MatchTestAccess::enterState(*manager, c.state);
        // The recorder lives through all rows, so it is emptied for the count of one to refer to
        // this draw alone.
        backend.lines.clear();
        cue()->drawCueLine(&backend);
        EXPECT_EQ(backend.lines.size(), 1u);
        EXPECT_TRUE(cue()->getGhostBall()->isVisible());
        EXPECT_EQ(cue()->getObjectLine()->isVisible(), c.guides);
        EXPECT_EQ(cue()->getGlanceLine()->isVisible(), c.guides);
        EXPECT_EQ(cue()->getCuePicture()->getOpacity(), c.cueOpacity);
        // What is drawn is the button's image: it must show the same.
        const engine::Sprite* drawn = cue()->getCuePicture()->getNormalImage();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->getDisplayedOpacity(), c.cueOpacity);
        if (c.cueOpacity == 128) {
            EXPECT_EQ(cue()->getCuePicture()->getColor(), engine::Color3B(128, 128, 128));
            EXPECT_EQ(drawn->getDisplayedColor(), engine::Color3B(128, 128, 128));
        }
        restart();
    }
}

TEST_F(CueTest, AimingLineOnlyWhileAiming)
{
    aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
    point();
    // Covers states on both sides of the rule: aiming and the pause keep the line, while a running
    // shot, ball in hand, the pocket choice and the wait for an acknowledgement hide it.
    for (int st : {GST_AIM, GST_PAUSED, GST_SHOT, GST_MOVE_BALL, GST_CHOOSE_POCKET, GST_WAIT_ACK}) {
        MatchTestAccess::enterState(*manager, st);
        // Drawing the manager is what brings the line node's visibility in step with the state
        // just entered.
        manager->draw(backend, engine::AffineTransform::IDENTITY());
        const bool shown = st == GST_AIM || st == GST_PAUSED;
        EXPECT_EQ(cue()->getLineNode()->isVisible(), shown) << st;
        if (!shown) {
            EXPECT_FALSE(cue()->getGhostBall()->isVisible()) << st;
        }
    }
    // The line node draws through its cue.
    MatchTestAccess::enterState(*manager, GST_AIM);
    // Drops whatever the manager's own draws recorded, so that the one line counted here comes
    // from the node.
    backend.lines.clear();
    cue()->getLineNode()->draw(backend, engine::AffineTransform::IDENTITY());
    EXPECT_EQ(backend.lines.size(), 1u);
}

TEST_F(CueTest, PowerDragOnTheCue)
{
    aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
    point();
    GameCue* c = cue();
    const engine::Vec2 start(CUE_X, 100.0f);
    // The second argument is the touch phase, 0 pressed, 1 moved, 2 released, and the third tells
    // whether the touch is on the cue.
    EXPECT_TRUE(c->onCueTouch(start, 0, true));
    EXPECT_TRUE(c->powerDrag);
    // Back (against the aim) by 25 px: half power.
    EXPECT_TRUE(c->onCueTouch(engine::Vec2(CUE_X, 75.0f), 1, true));
    // Each pixel against the aim is worth 2 of power: from y 100 to 75 is 25 px, giving 50. Going
    // forward to 85 leaves 15 px, giving 30.
    EXPECT_FLOAT_EQ(c->power, 50.0f);
    EXPECT_FLOAT_EQ(host.shownPower, 50.0f);
    // Forward by 10 px: 20 less.
    c->onCueTouch(engine::Vec2(CUE_X, 85.0f), 1, true);
    EXPECT_FLOAT_EQ(c->power, 30.0f);
    // Released: the shot at that power.
    EXPECT_TRUE(c->onCueTouch(engine::Vec2(CUE_X, 85.0f), 2, true));
    EXPECT_EQ(manager->state, GST_SHOT);
    EXPECT_FALSE(c->powerDrag);
    // The strike has used the power, so the host's display goes back to 0.
    EXPECT_FLOAT_EQ(host.shownPower, 0.0f);
    // At power 30 the impulse is 30 * 25 / 270, about 2.78; divided by the ball's mass it is the
    // speed, all of it along y because the aim is straight up. The tolerance is relative, as the
    // size of the speed depends on the mass.
    const float speed = 30.0f * 25.0f / 270.0f / table()->getBallBody(0)->GetMass();
    EXPECT_NEAR(table()->getBallBody(0)->GetLinearVelocity().y, speed, speed * 1e-4f);
}

TEST_F(CueTest, PowerDragLeavingTheCueTurnsIntoAiming)
{
    aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
    placeBall(5, CUE_X, 400.0f);
    point();
    GameCue* c = cue();
    c->onCueTouch(engine::Vec2(150.0f, 100.0f), 0, true);
    c->onCueTouch(engine::Vec2(150.0f, 80.0f), 1, true);
    // 20 px back at 2 per pixel. The press was 50 px to the side of the aim line, which adds
    // nothing to the power.
    ASSERT_FLOAT_EQ(c->power, 40.0f);
    // Off the cue, the move is no longer taken as a power drag: the call returns false and the
    // power built up is dropped, so no strike can follow from it.
    EXPECT_FALSE(c->onCueTouch(engine::Vec2(150.0f, 80.0f), 1, false));
    EXPECT_FALSE(c->powerDrag);
    EXPECT_FLOAT_EQ(c->power, 0.0f);
    EXPECT_FLOAT_EQ(host.shownPower, 0.0f);
    // The touch goes on turning the cue from where it left.
    const float angle = c->cueAng;
    // With a ball on the aim line, 315 px of drag turn the cue by 15 degrees, so 31.5 px give 1.5.
    // Below the cue ball a drag to the right turns counter-clockwise, which raises the angle.
    c->onCueTouch(engine::Vec2(181.5f, 80.0f), 1, false);
    EXPECT_NEAR(c->cueAng - angle, 1.5f, 1e-3f);
    // Releasing outside strikes nothing.
    c->onCueTouch(engine::Vec2(181.5f, 80.0f), 2, false);
    EXPECT_EQ(manager->state, GST_AIM);
}

TEST_F(CueTest, PowerDragRefusedOutsideAiming)
{
    struct Case
    {
        const char* name;
        int mode;
        int turn;
        int state;
        int inputMode;
    };
    // A press is accepted while aiming, on a local turn, with input mode 0. Each row breaks one of
    // these conditions.
    const Case cases[] = {
        {"shot running", MODE_TWO_PLAYER, 0, GST_SHOT, 0},
        {"ball in hand", MODE_TWO_PLAYER, 0, GST_MOVE_BALL, 0},
        {"spin panel open", MODE_TWO_PLAYER, 0, GST_AIM, 1},
        {"remote player's turn", MODE_ONLINE, 1, GST_AIM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aimAt(c.mode, CUE_X, 500.0f);
        manager->setTurnIndex(c.turn);
        point();
        MatchTestAccess::enterState(*manager, c.state);
        manager->inputMode = c.inputMode;
        // The press is passed as being on the cue, so the refusal can come only from the match's
        // situation and not from where the finger is.
        EXPECT_FALSE(cue()->onCueTouch(engine::Vec2(CUE_X, 100.0f), 0, true));
        EXPECT_FALSE(cue()->powerDrag);
        restart();
    }
}

TEST_F(CueTest, StraightCutGoesWhereTheGuideSays)
{
    // A cut without spin: the object ball leaves along the object line and the
    // cue ball meets it at the ghost point.
    for (float offsetX : {0.0f, 8.0f, -12.0f, 18.0f}) {
        SCOPED_TRACE(offsetX);
        aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
        placeBall(5, CUE_X + offsetX, 330.0f);
        point();
        ASSERT_EQ(cue()->targetBall, 5);
        // The guide's prediction is copied before the strike, to be compared with what the balls
        // then do. For the offset of 18 px the object line leans about 38 degrees from the aim, as
        // 18 / 29.25 is its sine.
        const b2Vec2 ghost(cue()->ghostX, cue()->ghostY);
        const b2Vec2 object = lineDirection(cue()->objectAngle);
        const b2Vec2 start = ballPx(5);
        manager->setPower(25);
        float closest = 1e9f;
        // Runs until the object ball has gone 60 px, or for 600 frames (10 s) at most, so a miss
        // ends the loop too.
        for (int i = 0; i < 600 && b2Distance(ballPx(5), start) < 60.0f; ++i) {
            manager->update(1.0f / 60.0f);
            // The distance to the ghost point counts only while the object ball is still at rest;
            // after contact the cue ball's path says nothing about where they met.
            if (b2Distance(ballPx(5), start) < 0.01f)
                closest = std::min(closest, b2Distance(ballPx(0), ghost));
        }
        const b2Vec2 moved = ballPx(5) - start;
        // A ball that hardly moved has no usable direction, and one that was missed would lead to
        // a division by zero below.
        ASSERT_GT(moved.Length(), 30.0f);
        // Rounding can carry the dot product of two unit vectors just past 1, where acos gives
        // NaN; the clamp prevents that.
        const float angle = std::acos(std::clamp(b2Dot(object, (1.0f / moved.Length()) * moved), -1.0f, 1.0f));
        EXPECT_LT(angle * 57.29578f, 3.0f);
        // Positions are sampled once a frame, so the nearest sample may be some way short of the
        // true contact; the limit of 8 px leaves room for that.
        EXPECT_LT(closest, 8.0f);
        restart();
    }
}

TEST_F(CueTest, CuePictureIsAButtonThatStartsThePowerDrag)
{
    aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
    point();
    TouchSprite* picture = cue()->getCuePicture();
    auto* touch = new engine::Touch();
    // Window pixels, y down: (200, 700) is (200, 100) on the table.
    touch->setTouchInfo(1, CUE_X, 700.0f);
    EXPECT_TRUE(picture->OnClick(picture, touch, CLICK_BEGAN, 0, true));
    EXPECT_TRUE(cue()->powerDrag);
    // 725 in the window is 75 on the table: 25 px back from the press, so half power.
    touch->moveTo(CUE_X, 725.0f);
    picture->OnClick(picture, touch, CLICK_MOVED, 0, true);
    EXPECT_FLOAT_EQ(cue()->power, 50.0f);
    touch->release();
}

TEST_F(CueTest, AimingLineFollowsTheCueLayerOnScreen)
{
    aimAt(MODE_TWO_PLAYER, CUE_X, 500.0f);
    point();
    // The cue layer drawn 10 right and 20 up: the line moves with it.
    host.cueLayer->setPosition(10.0f, 20.0f);
    // The layer is visited rather than the cue drawn directly, so that the layer's own offset
    // reaches the recorded points.
    host.cueLayer->visit(backend, engine::AffineTransform::IDENTITY());
    ASSERT_EQ(backend.lines.size(), 1u);
    EXPECT_NEAR(backend.lines[0].from.x, CUE_X + 10.0f, 1e-3f);
    EXPECT_NEAR(backend.lines[0].from.y, CUE_Y + 20.0f, 1e-3f);
    // Hiding the layer hides the line and the ghost ball.
    host.cueLayer->setVisible(false);
    cue()->drawCueLine(&backend);
    // Still the one line from before: the draw under a hidden layer added nothing.
    EXPECT_EQ(backend.lines.size(), 1u);
    EXPECT_FALSE(cue()->getGhostBall()->isVisible());
}
