/*
 * Turns a player's aim, spin and power into the placement of the cue stick and its guide lines.
 * The aiming calls end in setRotate, which lays the pictures and asks the manager for the ghost
 * point; drawCueLine later reads that point. Laying out takes a picture's current position as the
 * ball centre, so setPos has to run first, or the offset would be added twice. Touches pass
 * through OnClick_Cue to onCueTouch, which changes the power and hands it to the manager on
 * release. The fields dirX, dirY and cueAng describe one direction and must change together.
 */
#include "match/GameCue.h"

#include "match/AimMath.h"
#include "match/CueLine.h"
#include "match/GameManager.h"
#include "match/MatchBall.h"
#include "match/MatchHost.h"

#include "ui/TouchSprite.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RenderBackend.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "physics/GameEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// The picture, or an empty sprite when it cannot be loaded, so the cue
// keeps working without art (tools, tests).
engine::Sprite* makeSprite(const char* file)
{
    engine::Sprite* sprite = engine::Sprite::create(file);
    return sprite != nullptr ? sprite : engine::Sprite::create();
}
} // namespace

GameCue* GameCue::create(GameManager* manager, int cueKind)
{
    auto* cue = new GameCue();
    return engine::autoreleaseIf(cue, cue->initCue(manager, cueKind));
}

// The manager must not be null: the first aim, set below, already calls it. The pictures and the
// line node are required, while the power label may be missing, so code that uses powerLabel
// checks it.
bool GameCue::initCue(GameManager* owner, int kind)
{
    if (!Node::init())
        return false;
    manager = owner;
    cueKind = kind;
    TouchSprite* button =
        TouchSprite::create("game/cue.png", nullptr, nullptr, this, click_selector(GameCue::OnClick_Cue));
    if (button == nullptr)
        button = TouchSprite::createWithSprites(engine::Sprite::create(), nullptr, nullptr, this,
                                                click_selector(GameCue::OnClick_Cue));
    engine::assignRetained(cuePicture, button);
    engine::assignRetained(cueShadow, makeSprite("game/cue.png"));
    engine::assignRetained(ghostBall, makeSprite("game/guide_ball.png"));
    engine::assignRetained(objectLine, makeSprite("game/guide_lineY.png"));
    engine::assignRetained(glanceLine, makeSprite("game/guide_lineW.png"));
    engine::assignRetained(lineNode, CueLine::create(this));
    if (!cuePicture || !cueShadow || !ghostBall || !objectLine || !glanceLine || !lineNode)
        return false;

    cueShadow->setColor(engine::Color3B(0, 0, 0));
    cueShadow->setOpacity(96);
    // The anchor is the middle of the left edge, so the node position is the cue's tip and
    // rotation swings the stick about it.
    cueShadow->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    const float ghostWidth = ghostBall->getContentSize().width;
    // Scales the art to one ball diameter: a picture 58.5 px wide gets 0.5. An empty sprite has no
    // width and must skip the division.
    if (ghostWidth > 0.0f)
        ghostBall->setScale(CONTACT / ghostWidth);
    // Both guide lines are anchored at their right end, so that end stays on its ball while
    // drawCueLine shortens them with the x scale.
    objectLine->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    glanceLine->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    objectLine->setPosition(0.0f, 0.0f);
    glanceLine->setPosition(0.0f, 0.0f);
    // Needs the cue picture and the shadow to exist, since aiming moves both.
    setAng(nullptr);
    cuePicture->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    // The picture is drawn by the button's image child: the watcher's grey,
    // half-transparent cue must reach it.
    cuePicture->setCascadeColorEnabled(true);
    cuePicture->setCascadeOpacityEnabled(true);
    if (engine::Node* layer = manager->getCueLayer())
        layer->addChild(lineNode);

    engine::Label* label = engine::Label::create("0", "", 12.0f);
    if (label != nullptr) {
        engine::assignRetained(powerLabel, label);
        powerLabel->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        powerLabel->setPosition(12.0f, 30.0f);
        powerLabel->setRotation(-90.0f);
        powerLabel->setOpacity(128);
        powerLabel->setVisible(false);
        // As a child of the cue picture, the label moves and turns with the stick.
        cuePicture->addChild(powerLabel);
    }
    // Cleared after the first aim has run its guide search, so the cue starts without a target.
    powerDrag = false;
    targetBall = 0;
    targetOffset = 0.0f;
    return true;
}

