/*
 * Places, tracks and removes the static obstacles on the table and answers whether a spot is free.
 * A new obstacle must pass givenPosCollide, which checks the play area and then the fixtures in
 * the world, and is listed in penaltyBodies once it has a fixture. Removal unlists the body, tells
 * the listener and destroys it. nearestFreePlace repeats the same test on a pixel grid around the
 * wanted spot. Box2D can't create or destroy bodies during a step, so adding and removing do
 * nothing while the world is locked.
 */
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace {

bool finite(float v)
{
    return std::isfinite(v);
}

bool insideArea(const b2AABB& box)
{
    return box.lowerBound.x >= GameEngine::AREA_MIN_X && box.lowerBound.y >= GameEngine::AREA_MIN_Y &&
           box.upperBound.x <= GameEngine::AREA_MAX_X && box.upperBound.y <= GameEngine::AREA_MAX_Y;
}

b2AABB makeBox(float cx, float cy, float hx, float hy)
{
    b2AABB box;
    box.lowerBound.Set(cx - hx, cy - hy);
    box.upperBound.Set(cx + hx, cy + hy);
    return box;
}

b2FixtureDef obstacleFixtureDef(const b2Shape* shape)
{
    b2FixtureDef def;
    def.shape = shape;
    def.friction = 0.2f;
    // Box2D's default mixing takes the larger restitution and the smaller threshold of a pair, so
    // these zeros leave the strength of the bounce to the ball and allow it at low speed.
    def.restitution = 0.0f;
    def.restitutionThreshold = 0.0f;
    def.density = 0.0f;
    def.isSensor = false;
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    def.filter.groupIndex = 0;
    return def;
}
} // namespace

b2Body* GameEngine::addPenaltyCircleBody(float x, float y, float radius)
{
    if (!finite(radius) || radius <= 0.0f || givenPosCollide(nullptr, x, y, radius, radius) || world->IsLocked())
        return nullptr;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(x / PX_PER_METRE, y / PX_PER_METRE);
    b2Body* body = world->CreateBody(&def);
    if (body == nullptr)
        return nullptr;

    b2CircleShape circle;
    circle.m_p.Set(0.0f, 0.0f);
    circle.m_radius = radius / PX_PER_METRE;
    b2FixtureDef fixtureDef = obstacleFixtureDef(&circle);
    // CreateFixture clones the shape, so the local circle may go out of scope. A body that gets no
    // fixture is destroyed and never listed.
    if (body->CreateFixture(&fixtureDef) == nullptr) {
        world->DestroyBody(body);
        return nullptr;
    }
    penaltyBodies.push_back(body);
    return body;
}

b2Body* GameEngine::addPenaltyBoxBody(float x, float y, float halfWidth, float halfHeight)
{
    if (!finite(halfWidth) || !finite(halfHeight) || halfWidth <= 0.0f || halfHeight <= 0.0f ||
        givenPosCollide(nullptr, x, y, halfWidth, halfHeight) || world->IsLocked())
        return nullptr;
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(x / PX_PER_METRE, y / PX_PER_METRE);
    b2Body* body = world->CreateBody(&def);
    if (body == nullptr)
        return nullptr;

    b2PolygonShape box;
    box.SetAsBox(halfWidth / PX_PER_METRE, halfHeight / PX_PER_METRE);
    b2FixtureDef fixtureDef = obstacleFixtureDef(&box);
    if (body->CreateFixture(&fixtureDef) == nullptr) {
        world->DestroyBody(body);
        return nullptr;
    }
    penaltyBodies.push_back(body);
    return body;
}

void GameEngine::removePenaltyBody(b2Body* body, bool byHit)
{
    if (body == nullptr || world->IsLocked())
        return;
    // Unlisted first: destroying the body ends its contacts, and an ending
    // contact must not count as a hit on a body that is going away.
    std::erase(penaltyBodies, body);
    std::erase(doomedBlocks, body);
    // The body and its penaltyBlocks entry still exist here, so the listener can look up the
    // block. Afterwards only the map entry goes; the block itself isn't deleted.
    if (listener != nullptr)
        listener->OnDestroyPenaltyBody(body, byHit);
    penaltyBlocks.erase(body);
    world->DestroyBody(body);
}

void GameEngine::removeAllPenaltyBody()
{
    // removePenaltyBody erases from penaltyBodies, which would break a loop over the member
    // itself, hence the copy.
    const std::vector<b2Body*> bodies = penaltyBodies;
    for (b2Body* body : bodies)
        removePenaltyBody(body, false);
    penaltyBodies.clear();
}

bool GameEngine::isContainsPenaltyBody(b2Body* body) const
{
    return body != nullptr && std::find(penaltyBodies.begin(), penaltyBodies.end(), body) != penaltyBodies.end();
}

bool GameEngine::isContainsBallBody(b2Body* body) const
{
    if (body == nullptr)
        return false;
    for (const auto& [index, ball] : ballBodies)
        if (ball == body)
            return true;
    return false;
}

