/*
 * Checks the ball nodes of a match against a real manager and physics table: how they are built,
 * how they roll with their bodies, and how touches on them reach the manager and the cue. The
 * fixture writes small mesh and picture files to a temporary folder, then builds a match that is
 * already in the aiming state. Rolling tests set a body's velocity, run a step and compare the
 * model's orientation with a product of expected rotations. Touch tests call the ball's click
 * handler directly and read what the manager, the cue and the host recorded.
 */
#include "match/tests/MatchTestAccess.h"
#include "Ball/BallTableHost.h"
#include "Ball/GameBall.h"
#include "Ball/Md2Model.h"

#include "Md2TestFile.h"

#include "app/utils.h"
#include "engine/AutoreleasePool.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/MatchHost.h"
#include "physics/BallData.h"
#include "physics/GameEngine.h"
#include "ui/TouchSprite.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace balltest;

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// About 0.532 rad. The turn grows with speed, so a ball at 2 m/s turns 61 degrees in a tick.
constexpr float ROLL = 30.5f * 0.017453292f; // radians per tick at 1 m/s

// A thin play scene: the three layers, ball nodes from the ball presentation,
// and a record of what the balls ask of it.
class BallHost : public BallTableHost
{
public:
    // Tests clear the flag to make the scene refuse touches.
    bool isTouchEnabled() override { return touchEnabled; }
    // Each switch of the spin input the ball's touches cause.
    void spinInputChanged(bool) override { ++spinEnds; }

    bool touchEnabled = true;
    // Counts calls whatever their argument. The host outlives a rebuilt match, so the count
    // carries on across calls of make.
    int spinEnds = 0;
};

// Expected orientations are products of these matrices, read right to left: the rightmost turn is
// applied first.
Matrix4 rotation(float angle, float x, float y, float z)
{
    Matrix4 m;
    m.rotate(angle, x, y, z);
    return m;
}

// The tolerance is absolute and applies to each element; it absorbs the rounding of multiplied
// float matrices.
void expectNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

class GameBallTest : public ::testing::Test
{
protected:
    // The resource root and the files must be in place before make, because the balls load their
    // mesh and pictures while the match is built.
    void SetUp() override
    {
        engine::FileUtils::getInstance()->setResourceRoot(folder.path());
        Md2Description mesh;
        mesh.texCoords = {{0, 0}, {64, 0}, {0, 64}};
        mesh.triangles = {{0, 1, 2, 0, 1, 2}};
        Md2Frame frame;
        // A stored byte b decodes to b / 255 - 0.5, so 0 becomes -0.5 and 255 becomes 0.5. The
        // first vertex, (0, 0, 255), is (-0.5, -0.5, 0.5) in file units, before the model scale.
        frame.scale = {1.0f / 255, 1.0f / 255, 1.0f / 255};
        frame.translate = {-0.5f, -0.5f, -0.5f};
        frame.vertices = {{0, 0, 255}, {255, 0, 128}, {0, 255, 128}};
        mesh.frames = {frame};
        folder.write("md/ball.md2", writeMd2(mesh));
        // The names come from the same function the balls use, so each of the 16 balls finds its
        // own texture.
        for (int i = 0; i < 16; ++i)
            folder.write(GameBall::textureName(i), pngHeader(64, 64));
        folder.write("game/ball0.png", pngHeader(64, 64));
        folder.write("game/target000.png", pngHeader(39, 39));
        folder.write("game/light.png", pngHeader(20, 20));
        folder.write("game/move001.png", pngHeader(40, 30));
        folder.write("game/move000.png", pngHeader(16, 16));

        engine::Director* director = engine::Director::getInstance();
        // Window and design area have the same size, so converting a touch between them involves
        // no scaling.
        director->setFrameSize(480, 800);
        director->setDesignResolutionSize(480, 800, engine::ResolutionPolicy::SHOW_ALL);
        make(MODE_TWO_PLAYER);
    }
    // The match goes first and the pool is drained next, so that nodes are let go before the
    // texture cache and the director they use are destroyed.
    void TearDown() override
    {
        destroyManager();
        engine::AutoreleasePool::getInstance()->drain();
        engine::TextureCache::destroyInstance();
        engine::Director::purge();
        engine::FileUtils::destroyInstance();
    }

