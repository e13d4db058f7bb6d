/*
 * Turns Box2D contact callbacks into ball captures, cue ball follow, obstacle hits and the
 * first-hit record of the rules. While the world steps, the callbacks only set flags, adjust
 * velocities and queue obstacles, because Box2D does not allow bodies to be moved or destroyed
 * then. BallEndContact acts on those flags and queues afterwards, so it has to run with the world
 * unlocked. Captured balls pass first into the current player's turnPocketed list;
 * procTurnHoleBall later moves each one to the rail or back onto the table.
 */
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>

namespace {

BallData* fixtureBall(const b2Fixture* fixture)
{
    // Only ball fixtures carry user data, and only on dynamic bodies.
    if (fixture->GetBody()->GetType() != b2_dynamicBody)
        return nullptr;
    return reinterpret_cast<BallData*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
} // namespace

b2Vec2 GameEngine::getRailSlotPos(int player, int slot)
{
    return b2Vec2(RAIL_X[player == 1 ? 1 : 0], RAIL_Y0 + RAIL_PITCH * float(slot));
}

bool GameEngine::isBallFixture(const b2Fixture* fixture) const
{
    return fixtureBall(fixture) != nullptr;
}

// Until the cue ball meets a ball or an obstacle, followY is a single factor; here it becomes a
// vector along the velocity the ball has before the contact is solved. A factor of 0.5 at velocity
// (2, 4) gives (1, 2). BallEndContact applies that vector as a force.
void GameEngine::applyFollowConversion(b2Body* cue)
{
    BallData* data = ballDataOf(cue);
    if (data->followY != 0.0f) {
        const b2Vec2 v = cue->GetLinearVelocity();
        const float scale = data->followY;
        data->followX = scale * v.x;
        data->followY = scale * v.y;
    }
}

void GameEngine::BeginContact(b2Contact* contact)
{
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const int pocketA = getPocketNumber(fa);
    const int pocketB = getPocketNumber(fb);
    const bool cushionA = fa == cushionFixture;
    const bool cushionB = fb == cushionFixture;
    BallData* ballA = fixtureBall(fa);
    BallData* ballB = fixtureBall(fb);

    if (pocketA >= 0 && ballB != nullptr)
        ballB->pocket = pocketA;
    if (pocketB >= 0 && ballA != nullptr)
        ballA->pocket = pocketB;

    // touchedPocket latches: a later contact with a cushion or ball does not clear it.
    // contactBegan is consumed by BallBeginContact at the end of this same callback.
    if (ballA != nullptr) {
        if (!ballA->touchedPocket)
            ballA->touchedPocket = pocketB >= 0;
        ballA->contactBegan = true;
    }
    if (ballB != nullptr) {
        if (!ballB->touchedPocket)
            ballB->touchedPocket = pocketA >= 0;
        ballB->contactBegan = true;
    }

    // True for a ball or an obstacle, so the branch below also covers the cue ball striking an
    // obstacle.
    const bool bodyA = pocketA < 0 && !cushionA;
    const bool bodyB = pocketB < 0 && !cushionB;
    if (bodyA && bodyB) {
        if (ballA != nullptr && ballA->index == 0)
            applyFollowConversion(fa->GetBody());
        else if (ballB != nullptr && ballB->index == 0)
            applyFollowConversion(fb->GetBody());

        if ((currentPlayer == 0 || currentPlayer == 1) && ballA != nullptr && ballB != nullptr) {
            PlayerRuleState& rule = ruleStates[currentPlayer];
            // Zero means nothing has been hit yet, so only the first ball-to-ball contact is
            // recorded: meeting the 3 and then the 5 leaves 3. Obstacles do not count, as their
            // BallData is null.
            if (rule.firstHitBall == 0) {
                if (ballA->index == 0)
                    rule.firstHitBall = ballB->index;
                else if (ballB->index == 0)
                    rule.firstHitBall = ballA->index;
                else
                    rule.firstHitBall = ballA->index;
            }
        }
        playSound("BALL_COLLIDE_S");
    } else {
        // Against the cushion or a pocket: a cushion before the first ball
        // cancels follow and draw.
        BallData* ball = bodyA ? ballA : ballB;
        if (ball != nullptr && ball->index == 0 && ball->followY != 0.0f) {
            ball->followX = 0.0f;
            ball->followY = 0.0f;
        }
        // A ball that reaches the cushion with some pace thuds; one rolling
        // along it or resting there stays quiet.
        b2Body* moving = (bodyA ? fa : fb)->GetBody();
        if ((cushionA || cushionB) && ball != nullptr && moving->GetLinearVelocity().Length() >= CUSHION_SOUND_SPEED)
            playSound("CUSHION_HIT");
    }

    // The listener is called before BallBeginContact stops slow balls and marks captures, so it
    // sees the balls as they were at the touch.
    if (listener != nullptr)
        listener->BeginContact(contact);
    BallBeginContact();
}

// Takes one hit off an obstacle. With hitsLeft at 2, the first hit is only reported; the second is
// reported too, queues the body and clears standing; further hits before its removal do nothing.
void GameEngine::hitObstacle(b2Body* obstacle)
{
    PenaltyBlock* block = getPenaltyBlock(obstacle);
    if (block == nullptr || block->unbreakable)
        return;
    block->hitsLeft -= 1;
    if (block->hitsLeft > 0) {
        if (listener != nullptr)
            listener->onBlockBodyCollide(obstacle);
        return;
    }
    block->hitsLeft = 0;
    if (block->standing) {
        if (listener != nullptr)
            listener->onBlockBodyCollide(obstacle);
        // The body is only queued, since it cannot be destroyed inside a contact callback. The
        // search keeps it from being queued, and so removed, twice.
        if (std::find(doomedBlocks.begin(), doomedBlocks.end(), obstacle) == doomedBlocks.end())
            doomedBlocks.push_back(obstacle);
    }
    block->standing = false;
}

void GameEngine::EndContact(b2Contact* contact)
{
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const int pocketA = getPocketNumber(fa);
    const int pocketB = getPocketNumber(fb);
    BallData* ballA = fixtureBall(fa);
    BallData* ballB = fixtureBall(fb);

    if (pocketA >= 0 && ballB != nullptr)
        ballB->pocket = pocketA;
    if (pocketB >= 0 && ballA != nullptr)
        ballA->pocket = pocketB;

    // A hit counts when the ball leaves the obstacle.
    if (ballB != nullptr && isContainsPenaltyBody(fa->GetBody()))
        hitObstacle(fa->GetBody());
    if (ballA != nullptr && isContainsPenaltyBody(fb->GetBody()))
        hitObstacle(fb->GetBody());

    if (listener != nullptr)
        listener->EndContact(contact);
}

// Remembers the spin before the solver alters it; PostSolve needs that value to scale back the
// change.
void GameEngine::PreSolve(b2Contact* contact, const b2Manifold* oldManifold)
{
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    if (fa == cushionFixture) {
        if (BallData* ball = fixtureBall(fb))
            ball->savedSpin = fb->GetBody()->GetAngularVelocity();
    } else if (fb == cushionFixture) {
        if (BallData* ball = fixtureBall(fa))
            ball->savedSpin = fa->GetBody()->GetAngularVelocity();
    }
}

void GameEngine::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse)
{
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    b2Fixture* ballFixture = fa == cushionFixture ? fb : (fb == cushionFixture ? fa : nullptr);
    if (ballFixture == nullptr)
        return;
    BallData* ball = fixtureBall(ballFixture);
    if (ball == nullptr)
        return;
    // A cushion changes spin by only a share of what the solver would.
    b2Body* body = ballFixture->GetBody();
    const float solved = body->GetAngularVelocity();
    // Were the share 0.25, a spin of 8 that the solver cut to 4 would end at 8 - 4 * 0.25 = 7.
    ball->savedSpin = ball->savedSpin - (ball->savedSpin - solved) * CUSHION_SPIN_SHARE;
    body->SetAngularVelocity(ball->savedSpin);
}