// Detaches the nodes before dropping the references held here. For lineNode this matters most: it
// keeps a raw pointer to this cue, and left in the layer it would still be drawn after the cue is
// gone. The null checks cover an initCue that stopped halfway.
GameCue::~GameCue()
{
    engine::Node* pictures[] = {cuePicture, cueShadow, ghostBall, objectLine, glanceLine, lineNode};
    for (engine::Node* node : pictures)
        if (node != nullptr && node->getParent() != nullptr)
            node->removeFromParentAndCleanup(true);
    engine::releaseAndClear(powerLabel);
    engine::releaseAndClear(cuePicture);
    engine::releaseAndClear(cueShadow);
    engine::releaseAndClear(ghostBall);
    engine::releaseAndClear(objectLine);
    engine::releaseAndClear(glanceLine);
    engine::releaseAndClear(lineNode);
}

// The line node is not a child of this cue, so hiding the cue does not reach it; cueVisible
// carries the state to drawCueLine. Showing the cue does not bring the power label back, which is
// left to setPower.
void GameCue::setVisible(bool visible)
{
    Node::setVisible(visible);
    cueVisible = visible;
    if (cuePicture)
        cuePicture->setVisible(visible);
    if (!visible && powerLabel)
        powerLabel->setVisible(false);
}

// Gives (0, 0) while there is no table or no cue ball body. Aiming at (0, 0) then has zero length,
// and setAng falls back to the direction (1, 0).
engine::Vec2 GameCue::cueBallPos() const
{
    GameEngine* table = manager ? manager->getEngine() : nullptr;
    if (table == nullptr || table->getBallBody(0) == nullptr)
        return engine::Vec2(0.0f, 0.0f);
    const b2Vec2 p = table->getBallPosPx(0);
    return engine::Vec2(p.x, p.y);
}

// Also wipes any pull-back and side offset, because the pictures return to the bare ball centre.
void GameCue::setPos()
{
    const engine::Vec2 c = cueBallPos();
    cuePicture->setPosition(c);
    cueShadow->setPosition(c + engine::Vec2(7.0f, -7.0f));
}

void GameCue::layPicture(engine::Node* picture, engine::Vec2 c, float s, float pull, float r)
{
    // The tip is placed as if the stick lay towards +x, then turned about the ball. Node rotation
    // is clockwise and rotate_coord counter-clockwise, hence the minus. Aiming along +x gives r =
    // 180, so the offset (29.25, 0) becomes (-29.25, 0), behind the ball.
    b2Vec2 t(c.x + pull + CONTACT, c.y + s);
    aimmath::rotate_coord(t, b2Vec2(c.x, c.y), -r * aimmath::RAD_PER_DEG);
    picture->setPosition(t.x, t.y);
    picture->setRotation(r);
}

// Lays the stick without pull-back, so setPower has to follow if one is to be shown.
void GameCue::setRotate(float r)
{
    const engine::Vec2 c = cuePicture->getPosition();
    const float s = spinX * GameEngine::SPIN_TO_TIP;
    cueAng = 180.0f - r;
    layPicture(cuePicture, c, s, 0.0f, r);
    b2Vec2 ghost(ghostX, ghostY);
    // The current ghost point goes in and the manager's answer is read back from the same
    // variable. cueAng is already updated by then.
    manager->setCueTargetBall(ghost);
    ghostX = ghost.x;
    ghostY = ghost.y;
    layPicture(cueShadow, cueShadow->getPosition(), s, 0.0f, r);
}

void GameCue::setAng(float x, float y)
{
    setPos();
    const engine::Vec2 c = cueBallPos();
    // Dividing both parts by the same scale leaves the direction unchanged.
    b2Vec2 d((x - c.x) / GameEngine::PX_PER_METRE, (y - c.y) / GameEngine::PX_PER_METRE);
    // Aiming at the ball's own centre keeps the angle 0 with a usable direction.
    if (d.Normalize() == 0.0f)
        d.Set(1.0f, 0.0f);
    dirX = d.x;
    dirY = d.y;
    // For a ball at (100, 100) and a target at (100, 200) the direction is (0, 1), atan2 gives 90
    // degrees, r is 90 and cueAng ends at 90.
    setRotate(180.0f - std::atan2(dirY, dirX) * aimmath::DEG_PER_RAD);
}