    // Replaces the current match, so ball, body and cue pointers taken before the call are stale
    // afterwards. The match ends up in the aiming state, which the touch tests need; the host and
    // its counters are kept.
    void make(int mode)
    {
        destroyManager();
        manager = new GameManager(&host, mode, 0);
        manager->onEnter();
        engine::AutoreleasePool::getInstance()->drain();
        manager->initGame();
        MatchTestAccess::enterState(*manager, GST_AIM);
    }
    void destroyManager()
    {
        // SetUp reaches this through make before there is a manager.
        if (!manager)
            return;
        if (manager->isRunning())
            manager->onExit();
        // Gives up the reference that came with new. Clearing the pointer makes a second call
        // harmless.
        manager->release();
        manager = nullptr;
    }

    // The cast is unchecked; it holds because this host's ball nodes come from the ball
    // presentation.
    GameBall* ball(int n) { return static_cast<GameBall*>(manager->getBall(n)); }
    GameEngine* table() { return manager->getEngine(); }
    b2Body* body(int n) { return table()->getBallBody(n); }

    // A touch at (x, y) in design units (the table px of the ball layer).
    engine::Touch* touchAt(float x, float y)
    {
        auto* touch = new engine::Touch();
        touch->autorelease();
        // A touch carries view coordinates, so the design point is converted first; the ball's
        // handler then arrives back at (x, y).
        const engine::Vec2 view = engine::Director::getInstance()->convertToUI(engine::Vec2(x, y));
        touch->setTouchInfo(1, view.x, view.y);
        return touch;
    }
    bool click(int n, tagCLICK_EVENT_ID phase, bool inside, float x, float y)
    {
        // Calling the handler directly skips the button's hit test, so `inside` is whatever the
        // test states, even when the point says otherwise.
        return ball(n)->OnClick_Ball(ball(n)->getBallButton(), touchAt(x, y), phase, 0, inside);
    }

    TempFolder folder;
    BallHost host;
    GameManager* manager = nullptr;
};

} // namespace