// Runs at each contact start but goes through all balls, not just the two touching. It skips balls
// that are off the table or already waiting for removal, so a capture is marked once.
void GameEngine::BallBeginContact()
{
    for (auto& [index, body] : ballBodies) {
        BallData* data = ballDataOf(body);
        if (!data->onTable || data->removePending)
            continue;
        if (data->contactBegan) {
            data->contactBegan = false;
            if (index == 0 && !data->followPending && (data->followX != 0.0f || data->followY != 0.0f))
                data->followPending = true;
        }
        if (body->GetLinearVelocity().Length() <= STOP_SPEED) {
            body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            body->SetAngularVelocity(0.0f);
        }
        // Capture depends on overlap alone, not on speed or direction.
        if (data->touchedPocket || data->captured) {
            // Only marks the capture; the body stays where it is until BallEndContact calls
            // ballDie.
            data->captured = true;
            data->onTable = false;
            data->removePending = true;
        }
    }
}

void GameEngine::BallEndContact()
{
    if (!doomedBlocks.empty()) {
        // Works on a copy, so the loop stays valid whatever removePenaltyBody does to the queue.
        const std::vector<b2Body*> doomed = doomedBlocks;
        for (b2Body* body : doomed)
            removePenaltyBody(body, true);
        doomedBlocks.clear();
    }
    for (auto& [index, body] : ballBodies) {
        BallData* data = ballDataOf(body);
        // Removal goes first: a cue ball that is captured gets no follow push.
        if (data->removePending) {
            data->removePending = false;
            ballDie(index);
        } else if (data->followPending) {
            data->followPending = false;
            // Box2D keeps this force for the next step; the vector is zeroed so that one strike
            // pushes once.
            body->ApplyForceToCenter(b2Vec2(data->followX, data->followY), true);
            data->followX = 0.0f;
            data->followY = 0.0f;
        }
    }
}