void GameEngine::setPenaltyBlock(b2Body* body, PenaltyBlock* block)
{
    if (body == nullptr)
        return;
    if (block == nullptr)
        penaltyBlocks.erase(body);
    else
        penaltyBlocks[body] = block;
}

PenaltyBlock* GameEngine::getPenaltyBlock(b2Body* body) const
{
    auto it = penaltyBlocks.find(body);
    return it == penaltyBlocks.end() ? nullptr : it->second;
}

// x and y are metres here, whereas givenPosCollide takes pixels.
bool GameEngine::givenPosInTable(float x, float y) const
{
    if (!finite(x) || !finite(y))
        return false;
    return insideArea(makeBox(x, y, BALL_RADIUS, BALL_RADIUS));
}

// The centre is in metres and the half sizes are in pixels. A box that just touches the edge of
// the area still counts as inside.
bool GameEngine::givenPosInTable(float x, float y, float halfWidth, float halfHeight) const
{
    if (!finite(x) || !finite(y) || !finite(halfWidth) || !finite(halfHeight) || halfWidth < 0.0f || halfHeight < 0.0f)
        return false;
    return insideArea(makeBox(x, y, halfWidth / PX_PER_METRE, halfHeight / PX_PER_METRE));
}

// Compares bounding boxes only, and touching counts as overlap. Around a circle of radius 10 px
// the corner at (10, 10) is taken, although it lies about 14 px from the centre. Balls off the
// table aren't exempt while their bodies remain in the world.
bool GameEngine::boxCollides(const b2Body* exclude, const b2AABB& box) const
{
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body == exclude)
            continue;
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            // A chain answers with its first segment's box only.
            if (b2TestOverlap(box, fixture->GetAABB(0)))
                return true;
        }
    }
    return false;
}

// -1 tests the place for no ball in particular. Otherwise the ball's own body is excluded, or it
// would block the spot it stands on. Non-finite input answers true, meaning taken.
bool GameEngine::givenPosCollide(int ball, float x, float y) const
{
    const b2Body* exclude = nullptr;
    if (ball != -1) {
        exclude = getBallBody(ball);
        // No such ball: the place is not allowed.
        if (exclude == nullptr)
            return true;
    }
    if (!finite(x) || !finite(y))
        return true;
    const b2AABB box = makeBox(x / PX_PER_METRE, y / PX_PER_METRE, BALL_RADIUS, BALL_RADIUS);
    if (!insideArea(box))
        return true;
    return boxCollides(exclude, box);
}

bool GameEngine::givenPosCollide(b2Body* exclude, float x, float y, float halfWidth, float halfHeight) const
{
    if (!finite(x) || !finite(y) || !finite(halfWidth) || !finite(halfHeight) || halfWidth < 0.0f || halfHeight < 0.0f)
        return true;
    const b2AABB box = makeBox(x / PX_PER_METRE, y / PX_PER_METRE, halfWidth / PX_PER_METRE, halfHeight / PX_PER_METRE);
    if (!insideArea(box))
        return true;
    return boxCollides(exclude, box);
}

// Tries whole-pixel offsets and picks the shortest free one; ties go to the smaller j, then the
// smaller i. out is written only on success.
bool GameEngine::nearestFreePlace(int ball, float x, float y, b2Vec2* out) const
{
    if (!finite(x) || !finite(y) || (ball != -1 && getBallBody(ball) == nullptr))
        return false;
    if (!givenPosCollide(ball, x, y)) {
        out->Set(x, y);
        return true;
    }
    // Rings of growing Chebyshev radius k; each holds points at distance k to
    // k * sqrt(2), so the search ends with the first ring that starts beyond the
    // best point found, or with the first ring wholly outside the play area.
    const float reach = std::max(std::max(x - AREA_MIN_X * PX_PER_METRE, AREA_MAX_X * PX_PER_METRE - x),
                                 std::max(y - AREA_MIN_Y * PX_PER_METRE, AREA_MAX_Y * PX_PER_METRE - y));
    const int lastRing = int(std::ceil(reach));
    bool found = false;
    int bestD2 = 0, bestI = 0, bestJ = 0;
    // The strict comparison still runs a ring that starts at exactly the best distance: (3, 4) on
    // ring 4 gives 25, and on ring 5 (5, 0) gives 25 too and wins by its smaller j.
    for (int k = 1; k <= lastRing && !(found && k * k > bestD2); ++k) {
        for (int j = -k; j <= k; ++j) {
            const bool edgeRow = j == -k || j == k;
            // The top and bottom rows visit every i; the rows between jump from -k straight to k,
            // so no point of an inner ring is tested again.
            for (int i = -k; i <= k; i += edgeRow ? 1 : 2 * k) {
                const int d2 = i * i + j * j;
                const bool better = !found || d2 < bestD2 || (d2 == bestD2 && (j < bestJ || (j == bestJ && i < bestI)));
                if (!better || givenPosCollide(ball, x + float(i), y + float(j)))
                    continue;
                found = true;
                bestD2 = d2;
                bestI = i;
                bestJ = j;
            }
        }
    }
    if (found)
        out->Set(x + float(bestI), y + float(bestJ));
    return found;
}