TEST_F(GameBallTest, TextureNamesByBallNumber)
{
    // The cases straddle the step from 9 to 10, where the padding zero has to disappear.
    const struct
    {
        int n;
        const char* name;
    } cases[] = {{0, "md/ball_00.png"},
                 {7, "md/ball_07.png"},
                 {9, "md/ball_09.png"},
                 {10, "md/ball_10.png"},
                 {15, "md/ball_15.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(GameBall::textureName(c.n), c.name);
}

TEST_F(GameBallTest, BuildsButtonPicturesAndModel)
{
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        GameBall* b = ball(n);
        ASSERT_NE(b, nullptr);
        TouchSprite* button = b->getBallButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(b->getBallNode(), button);
        EXPECT_EQ(button->getParent(), host.ballLayer);
        EXPECT_EQ(button->getContentSize().width, 29.25f);
        EXPECT_EQ(button->getContentSize().height, 29.25f);
        // The button itself is invisible; what the player sees are its children, such as the mesh
        // and the highlight.
        EXPECT_EQ(button->getOpacity(), 0);
        EXPECT_TRUE(button->getTouchEnable());

        Md2Model* model = b->getModel();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->isLoaded());
        EXPECT_EQ(model->getParent(), button);
        // Half of 29.25, the centre of the button.
        EXPECT_EQ(model->getPosition(), engine::Vec2(14.625f, 14.625f));
        ASSERT_NE(model->getTexture(), nullptr);
        EXPECT_EQ(model->getTexture(), engine::TextureCache::getInstance()->textureForKey(GameBall::textureName(n)));

        engine::Sprite* shade = b->getShadowSprite();
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(b->getShadow(), shade);
        EXPECT_EQ(shade->getParent(), host.shadowLayer);
        EXPECT_EQ(shade->getColor(), engine::Color3B(0, 0, 0));
        EXPECT_EQ(shade->getOpacity(), 64);
        // Scales a 64 px picture to the ball's 29.25 units and then to 85 percent of that, about
        // 24.9 units across.
        EXPECT_FLOAT_EQ(shade->getScale(), 29.25f / 64 * 0.85f);

        ASSERT_NE(b->getTargetMarker(), nullptr);
        EXPECT_EQ(b->getTargetMarker()->getParent(), button);
        EXPECT_EQ(b->getTargetMarker()->getOpacity(), 150);
        EXPECT_FLOAT_EQ(b->getTargetMarker()->getScale(), 0.75f);
        EXPECT_EQ(b->getTargetMarker()->getPosition(), engine::Vec2(14.625f, 14.625f));

        ASSERT_NE(b->getHighlight(), nullptr);
        EXPECT_EQ(b->getHighlight()->getParent(), button);
        EXPECT_EQ(b->getHighlight()->getOpacity(), 196);
        EXPECT_FLOAT_EQ(b->getHighlight()->getScale(), 1.5f);
        EXPECT_EQ(b->getHighlight()->getPosition(), engine::Vec2(7, 20));
        // The highlight lies over the ball, so the shading stays put while the ball turns.
        const auto& children = button->getChildren();
        // Yields a position in the child list, where a later child is drawn over an earlier one of
        // the same order.
        const auto at = [&](const engine::Node* node) { return std::find(children.begin(), children.end(), node); };
        EXPECT_LT(at(model), at(b->getHighlight()));

        if (n == 0) {
            engine::Sprite* handle = b->getMoveHandle();
            ASSERT_NE(handle, nullptr);
            EXPECT_FALSE(handle->isVisible());
            EXPECT_EQ(handle->getOpacity(), 128);
            ASSERT_EQ(handle->getChildrenCount(), 1u);
            const engine::Node* arrow = handle->getChildren()[0];
            EXPECT_EQ(arrow->getAnchorPoint(), engine::Vec2(0, 0));
            // Half of the 40 x 30 handle picture, (20, 15), plus 15 each way gives (35, 30).
            EXPECT_EQ(arrow->getPosition(), engine::Vec2(20 + 15, 15 + 15));
            EXPECT_EQ(arrow->getOpacity(), 128);
        } else {
            EXPECT_EQ(b->getMoveHandle(), nullptr);
        }
    }
}

TEST_F(GameBallTest, StartsWithARandomFaceUp)
{
    for (int n = 0; n < 16; ++n) {
        SCOPED_TRACE(n);
        const Md2Model* model = ball(n)->getModel();
        // 45-134 degrees about x, then half a turn about z.
        const float tilt = model->getRotateAngle() - PI;
        // The model's angle is the plain sum of both turns, so taking off the half turn leaves the
        // tilt. A sum of 270 degrees, for example, means a tilt of 90.
        const float degrees = tilt * 180.0f / PI;
        EXPECT_GE(degrees, 45.0f - 1e-3f);
        EXPECT_LE(degrees, 134.0f + 1e-3f);
        EXPECT_NEAR(degrees, std::round(degrees), 1e-3f);
        expectNear(model->getOrientation(), rotation(PI, 0, 0, 1) * rotation(tilt, 1, 0, 0));
        EXPECT_EQ(ball(n)->getRotateX(), 0.0f);
        EXPECT_EQ(ball(n)->getStepAngle(), 0.0f);
    }
}

TEST_F(GameBallTest, FollowsTheBodyInTablePixels)
{
    // This moves only the physics body; the button and the shadow follow at the next step.
    table()->setBallPos(5, 123.0f, 456.0f);
    ball(5)->step();
    EXPECT_NEAR(ball(5)->getBallButton()->getPositionX(), 123.0f, 1e-3f);
    EXPECT_NEAR(ball(5)->getBallButton()->getPositionY(), 456.0f, 1e-3f);
    // The shadow sits 4 px right of the ball and 4 px below it: 123 + 4 and 456 - 4.
    EXPECT_NEAR(ball(5)->getShadow()->getPositionX(), 127.0f, 1e-3f);
    EXPECT_NEAR(ball(5)->getShadow()->getPositionY(), 452.0f, 1e-3f);
}