void GameCue::setAng(MatchBall* ball)
{
    if (ball == nullptr) {
        setAng(0.0f, 0.0f);
        return;
    }
    const engine::Vec2 p = ball->getBallNode()->getPosition();
    GameEngine* table = manager->getEngine();
    // The physics body gives the position when there is one; a ball without a body is aimed at
    // where its node stands.
    if (table->getBallBody(ball->getBallNumber()) != nullptr) {
        const b2Vec2 at = table->getBallPosPx(ball->getBallNumber());
        setAng(at.x, at.y);
    } else
        setAng(p.x, p.y);
}

// Mirrors the point through the cue ball: with the ball at (100, 100), the point (130, 100)
// becomes (70, 100), and the normal aim does the rest.
void GameCue::setAngReverse(float x, float y)
{
    const engine::Vec2 c = cueBallPos();
    setAng(2.0f * c.x - x, 2.0f * c.y - y);
}

void GameCue::addAng(float a)
{
    // A turn too large to be a number would leave no direction at all; whole
    // turns change nothing.
    if (!std::isfinite(a))
        return;
    a = std::fmod(a, 360.0f);
    setPos();
    // Direction and angle are turned by the same amount instead of deriving one from the other.
    // cueAng is not wrapped, so 350 plus 20 gives 370.
    b2Vec2 d(dirX, dirY);
    aimmath::rotate_coord(d, b2Vec2(0.0f, 0.0f), a * aimmath::RAD_PER_DEG);
    dirX = d.x;
    dirY = d.y;
    cueAng += a;
    setRotate(180.0f - cueAng);
}

void GameCue::setSpin(float x, float y)
{
    spinX = x;
    spinY = y;
    // A turn by zero re-runs the layout, which picks up the new side offset and repeats the guide
    // search.
    addAng(0.0f);
}

// Leaves the rotation alone and relies on the cueAng of the last aim. Power 40 means a pull of 20
// px, so the tip stands 49.25 px behind the ball centre.
void GameCue::setPower(float p)
{
    setPos();
    p = std::clamp(p, 0.0f, 100.0f);
    power = p;
    const float r = 180.0f - cueAng;
    const float pull = p * PULL_AT_FULL / 100.0f;
    const float s = spinX * GameEngine::SPIN_TO_TIP;
    const engine::Vec2 c = cuePicture->getPosition();
    b2Vec2 t(c.x + pull + CONTACT, c.y + s);
    aimmath::rotate_coord(t, b2Vec2(c.x, c.y), -r * aimmath::RAD_PER_DEG);
    cuePicture->setPosition(t.x, t.y);
    const engine::Vec2 cs = cueShadow->getPosition();
    b2Vec2 ts(cs.x + pull + CONTACT, cs.y);
    aimmath::rotate_coord(ts, b2Vec2(cs.x, cs.y), -r * aimmath::RAD_PER_DEG);
    cueShadow->setPosition(ts.x, ts.y);
    if (powerLabel) {
        powerLabel->setVisible(power != 0.0f);
        char text[16];
        // The cast drops the fraction, so 37.9 reads 37%.
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(power));
        powerLabel->setString(text);
    }
}

std::string GameCue::getPowerText() const
{
    return powerLabel ? powerLabel->getString() : std::string();
}

bool GameCue::OnClick_Cue(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID phase, int, bool inside)
{
    if (touch == nullptr)
        return false;
    // The cue node is not placed in the scene: its space is the world's.
    return onCueTouch(convertToNodeSpace(touch->getLocation()), phase, inside);
}

