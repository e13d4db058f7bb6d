/*
 * Builds the nodes that show one ball, moves them with its physics body and turns touches on it
 * into calls on the match manager. init must succeed before step has anything to move; from then
 * on each step reads the body's position and velocity, places button and shadow, and adds a small
 * turn to the model. The pictures and the mesh are children of the button, so moving the button
 * moves them too, while the shadow is a separate node that is placed on its own. Touches take the
 * other direction: OnClick_Ball filters them by game state, then passes table coordinates to the
 * manager or the ball to the cue.
 */
#include "Ball/GameBall.h"

#include "Ball/Md2Model.h"

#include "app/utils.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "match/GameCue.h"
#include "match/GameManager.h"
#include "match/MatchHost.h"
#include "physics/BallData.h"
#include "physics/GameEngine.h"
#include "ui/TouchSprite.h"

#include <box2d/b2_body.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float EPSILON = 1.1920929e-7f;
// Converts the body's angular velocity into the z part of the roll axis: about -0.109 per unit, so
// a spin of 9.19 gives roughly -1, as long as the in-plane part of the axis.
constexpr float SPIN_TO_AXIS_Z = -10.0f / 91.89151f;

// A sprite of `file` with the given opacity, or null when the picture is missing.
engine::Sprite* picture(const char* file, uint8_t opacity)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (sprite)
        sprite->setOpacity(opacity);
    return sprite;
}

// Scale that makes `sprite` BALL_SIZE wide.
float ballScale(const engine::Sprite* sprite)
{
    // A sprite without width keeps scale 1, which avoids a division by zero. A picture 58.5 wide
    // gets 0.5.
    const float width = sprite->getContentSize().width;
    return width > 0.0f ? GameBall::BALL_SIZE / width : 1.0f;
}

} // namespace

GameBall* GameBall::create(GameManager* manager, int ballNumber)
{
    auto* ball = new GameBall(manager);
    return engine::autoreleaseIf(ball, ball->init(ballNumber));
}

GameBall::GameBall(GameManager* owner)
{
    manager = owner;
}

bool GameBall::initBall(GameManager* owner, int ballNumber)
{
    manager = owner;
    return init(ballNumber);
}

std::string GameBall::textureName(int ballNumber)
{
    char name[32];
    if (ballNumber <= 9)
        std::snprintf(name, sizeof name, "md/ball_0%d.png", ballNumber);
    else
        std::snprintf(name, sizeof name, "md/ball_%d.png", ballNumber);
    return name;
}