TEST_F(GameBallTest, ABallAtRestKeepsItsFace)
{
    GameBall* b = ball(3);
    const Matrix4 before = b->getModel()->getOrientation();
    const float angle = b->getModel()->getRotateAngle();
    for (int i = 0; i < 10; ++i)
        b->step();
    // Compared exactly, so even a tiny drift over the ten steps would show.
    EXPECT_EQ(b->getModel()->getOrientation(), before);
    EXPECT_EQ(b->getModel()->getRotateAngle(), angle);
    EXPECT_EQ(b->getStepAngle(), 0.0f);
}

// One rolling case: the motion given to the body and the axis the ball must report after one step.
struct RollCase
{
    const char* name;
    b2Vec2 previous; // velocity of an earlier tick (0, 0: none)
    b2Vec2 velocity; // m/s
    float bodyAngle; // rad
    float spin;      // rad/s
    float axisX, axisY, axisZ;
};

TEST_F(GameBallTest, RollsAboutTheAxisAcrossTheMotion)
{
    // For a velocity (vx, vy) the axis is (vy, -vx) divided by the speed: (0.3, 0.4) has speed 0.5
    // and gives (0.8, -0.6). A component of the velocity that is zero leaves its part of the axis
    // as the earlier tick set it, so +x after that diagonal gives (0.8, -1), which is not of unit
    // length. Spin adds a z part only when the body's angle is not zero; 5 rad/s gives about
    // -0.544.
    const RollCase cases[] = {
        {"along +x", {0, 0}, {1, 0}, 0, 0, 0, -1, 0},
        {"along -x", {0, 0}, {-2.5f, 0}, 0, 0, 0, 1, 0},
        {"along +y", {0, 0}, {0, 3}, 0, 0, 1, 0, 0},
        {"along -y", {0, 0}, {0, -0.5f}, 0, 0, -1, 0, 0},
        {"diagonal", {0, 0}, {0.3f, 0.4f}, 0, 0, 0.8f, -0.6f, 0},
        {"along +x after a diagonal keeps axis x", {0.3f, 0.4f}, {1, 0}, 0, 0, 0.8f, -1, 0},
        {"along +y after a diagonal keeps axis y", {0.3f, 0.4f}, {0, 1}, 0, 0, 1, -0.6f, 0},
        {"spin on an unturned body is ignored", {0, 0}, {1, 0}, 0, 5, 0, -1, 0},
        {"spin on a turned body tilts the axis", {0, 0}, {1, 0}, 0.5f, 5, 0, -1, 5 * -10.0f / 91.89151f},
    };
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The axis persists between steps, so each case needs new balls or the one before would
        // leak into it.
        make(MODE_TWO_PLAYER);
        GameBall* b = ball(4);
        b2Body* ballBody = body(4);
        // An extra step with the earlier velocity leaves its axis behind for the step under test.
        if (c.previous.x != 0 || c.previous.y != 0) {
            ballBody->SetLinearVelocity(c.previous);
            b->step();
        }
        ballBody->SetTransform(ballBody->GetPosition(), c.bodyAngle);
        ballBody->SetLinearVelocity(c.velocity);
        ballBody->SetAngularVelocity(c.spin);
        // Taken after the earlier step, so the comparison below covers exactly one tick.
        const Matrix4 before = b->getModel()->getOrientation();
        const float angleBefore = b->getModel()->getRotateAngle();
        b->step();

        EXPECT_NEAR(b->getRotateX(), c.axisX, 1e-6f);
        EXPECT_NEAR(b->getRotateY(), c.axisY, 1e-6f);
        EXPECT_NEAR(b->getRotateZ(), c.axisZ, 1e-6f);
        // The angle is negative and uses the linear speed alone: 0.5 m/s gives -15.25 degrees,
        // about -0.266 rad, and spin does not change it.
        const float expectedAngle = -c.velocity.Length() * ROLL;
        EXPECT_NEAR(b->getStepAngle(), expectedAngle, 1e-6f);
        EXPECT_NEAR(b->getModel()->getRotateAngle() - angleBefore, expectedAngle, 1e-5f);
        // The new turn stands on the left because it is applied after all turns already in the
        // orientation.
        expectNear(b->getModel()->getOrientation(), rotation(expectedAngle, c.axisX, c.axisY, c.axisZ) * before);
    }
}

