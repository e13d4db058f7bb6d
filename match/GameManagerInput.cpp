// Match manager: touches that aim the cue, move the spin point or place the
// cue ball, and the strike.

#include "match/GameManager.h"

#include "match/GameCue.h"
#include "match/GamePlayer.h"
#include "match/MatchBall.h"
#include "match/MatchHost.h"

#include "engine/Label.h"
#include "physics/CueStrike.h"
#include "physics/GameEngine.h"

#include <algorithm>
#include <cmath>

namespace {
// A 315 px sideways drag turns the cue 15 degrees with a ball in line, 60 with none and 2 in fine
// mode.
constexpr float COARSE_RATE_ON_BALL = 15.0f; // degrees per divisor
constexpr float COARSE_RATE_FREE = 60.0f;
constexpr float FINE_RATE = 2.0f;
constexpr float HORIZONTAL_DIVISOR = 315.0f; // px
constexpr float VERTICAL_DIVISOR = 638.0f;   // px
constexpr float SPIN_MARKER_X = 66.0f;
constexpr float SPIN_MARKER_Y = 85.0f;
} // namespace

bool GameManager::isRemoteTurn() const
{
    return gameMode == MODE_ONLINE && turnIndex != 0;
}

namespace {
bool isFinite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

// Starts a drag: touchDown is the point the next MouseMove measures from. It is stored even when
// the turn belongs to the remote player or the computer, though the touch is then refused.
bool GameManager::MouseDown(const b2Vec2& pt)
{
    // A point that is not a number would poison every later difference.
    if (!isFinite(pt))
        return false;
    touchDown = pt;
    if (isRemoteTurn() || isComputerTurn())
        return false;
    if (inputMode == 1)
        if (GameCue* cue = getCurrentCue())
            cue->spinDrag.SetZero();
    return true;
}

// One drag serves three purposes, tested in this order: placing the cue ball, moving the spin
// point, turning the cue. Accepted steps move touchDown along, so each call applies just the
// newest difference.
void GameManager::MouseMove(const b2Vec2& pt)
{
    if (isRemoteTurn() || isComputerTurn() || !isFinite(pt))
        return;
    touchDrag = pt;
    GameCue* cue = getCurrentCue();
    if (state == GST_MOVE_BALL) {
        const b2Vec2 c = engine->getBallPosPx(0);
        const b2Vec2 candidate = c + (touchDrag - touchDown);
        // A refused place leaves touchDown alone, so the movement adds up and the ball rejoins the
        // finger. After a refused 10 px step, another 10 px asks for a place 20 px away.
        if (!placeCueBall(candidate.x, candidate.y))
            return;
        touchDown = touchDrag;
        return;
    }
    if (cue == nullptr)
        return;
    if (inputMode == 1) {
        const b2Vec2 d = pt - touchDown;
        touchDown = pt;
        const b2Vec2 s(cue->spinX, cue->spinY);
        const b2Vec2 c = s + d;
        const bool atCentre = s.x == 0.0f && s.y == 0.0f;
        // Leaving the centre takes a build-up in spinDrag: steps of 4 px collect 4, 8, then 12,
        // and the fourth sets the spin to 16. Coming back within 11 px of the centre snaps to
        // zero, as from 12 to 10.
        if (c.Length() > SPIN_RADIUS) {
            // Would leave the spin ball: ignored.
        } else if (atCentre && cue->spinDrag.Length() < SPIN_DEAD_ZONE) {
            cue->spinDrag += c;
        } else if (atCentre) {
            const b2Vec2 next = c + cue->spinDrag;
            setSpin(next.x, next.y);
            cue->spinDrag.SetZero();
        } else if (s.Length() < SPIN_DEAD_ZONE) {
            setSpin(c.x, c.y);
        } else if (c.Length() < SPIN_DEAD_ZONE) {
            setSpin(0.0f, 0.0f);
        } else {
            setSpin(c.x, c.y);
        }
        if (scene)
            scene->setSpinPoint(SPIN_MARKER_X + cue->spinX, SPIN_MARKER_Y + cue->spinY);
        return;
    }
    const b2Vec2 d = pt - touchDown;
    const b2Vec2 b = engine->getBallPosPx(0);
    float rate = coarseAim ? (cue->targetBall != 0 ? COARSE_RATE_ON_BALL : COARSE_RATE_FREE) : FINE_RATE;
    float turn = 0.0f;
    // The longer axis decides. The sign flips above the ball for sideways drags and left of it for
    // vertical ones, so circling the ball keeps turning the cue one way. With no ball in line, 21
    // px to the right below the ball gives 21 * 60 / 315 = 4 degrees, above it -4.
    if (std::fabs(d.x) >= std::fabs(d.y)) {
        if (pt.y > b.y)
            rate = -rate;
        turn = d.x * rate / HORIZONTAL_DIVISOR;
    } else {
        if (pt.x < b.x)
            rate = -rate;
        turn = d.y * rate / VERTICAL_DIVISOR;
    }
    touchDown = pt;
    cue->addAng(turn);
}

// Outside GST_AIM a lifted finger only records its point, so ending a ball-in-hand drag does not
// confirm the place.
void GameManager::MouseUp(const b2Vec2& pt)
{
    touchUp = pt;
    if (isRemoteTurn() || isComputerTurn() || state != GST_AIM)
        return;
    GameCue* cue = getCurrentCue();
    if (inputMode == 0) {
        // Power 0 passes on the aim alone; strike returns early for that value.
        if (gameMode == MODE_ONLINE && cue)
            sendMsg_Control(cue->dirX, cue->dirY, cue->cueAng, cue->spinX, cue->spinY, 0);
    } else if (scene) {
        toggleSpinInput();
    }
}

void GameManager::setPower(int power)
{
    strike(power, true);
}

// Strikes without sending, so a shot that came from the peer is not echoed back.
void GameManager::setPowerMsg(int power)
{
    strike(power, false);
}

// Common path of both power setters. Power is clamped first, so 130 strikes as 100 and -5 counts
// as no shot, which still hides the power label but leaves state and spin alone.
void GameManager::strike(int power, bool send)
{
    power = std::clamp(power, 0, 100);
    // Online, the device that waits for the peer's rack has no game to strike in yet.
    if (gameMode == MODE_ONLINE && !gameRunning)
        return;
    GameCue* cue = getCurrentCue();
    if (cue && cue->getPowerLabel())
        cue->getPowerLabel()->setVisible(false);
    if (power == 0 || cue == nullptr)
        return;
    // Sent before the strike and before the spin is cleared below, so the message carries the
    // values this shot uses.
    if (send && gameMode == MODE_ONLINE && turnIndex == 0)
        sendMsg_Control(cue->dirX, cue->dirY, cue->cueAng, cue->spinX, cue->spinY, power);
    strikeCue(*engine, CueStrike{cue->dirX, cue->dirY, power, cue->spinX, cue->spinY},
              gameMode == MODE_QUEST ? UnitAim::AS_GIVEN : UnitAim::RENORMALISED);
    if (scene)
        scene->playSound("CUE_COLLIDE_S");
    // Entered before the scene hears of the quest shot, so a scene reading the state then finds
    // GST_SHOT.
    enterState(GST_SHOT);
    if (gameMode == MODE_QUEST && scene)
        scene->questShotStruck();
    if (GamePlayer* shooter = getCurrentTurnPlayer())
        shooter->hideCue();
    // The strike has already taken its copy of the spin; clearing it makes the next shot start
    // from the centre.
    cue->spinX = cue->spinY = 0.0f;
    resetGameTime(AIM_TIME);
}

void GameManager::setSpin(float x, float y)
{
    GameCue* cue = getCurrentCue();
    if (cue == nullptr)
        return;
    cue->setSpin(x, y);
    // Sends what the cue holds after its own setter ran, not the raw arguments.
    if (gameMode == MODE_ONLINE && turnIndex == 0)
        sendMsg_Control(cue->dirX, cue->dirY, cue->cueAng, cue->spinX, cue->spinY, 0);
}

void GameManager::setSpinMsg(float x, float y)
{
    if (GameCue* cue = getCurrentCue())
        cue->setSpin(x, y);
}

void GameManager::setCueRotate(float dx, float dy, float angle)
{
    GameCue* cue = getCurrentCue();
    if (cue == nullptr)
        return;
    cue->dirX = dx;
    cue->dirY = dy;
    cue->setPos();
    // The incoming angle is mirrored for the cue: 30 becomes 150. The direction is stored
    // separately, so callers must pass a direction and angle that agree.
    cue->setRotate(180.0f - angle);
}

void GameManager::setCueAngReverse(float x, float y)
{
    if (GameCue* cue = getCurrentCue())
        cue->setAngReverse(x, y);
}

// Switching on remembers the current state and switching off returns to it. Switch on once per
// ball in hand: a second call would remember GST_MOVE_BALL itself as the state to return to.
void GameManager::setMoveBall(bool on)
{
    GamePlayer* player = getCurrentTurnPlayer();
    MatchBall* cueBall = getBall(0);
    if (on) {
        stateAfterBallInHand = state;
        enterState(GST_MOVE_BALL);
        if (player) {
            player->hideCue();
            player->showTargetBallInfo();
        }
        aimCurrentCueAtTarget();
        if (cueBall)
            cueBall->setMoveMarkerVisible(true);
        return;
    }
    // If the state has moved on meanwhile, it is kept and just the marker is hidden.
    if (state == GST_MOVE_BALL) {
        enterState(stateAfterBallInHand);
        if (player)
            player->showCue();
        aimCurrentCueAtTarget();
    }
    if (cueBall)
        cueBall->setMoveMarkerVisible(false);
}