bool GameBall::init(int n)
{
    // A ballButton that is already set means the ball has been built, so a second call fails
    // instead of adding every part again.
    if (!Node::init() || n < 0 || n > 15 || ballButton)
        return false;
    ballNumber = n;
    m_dragging = false;
    m_rotateX = m_rotateY = m_rotateZ = m_stepAngle = 0.0f;

    // The button has no picture of its own: an empty sprite stands for the normal one.
    TouchSprite* button = TouchSprite::createWithSprites(engine::Sprite::create(), nullptr, nullptr, this,
                                                         click_selector(GameBall::OnClick_Ball));
    if (!button)
        return false;
    // The base class field holds the reference; m_button is the same object under its own type and
    // adds no reference.
    engine::assignRetained(ballButton, static_cast<engine::Node*>(button));
    m_button = button;
    m_button->setContentSize(engine::Size(BALL_SIZE, BALL_SIZE));
    m_button->setOpacity(0);
    m_button->setRotation(0.0f);
    const engine::Vec2 centre(BALL_SIZE / 2, BALL_SIZE / 2);

    if (n == 0) {
        m_moveHandle = picture("game/move001.png", 128);
        if (m_moveHandle) {
            m_moveHandle->setPosition(centre);
            // Stays hidden until setMoveMarkerVisible asks for it.
            m_moveHandle->setVisible(false);
            if (engine::Sprite* arrow = picture("game/move000.png", 128)) {
                const engine::Size size = m_moveHandle->getContentSize();
                arrow->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
                arrow->setPosition(size.width / 2 + 15.0f, size.height / 2 + 15.0f);
                // As a child of the handle, the arrow is shown, hidden and moved with it.
                m_moveHandle->addChild(arrow);
            }
            m_button->addChild(m_moveHandle);
        }
    }

    m_targetMarker = picture("game/target000.png", 150);
    if (m_targetMarker) {
        m_targetMarker->setPosition(centre);
        m_targetMarker->setScale(ballScale(m_targetMarker));
        m_button->addChild(m_targetMarker);
    }

    // Manager, engine and body may each be missing. The ball is still built then, and keeps the
    // button's default position until step finds a body.
    b2Body* body = manager && manager->getEngine() ? manager->getEngine()->getBallBody(n) : nullptr;
    if (body) {
        const b2Vec2 p = GameEngine::tablePx(body->GetPosition());
        m_button->setPosition(p.x, p.y);
    }

    engine::Sprite* shade = engine::Sprite::create("game/ball0.png");
    if (!shade)
        shade = engine::Sprite::create(); // keeps the shadow layer's bookkeeping without a picture
    if (!shade)
        return false;
    shade->setColor(engine::Color3B(0, 0, 0));
    shade->setOpacity(64);
    // The shadow is 85% of the ball's width, about 24.9 px of 29.25. Its offset is not applied
    // here but by step.
    shade->setScale(ballScale(shade) * 0.85f);
    shade->setPosition(m_button->getPosition());
    engine::assignRetained(shadow, static_cast<engine::Node*>(shade));
    m_shadowSprite = shade;

    m_model = Md2Model::create();
    if (m_model) {
        std::string texture = textureName(n);
        // A failed load does not fail init: the model node stays as a child without a mesh, and
        // the ball can still be touched and moved.
        if (!m_model->Load("md/ball.md2", texture.data()))
            std::fprintf(stderr, "GameBall: the mesh of ball %d cannot be loaded; it is not drawn\n", n);
        m_model->setPosition(centre);
        // A random face up, different for every ball: 45-134 degrees about x, then half a turn about z.
        const float degrees = float(utils::rand() % 90 + 45);
        // SetRotate adds to the orientation, so these two calls combine, the turn about x first
        // and the one about z second.
        m_model->SetRotate(1.0f, 0.0f, 0.0f, degrees * PI / 180.0f);
        m_model->SetRotate(0.0f, 0.0f, 1.0f, PI);
        m_button->addChild(m_model);
    }

    m_highlight = picture("game/light.png", 196);
    if (m_highlight) {
        m_highlight->setScale(1.5f);
        m_highlight->setPosition(7.0f, 20.0f);
        m_button->addChild(m_highlight);
    }
    return true;
}

void GameBall::step(float)
{
    GameEngine* world = manager ? manager->getEngine() : nullptr;
    b2Body* body = world ? world->getBallBody(ballNumber) : nullptr;
    // The shadow needs no test of its own: a successful init has set both button and shadow.
    if (!body || !m_button)
        return;

    const b2Vec2 p = GameEngine::tablePx(body->GetPosition());
    m_button->setPosition(p.x, p.y);
    shadow->setPosition(m_button->getPosition() + engine::Vec2(SHADOW_OFFSET_X, SHADOW_OFFSET_Y));

    const b2Vec2 v = body->GetLinearVelocity();
    const float speed = v.Length(); // m/s
    b2Vec2 n = v;
    // Makes the direction a unit vector; below EPSILON the division is skipped and the tiny
    // velocity is used as it is. A velocity of (3, 4) has speed 5 and gives (0.6, 0.8), hence the
    // roll axis (0.8, -0.6).
    if (speed >= EPSILON)
        n *= 1.0f / speed;
    if (n.x == 0.0f && n.y == 0.0f)
        return; // at rest: the ball keeps its face

    // The roll axis lies in the table plane, perpendicular to the motion; a
    // component of the motion that is (almost) zero leaves its axis part as it was.
    if (std::fabs(n.y) >= EPSILON)
        m_rotateX = n.y;
    if (std::fabs(n.x) >= EPSILON)
        m_rotateY = -n.x;
    // The spin about the vertical tilts the roll axis. It also lengthens it, and since
    // Matrix4::rotate normalizes the quaternion and not the axis, a longer axis gives a larger
    // turn.
    m_rotateZ = body->GetAngle() == 0.0f ? 0.0f : body->GetAngularVelocity() * SPIN_TO_AXIS_Z;
    // The turn grows with speed and takes no account of dt, so step has to run at the fixed
    // physics rate. At 2 m/s it is -61 degrees, about -1.06 radians.
    m_stepAngle = -speed * ROLL_RADIANS_PER_METRE_PER_SECOND;
    if (m_model)
        m_model->SetRotate(m_rotateX, m_rotateY, m_rotateZ, m_stepAngle);
}