TEST_F(GameBallTest, TheFaceTowardsTheViewerTurnsWithTheMotion)
{
    // Along +x at 1 m/s: -30.5 degrees about (0, -1, 0) a tick, so the point
    // nearest the viewer (+z) moves towards +x, as a rolling ball's does.
    const struct
    {
        b2Vec2 velocity;
        Vector3 direction;
    } cases[] = {{{1, 0}, {1, 0, 0}}, {{-1, 0}, {-1, 0, 0}}, {{0, 1}, {0, 1, 0}}, {{0, -1}, {0, -1, 0}}};
    for (const auto& c : cases) {
        make(MODE_TWO_PLAYER);
        GameBall* b = ball(6);
        body(6)->SetLinearVelocity(c.velocity);
        // Turn the mesh so its first frame's top looks at the viewer, then roll.
        const Matrix4 start = b->getModel()->getOrientation();
        b->step();
        // The orientation after the step is turn * start, so multiplying by the inverse of start
        // leaves the turn of this tick alone, whatever random face the ball began with.
        const Matrix4 turn = b->getModel()->getOrientation() * Matrix4(start).invertGeneral();
        const Vector3 top = turn * Vector3(0, 0, 1);
        // A turn of 30.5 degrees carries the point (0, 0, 1) about 0.508 along the motion and
        // leaves about 0.862 of it towards the viewer.
        EXPECT_NEAR(top.dot(c.direction), std::sin(ROLL), 1e-5f);
        EXPECT_NEAR(top.z, std::cos(ROLL), 1e-5f);
    }
}

TEST_F(GameBallTest, RollsWithARealShotAndStopsTurningAtRest)
{
    // The cue ball struck along +x on the physics engine; every tick's turn
    // is the body's speed in that tick times the rolling rate.
    table()->setBallPos(0, 100.0f, 150.0f);
    GameBall* cueBall = ball(0);
    // The random starting face already has an angle, so only the difference is checked.
    const float startAngle = cueBall->getModel()->getRotateAngle();
    table()->applyForce(0, 30.0f, 0.0f, 0.0f, 0.0f);
    float expected = 0.0f;
    float x = body(0)->GetPosition().x;
    int movingTicks = 0;
    // 600 ticks are 10 seconds of play, in which the ball has to come to rest for the checks after
    // the loop.
    for (int tick = 0; tick < 600; ++tick) {
        table()->tick(1.0f / 60.0f); // steps every ball from the manager's StepEnd
        const b2Vec2 v = body(0)->GetLinearVelocity();
        expected += -v.Length() * ROLL;
        if (v.Length() > 0.0f)
            ++movingTicks;
        EXPECT_NEAR(cueBall->getBallButton()->getPositionX(), GameEngine::tablePx(body(0)->GetPosition()).x, 1e-3f);
    }
    // Without this, a ball that never moved would meet the angle check with 0 on both sides.
    EXPECT_GT(movingTicks, 10);
    EXPECT_GT(body(0)->GetPosition().x, x);
    // Looser than the single-step checks because rounding adds up over hundreds of summed turns.
    EXPECT_NEAR(cueBall->getModel()->getRotateAngle() - startAngle, expected, 1e-3f);
    // The axis of the last moving tick is kept at rest. A ball that was last moving along -x would
    // show +1 here.
    EXPECT_NEAR(cueBall->getRotateY(), -1.0f, 1e-4f);

    // Stopped: more ticks leave the face as it is.
    ASSERT_EQ(body(0)->GetLinearVelocity().Length(), 0.0f);
    const Matrix4 rest = cueBall->getModel()->getOrientation();
    for (int tick = 0; tick < 30; ++tick)
        table()->tick(1.0f / 60.0f);
    EXPECT_EQ(cueBall->getModel()->getOrientation(), rest);
}