bool GameCue::onCueTouch(const engine::Vec2& pt, int phase, bool inside)
{
    if (!manager->acceptsTouch(GameManager::TouchTarget::CUE))
        return false;
    MatchHost* host = manager->getScene();
    const b2Vec2 point(pt.x, pt.y);
    // Leaving the picture turns a power drag into an aiming touch: the manager gets a press at
    // this point, and the power falls back to zero. Without a drag it is an ordinary move.
    if (!inside) {
        if (powerDrag) {
            powerDrag = false;
            manager->MouseDown(point);
            setPower(0.0f);
            if (host)
                host->aimPowerChanged(0.0f);
        } else {
            manager->MouseMove(point);
        }
        return false;
    }
    switch (phase) {
    case 0:
        dragPoint = pt;
        setPower(0.0f);
        powerDrag = true;
        return true;
    case 1: {
        if (!powerDrag) {
            manager->MouseMove(point);
            return false;
        }
        // The step is measured from the previous point, and 50 px are worth the full 100, so 10 px
        // add 20.
        float delta = std::clamp(dragPoint.distance(pt) / PULL_AT_FULL * 100.0f, 0.0f, 100.0f);
        // Moving with the aim on either axis lowers the power. With the aim at (1, 0), going from
        // x = 200 to 190 adds 20 and going to 210 takes 20 away.
        if (-dirX * (pt.x - dragPoint.x) < 0.0f || -dirY * (pt.y - dragPoint.y) < 0.0f)
            delta = -delta;
        dragPoint = pt;
        setPower(power + delta);
        if (host)
            host->aimPowerChanged(power);
        return true;
    }
    case 2:
        if (!powerDrag)
            return false;
        // The host's display is zeroed first; the power field still holds the dragged value that
        // is passed on below, cut to a whole number.
        if (host)
            host->aimPowerChanged(0.0f);
        powerDrag = false;
        manager->setPower(static_cast<int>(power));
        return true;
    default:
        return false;
    }
}

void GameCue::drawCueLine(engine::RenderBackend* backend, const engine::AffineTransform& nodeToWorld)
{
    engine::Node* layer = cuePicture->getParent();
    // The guide pictures are separate nodes, so they have to be hidden one by one.
    if (!cueVisible || (layer != nullptr && !layer->isVisible())) {
        ghostBall->setVisible(false);
        objectLine->setVisible(false);
        glanceLine->setVisible(false);
        return;
    }
    const bool coarse = manager->coarseAim;
    const float width = coarse ? 4.0f : 2.0f;
    const engine::Color4F colour = coarse ? engine::Color4F(engine::Color4B(255, 255, 255, 128))
                                          : engine::Color4F(engine::Color4B(196, 196, 196, 128));
    const engine::Vec2 p = cueBallPos();
    engine::Vec2 e(ghostX, ghostY);
    // Without a ghost point the line runs a fixed length along the aim.
    if (ghostX == 0.0f && ghostY == 0.0f)
        e = p + engine::Vec2(dirX, dirY) * FREE_LINE;
    if (backend != nullptr) {
        // The backend takes world points, so the line's ends go through the transform; the
        // pictures are placed in table pixels.
        const engine::Vec2 points[2] = {nodeToWorld.apply(p), nodeToWorld.apply(e)};
        backend->drawLines(points, 2, colour, width);
    }
    ghostBall->setPosition(ghostX, ghostY);
    ghostBall->setVisible(true);

    const int st = manager->state;
    const bool guides = targetBall != 0 && manager->gameMode != MODE_QUEST && (st == GST_READY || st == GST_AIM);
    objectLine->setVisible(guides);
    glanceLine->setVisible(guides);
    if (!guides)
        return;
    GameCue* current = manager->getCurrentCue();
    if (current == nullptr)
        current = this;
    glanceLine->setPosition(current->ghostX, current->ghostY);
    glanceLine->setRotation(glanceAngle);
    glanceLine->setScaleX(std::clamp(1.0f - targetOffset / CONTACT, 0.0f, 1.0f));
    GameEngine* table = manager->getEngine();
    if (table->getBallBody(targetBall) != nullptr) {
        const b2Vec2 at = table->getBallPosPx(targetBall);
        objectLine->setPosition(at.x, at.y);
    }
    objectLine->setRotation(objectAngle);
    objectLine->setScaleX(std::clamp(targetOffset / CONTACT, 0.0f, 1.0f));
    // Online, the guides are shown only in the local player's turn, and the opponent's turn greys
    // the stick. This runs only when guides are on, so the tint otherwise stays as last set.
    if (manager->gameMode == MODE_ONLINE) {
        if (!manager->isRemoteTurn()) {
            cuePicture->setColor(engine::Color3B(255, 255, 255));
            cuePicture->setOpacity(255);
        } else {
            objectLine->setVisible(false);
            glanceLine->setVisible(false);
            cuePicture->setColor(engine::Color3B(128, 128, 128));
            cuePicture->setOpacity(128);
        }
    }
}