void GameBall::resetState()
{
    if (!m_model)
        return;
    // Both turns are added to the orientation the model already has: a quarter turn about x, then
    // half a turn about z.
    m_model->SetRotate(1.0f, 0.0f, 0.0f, PI / 2);
    m_model->SetRotate(0.0f, 0.0f, 1.0f, PI);
}

void GameBall::setTargetMarkerBig(bool big)
{
    MatchBall::setTargetMarkerBig(big);
    // The scale is worked out from the picture each time, so repeated calls do not add up. Big
    // adds 0.5 to the factor: 0.5 becomes 1.0.
    if (m_targetMarker)
        m_targetMarker->setScale(ballScale(m_targetMarker) + (big ? 0.5f : 0.0f));
}

void GameBall::setMoveMarkerVisible(bool visible)
{
    MatchBall::setMoveMarkerVisible(visible);
    if (m_moveHandle)
        m_moveHandle->setVisible(visible);
}

engine::Vec2 GameBall::touchPoint(engine::Touch* touch) const
{
    if (!touch)
        return {};
    const engine::Node* layer = m_button ? m_button->getParent() : nullptr;
    // A button that is not on a layer yet has no table space to convert to, so the touch's own
    // location is used.
    return layer ? layer->convertTouchToNodeSpace(touch) : touch->getLocation();
}

bool GameBall::isOnTable() const
{
    const BallData* data = getBallData();
    return data && data->onTable;
}

bool GameBall::OnClick_Ball(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside)
{
    if (!manager)
        return false;
    MatchHost* scene = manager->getScene();
    if (scene && !scene->isTouchEnabled())
        return false;
    // In an online match the balls do not react while the other side is playing.
    if (manager->gameMode == MODE_ONLINE && manager->isRemoteTurn())
        return false;

    // The manager measures drags by relative movement in table px; the button
    // itself moves with the ball, so its own space would not do.
    const engine::Vec2 pt = touchPoint(touch);
    const b2Vec2 p(pt.x, pt.y);
    const bool cueBall = ballNumber == 0;

    // The cue ball can be dragged, so a touch that began on it is followed even when the finger
    // leaves the button; any other outside touch is refused. For a numbered ball an outside touch
    // goes to the manager as a press at that point, before acceptsTouch is asked.
    if (cueBall) {
        if (!inside && (phase == CLICK_BEGAN || !m_dragging))
            return false;
    } else if (!inside) {
        manager->MouseDown(p);
        return false;
    }

    if (!manager->acceptsTouch(GameManager::TouchTarget::BALL))
        return false;

    switch (phase) {
    case CLICK_BEGAN:
        if (!cueBall)
            return isOnTable();
        // Set before the manager is called; from here on, moves outside the button are accepted
        // until CLICK_ENDED clears the flag.
        m_dragging = true;
        // With inputMode 1 the spin input is toggled only on release, in the other modes on press
        // and again on release.
        if (manager->inputMode != 1)
            OnClick_BallEnd();
        manager->MouseDown(p);
        return true;
    case CLICK_MOVED:
        if (!cueBall)
            return isOnTable();
        manager->MouseMove(p);
        return true;
    case CLICK_ENDED:
        if (cueBall) {
            m_dragging = false;
            OnClick_BallEnd();
            return true;
        }
        if (!isOnTable())
            return false;
        // A tap on a numbered ball that is on the table hands the ball to the current cue. The tap
        // returns true even when there is no cue.
        if (GameCue* cue = manager->getCurrentCue()) {
            cue->setAng(this);
            cue->addAng(0.0f);
        }
        return true;
    }
    return false;
}

void GameBall::OnClick_BallEnd()
{
    // Without a scene the toggle is skipped, although the call itself goes to the manager.
    if (manager && manager->getScene())
        manager->toggleSpinInput();
}