void GameEngine::parkBall(b2Body* body, int player, int slot)
{
    const b2Vec2 px = getRailSlotPos(player, slot);
    body->SetTransform(b2Vec2(px.x / PX_PER_METRE, px.y / PX_PER_METRE), 0.0f);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
}

void GameEngine::ballDie(int ball)
{
    b2Body* body = getBallBody(ball);
    if (body == nullptr)
        return;
    clearBallState(ballDataOf(body), false);
    body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    body->SetAngularVelocity(0.0f);
    addTurnHoleBall(ball);
}

void GameEngine::addTurnHoleBall(int ball)
{
    b2Body* body = getBallBody(ball);
    if (body == nullptr || world->IsLocked())
        return;
    const int p = currentPlayer == 1 ? 1 : 0;
    // A provisional slot behind the balls already on the rail and those captured earlier this
    // turn: 2 on the rail and 1 captured gives slot 3.
    parkBall(body, p, int(railBalls[p].size() + turnPocketed[p].size()));
    turnPocketed[p].push_back(body);
    if (listener != nullptr)
        listener->Hole_TurnEvent(ballDataOf(body)->pocket, ball);
}

std::vector<b2Body*>* GameEngine::getNowTurn_TurnHoleBall()
{
    if (currentPlayer == 0 || currentPlayer == 1)
        return &turnPocketed[currentPlayer];
    return nullptr;
}

// Settles the turn's captures in the order they fell. Both lists are picked by currentPlayer, so
// it must run before the turn passes to the other player. Hole_EventEnd is sent even when nothing
// was captured.
void GameEngine::procTurnHoleBall()
{
    if (std::vector<b2Body*>* turn = getNowTurn_TurnHoleBall()) {
        // addInHoleBall only appends to the rail, never to this list.
        const std::vector<b2Body*> captured = *turn;
        for (b2Body* body : captured)
            addInHoleBall(ballDataOf(body)->index);
        turn->clear();
    }
    if (listener != nullptr)
        listener->Hole_EventEnd();
}

void GameEngine::addInHoleBall(int ball)
{
    b2Body* body = getBallBody(ball);
    if (body == nullptr || world->IsLocked())
        return;
    BallData* data = ballDataOf(body);
    const int p = currentPlayer == 1 ? 1 : 0;
    // The cue ball comes back every time, the 9 only while the player's respotNine is set.
    const bool respot = ball == 0 || (ball == 9 && ruleStates[p].respotNine);
    if (respot) {
        // A ball resting on the spot (or the cue ball re-spotted just before the
        // 9) would overlap it; the world would then push both apart, on each
        // device its own way.
        b2Vec2 spot(CUE_START_X, CUE_START_Y);
        // If no place is free, spot keeps the start position it was given above.
        nearestFreePlace(ball, CUE_START_X, CUE_START_Y, &spot);
        setBallPos(ball, spot.x, spot.y);
        data->onTable = true;
        // Left set, either of these flags would make BallBeginContact capture the ball again at
        // the next contact.
        data->touchedPocket = false;
        data->captured = false;
        if (listener != nullptr)
            listener->Hole_Event(data->pocket, ball, true);
        return;
    }
    // The slot is counted anew without re-spotted balls. With 2 on the rail, a captured cue ball
    // and then the 5 wait in slots 2 and 3; once the cue ball is back on the table, the 5 moves up
    // to slot 2.
    parkBall(body, p, int(railBalls[p].size()));
    railBalls[p].push_back(body);
    if (listener != nullptr)
        listener->Hole_Event(data->pocket, ball, false);
}