TEST_F(GameBallTest, ResetStateTurnsAQuarterAboutXThenAHalfAboutZ)
{
    GameBall* b = ball(2);
    const Matrix4 before = b->getModel()->getOrientation();
    b->resetState();
    // Read right to left: the face it had, a quarter turn about x, then a half turn about z.
    expectNear(b->getModel()->getOrientation(), rotation(PI, 0, 0, 1) * rotation(PI / 2, 1, 0, 0) * before);
}

TEST_F(GameBallTest, TargetMarkerAndMoveHandle)
{
    ball(3)->setTargetMarkerBig(true);
    // The big marker adds 0.5 to the normal scale, giving 1.25; switching back must restore 0.75
    // exactly once, not accumulate.
    EXPECT_FLOAT_EQ(ball(3)->getTargetMarker()->getScale(), 0.75f + 0.5f);
    ball(3)->setTargetMarkerBig(false);
    EXPECT_FLOAT_EQ(ball(3)->getTargetMarker()->getScale(), 0.75f);

    ball(0)->setMoveMarkerVisible(true);
    EXPECT_TRUE(ball(0)->getMoveHandle()->isVisible());
    EXPECT_TRUE(ball(0)->isMoveMarkerVisible());
    ball(0)->setMoveMarkerVisible(false);
    EXPECT_FALSE(ball(0)->getMoveHandle()->isVisible());
    ball(5)->setMoveMarkerVisible(true); // no handle: nothing to show
    EXPECT_EQ(ball(5)->getMoveHandle(), nullptr);
}

TEST_F(GameBallTest, MissingPicturesAndMeshLeaveABallThatStillWorks)
{
    for (const char* file :
         {"md/ball.md2", "game/ball0.png", "game/target000.png", "game/light.png", "game/move001.png"})
        std::filesystem::remove(folder.path() + file);
    // Textures loaded by the match from SetUp would otherwise still be found in the cache although
    // their files are gone.
    engine::TextureCache::destroyInstance();
    make(MODE_TWO_PLAYER);
    GameBall* b = ball(0);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->getModel()->isLoaded());
    EXPECT_EQ(b->getTargetMarker(), nullptr);
    EXPECT_EQ(b->getHighlight(), nullptr);
    EXPECT_EQ(b->getMoveHandle(), nullptr);
    ASSERT_NE(b->getShadow(), nullptr);
    body(0)->SetLinearVelocity(b2Vec2(1, 0));
    // These calls run with no loaded mesh, marker or move handle and must cope with each being
    // absent.
    b->step();
    b->resetState();
    b->setTargetMarkerBig(true);
    b->setMoveMarkerVisible(true);
    // The rolling axis is worked out even when there is no mesh to turn.
    EXPECT_NEAR(b->getRotateY(), -1.0f, 1e-6f);
}

TEST_F(GameBallTest, CueBallTouchDragsThroughTheManager)
{
    const b2Vec2 at = GameEngine::tablePx(body(0)->GetPosition());
    // Refused outside, or while not aiming.
    EXPECT_FALSE(click(0, CLICK_BEGAN, false, at.x + 40, at.y));
    // The touch that follows is on the ball, so only the state can be the reason for refusing it.
    MatchTestAccess::enterState(*manager, GST_SHOT);
    EXPECT_FALSE(click(0, CLICK_BEGAN, true, at.x, at.y));
    EXPECT_FALSE(ball(0)->isDragging());
    MatchTestAccess::enterState(*manager, GST_AIM);

    EXPECT_TRUE(click(0, CLICK_BEGAN, true, at.x + 2, at.y + 3));
    EXPECT_TRUE(ball(0)->isDragging());
    // The accepted touch-down makes one spin input call and the release makes the second; the
    // refused touches before it made none.
    EXPECT_EQ(host.spinEnds, 1);
    // The manager gets table px.
    EXPECT_NEAR(manager->touchDown.x, at.x + 2, 1e-3f);
    EXPECT_NEAR(manager->touchDown.y, at.y + 3, 1e-3f);

    // While dragging, moves off the ball still count.
    EXPECT_TRUE(click(0, CLICK_MOVED, false, at.x + 60, at.y + 3));
    EXPECT_NEAR(manager->touchDrag.x, at.x + 60, 1e-3f);
    EXPECT_TRUE(click(0, CLICK_ENDED, false, at.x + 60, at.y + 3));
    EXPECT_FALSE(ball(0)->isDragging());
    EXPECT_EQ(host.spinEnds, 2);
    // Not dragging any more: outside is refused.
    EXPECT_FALSE(click(0, CLICK_MOVED, false, at.x + 60, at.y));

    // With the spin control active a touch-down does not close it.
    manager->inputMode = 1;
    EXPECT_TRUE(click(0, CLICK_BEGAN, true, at.x, at.y));
    // Still 2 from the drag before, so this touch-down made no call.
    EXPECT_EQ(host.spinEnds, 2);
}

