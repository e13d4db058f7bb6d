/*
 * Advances the simulation in fixed steps, strikes balls and switches them between on and off the
 * table. A strike gives the body one impulse and sets shotRunning; after each physics step
 * BallStepEnd halts slow balls, and once none is rolling it clears shotRunning and raises
 * Turn_Run_end. The methods share ballBodies and the BallData behind each body. Box2D works in
 * metres while setBallPos takes pixels, with PX_PER_METRE between them.
 */
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>

namespace {

bool finite(float v)
{
    return std::isfinite(v);
}
} // namespace

void GameEngine::tick(float dt)
{
    world->SetWarmStarting(settings.enableWarmStarting > 0);
    world->SetContinuousPhysics(settings.enableContinuous > 0);
    world->SetSubStepping(settings.enableSubStepping > 0);

    // A non-finite frame time would poison the clock for good.
    if (finite(dt))
        timeAccumulator += dt;
    // Whole steps run now and the remainder waits for a later tick. With steps of 1/60 s, 0.04 s
    // on the clock gives floor(2.4) = 2 steps and leaves about 0.0067 s.
    const float whole = std::floor(timeAccumulator / STEP_LENGTH);
    int steps = 0;
    if (whole > 0.0f) {
        timeAccumulator -= whole * STEP_LENGTH;
        // Time beyond the clamp is dropped, not carried over.
        steps = whole > float(MAX_STEPS_PER_TICK) ? MAX_STEPS_PER_TICK : int(whole);
    }

    for (int i = 0; i < steps; ++i) {
        world->Step(STEP_LENGTH, settings.velocityIterations, settings.positionIterations);
        BallEndContact();
        BallStepEnd();
        if (listener != nullptr)
            listener->Step(STEP_LENGTH);
    }
    if (listener != nullptr)
        listener->StepEnd(STEP_LENGTH);
}

void GameEngine::applyForce(int ball, float forceX, float forceY, float side, float vert)
{
    if (!finite(forceX) || !finite(forceY) || !finite(side) || !finite(vert))
        return;
    world->ClearForces();

    b2Body* body = getBallBody(ball);
    if (body == nullptr)
        return;
    BallData* data = ballDataOf(body);
    if (!data->onTable)
        return;
    lastStrike = StrikeInputs{ball, forceX, forceY, side, vert};

    // 0 stands for no ball hit yet, which the turn evaluation judges as a foul, so the value of
    // the previous shot must go.
    if (currentPlayer == 0 || currentPlayer == 1)
        ruleStates[currentPlayer].firstHitBall = 0;

    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);

    const b2Vec2 impulse(forceX * IMPULSE_PER_UNIT / PX_PER_METRE, forceY * IMPULSE_PER_UNIT / PX_PER_METRE);

    // Local x then points against the shot and local y to its right, so the
    // tip offsets map straight onto the body.
    const float a = std::atan2(-impulse.y, impulse.x) * RAD_TO_DEG;
    // For a shot along +y, a is -90 and the angle 270 degrees, which turns local x to -y. The
    // transform has to be set before GetWorldPoint, which reads it.
    const float angle = std::fabs(180.0f - a) * DEG_TO_RAD;
    body->SetTransform(body->GetPosition(), angle);

    const b2Vec2 point = body->GetWorldPoint(b2Vec2(vert / PX_PER_METRE, side / PX_PER_METRE));
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
    body->ApplyLinearImpulse(impulse, point, true);

    data->followX = side;
    data->followY = vert;
    data->touchedPocket = false;
    data->captured = false;
    data->followPending = false;
    data->removePending = false;
    data->contactBegan = false;

    shotRunning = true;

    // Fixes the target before anything drops: if ball 1 is the lowest and falls during the shot,
    // the evaluation still compares the first hit with 1.
    if (gameKind == 1) {
        nineTarget = 0;
        for (auto& [index, other] : ballBodies) {
            if (index != 0 && ballDataOf(other)->onTable) {
                nineTarget = index;
                break;
            }
        }
    }

    if (listener != nullptr)
        listener->Turn_Run_start();
}

void GameEngine::clearBallState(BallData* data, bool onTable)
{
    data->onTable = onTable;
    data->touchedPocket = false;
    data->followPending = false;
    data->removePending = false;
    data->captured = false;
    data->contactBegan = false;
    data->followX = 0.0f;
    data->followY = 0.0f;
}

// Takes every ball off the table as well as halting it; ballAlive puts one back. A running shot
// therefore ends at the next BallStepEnd.
void GameEngine::stopAllBalls()
{
    for (auto& [index, body] : ballBodies) {
        clearBallState(ballDataOf(body), false);
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
    }
}

// The ball's flags stay as they are, so one that is off the table also needs ballAlive. Box2D
// refuses to move a body inside a world step, hence the lock test.
void GameEngine::setBallPos(int ball, float x, float y)
{
    b2Body* body = getBallBody(ball);
    if (body == nullptr || !finite(x) || !finite(y) || world->IsLocked())
        return;
    body->SetTransform(b2Vec2(x / PX_PER_METRE, y / PX_PER_METRE), 0.0f);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
}

// In metres, unlike setBallPos. A missing ball reads as 0, the same as a ball at the origin.
float GameEngine::getBallPosX(int ball) const
{
    b2Body* body = getBallBody(ball);
    return body == nullptr ? 0.0f : body->GetPosition().x;
}

float GameEngine::getBallPosY(int ball) const
{
    b2Body* body = getBallBody(ball);
    return body == nullptr ? 0.0f : body->GetPosition().y;
}

b2Vec2 GameEngine::getBallPosPx(int ball) const
{
    return b2Vec2(getBallPosX(ball) * PX_PER_METRE, getBallPosY(ball) * PX_PER_METRE);
}

b2Vec2 GameEngine::tablePx(const b2Vec2& metres)
{
    return b2Vec2(metres.x * PX_PER_METRE, metres.y * PX_PER_METRE);
}

void GameEngine::ballAlive(int ball)
{
    b2Body* body = getBallBody(ball);
    if (body == nullptr)
        return;
    clearBallState(ballDataOf(body), true);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
}

void GameEngine::ballRemove(int ball)
{
    b2Body* body = getBallBody(ball);
    if (body == nullptr)
        return;
    clearBallState(ballDataOf(body), false);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
}

void GameEngine::BallStepEnd()
{
    ballsMoving = false;
    for (auto& [index, body] : ballBodies) {
        BallData* data = ballDataOf(body);
        const float speed = body->GetLinearVelocity().Length();
        // A ball off the table holds up the end of the turn only while removePending is set.
        if (speed > STOP_SPEED && (data->onTable || data->removePending)) {
            // The scan ends at the first ball still rolling on the table.
            ballsMoving = true;
            break;
        }
        data->followX = 0.0f;
        data->followY = 0.0f;
        body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        body->SetAngularVelocity(0.0f);
    }
    if (shotRunning && !ballsMoving) {
        // Cleared before the callback, so a listener that strikes again from Turn_Run_end keeps
        // its new shotRunning.
        shotRunning = false;
        if (listener != nullptr)
            listener->Turn_Run_end();
    }
}