TEST_F(GameBallTest, ObjectBallTouchAimsTheCueAtIt)
{
    const b2Vec2 cueAt = GameEngine::tablePx(body(0)->GetPosition());
    table()->setBallPos(7, cueAt.x + 100.0f, cueAt.y + 100.0f);
    // The button has to catch up with the body that was just moved.
    ball(7)->step();
    const b2Vec2 at(cueAt.x + 100.0f, cueAt.y + 100.0f);

    EXPECT_TRUE(click(7, CLICK_BEGAN, true, at.x, at.y));
    EXPECT_TRUE(click(7, CLICK_MOVED, true, at.x, at.y));
    EXPECT_TRUE(click(7, CLICK_ENDED, true, at.x, at.y));
    GameCue* cue = manager->getCurrentCue();
    ASSERT_NE(cue, nullptr);
    // The offset (100, 100) has length 141.42, so each part of the unit direction is 0.7071.
    EXPECT_NEAR(cue->dirX, std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(cue->dirY, std::sqrt(0.5f), 1e-3f);

    // A finger that slides off the ball becomes a touch-down for the manager.
    EXPECT_FALSE(click(7, CLICK_MOVED, false, 50, 60));
    // The point arrives as a touch-down, not as a drag, although the ball received a move.
    EXPECT_NEAR(manager->touchDown.x, 50, 1e-3f);
    EXPECT_NEAR(manager->touchDown.y, 60, 1e-3f);

    // A pocketed ball does nothing.
    table()->ballRemove(7);
    ASSERT_FALSE(table()->getBallData(7)->onTable);
    // Aiming at a ball straight above the cue ball sets the direction to (0, 1). If a touch on the
    // pocketed ball still aimed, the direction would swing back to the diagonal and the last two
    // checks would fail.
    table()->setBallPos(8, cueAt.x, cueAt.y + 200.0f);
    cue->setAng(ball(8));
    EXPECT_FALSE(click(7, CLICK_BEGAN, true, at.x, at.y));
    EXPECT_FALSE(click(7, CLICK_ENDED, true, at.x, at.y));
    EXPECT_NEAR(cue->dirX, 0.0f, 1e-3f);
    EXPECT_NEAR(cue->dirY, 1.0f, 1e-3f);
}

TEST_F(GameBallTest, TouchesAreRefusedWhenTheSceneOrTheTurnSaysSo)
{
    const b2Vec2 at = GameEngine::tablePx(body(0)->GetPosition());
    host.touchEnabled = false;
    EXPECT_FALSE(click(0, CLICK_BEGAN, true, at.x, at.y));
    host.touchEnabled = true;

    make(MODE_ONLINE);
    // In an online match index 1 is the remote player's turn, and that alone must block the local
    // touch.
    manager->setTurnIndex(1);
    ASSERT_TRUE(manager->isRemoteTurn());
    EXPECT_FALSE(click(0, CLICK_BEGAN, true, at.x, at.y));
    manager->setTurnIndex(0);
    // Aiming is entered again after the turn change, so the last touch is judged on the turn and
    // not on a leftover state.
    MatchTestAccess::enterState(*manager, GST_AIM);
    EXPECT_TRUE(click(0, CLICK_BEGAN, true, at.x, at.y));
}
