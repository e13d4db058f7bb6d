// Match manager: the guide search for the cue of the player who has the turn
// and the drawing pass that shows the aiming line only while aiming.

#include "match/GameManager.h"

#include "match/AimMath.h"
#include "match/CueLine.h"
#include "match/GameCue.h"
#include "match/GamePlayer.h"

#include "engine/Sprite.h"
#include "physics/GameEngine.h"

#include <box2d/b2_body.h>

#include <cmath>

namespace {
constexpr float SEARCH_START_DISTANCE = 1664.0f; // m; beyond any table distance
// Longer than the diagonal of the shrunk area (285.75 by 608.75 px, about 672 px), so a search
// line from inside it reaches past a cushion line in every direction.
constexpr float CUSHION_SEARCH = 1280.0f;        // px
// Cushion lines shrunk by one ball radius, table px.
constexpr float AREA_LEFT = 63.625f;
constexpr float AREA_RIGHT = 349.375f;
constexpr float AREA_BOTTOM = 59.625f;
constexpr float AREA_TOP = 668.375f;
} // namespace

// Keeps the nearest ball the aim line meets, or failing that the cushion point, and stores the
// result in the cue. MouseMove later reads targetBall to choose the turning rate, with 0 meaning
// no ball. Without a cue, ghost is left as the caller passed it.
void GameManager::setCueTargetBall(b2Vec2& ghost)
{
    GameCue* cue = getCurrentCue();
    if (cue == nullptr)
        return;
    ghost.SetZero();
    int best = 0;
    float bestDistance = SEARCH_START_DISTANCE;
    float bestOffset = 0.0f;
    b2Body* cueBody = engine->getBallBody(0);
    b2Vec2 unit(cue->dirX, cue->dirY);
    unit.Normalize();
    if (cueBody != nullptr) {
        const b2Vec2 d = 100.0f * unit;
        const b2Vec2 c = cueBody->GetPosition();
        for (int i = 1; i < GameEngine::BALL_COUNT; ++i) {
            b2Body* body = engine->getBallBody(i);
            BallData* data = engine->getBallData(i);
            if (body == nullptr || data == nullptr || !data->onTable)
                continue;
            b2Vec2 contact(0.0f, 0.0f);
            const float r = engine->check_LineCollide(d, cueBody, body, &contact);
            // Zero counts as a miss. Otherwise the sign tells the side of the glance and the size
            // becomes the offset.
            if (r == 0.0f)
                continue;
            const b2Vec2 q = body->GetPosition();
            const float dist = GameEngine::getDistance(c.x, c.y, q.x, q.y);
            // Distance runs between ball centres, in metres. Ghost, offset and number are replaced
            // together so they describe the same ball; on a tie the lower number stays.
            if (bestDistance > dist) {
                bestOffset = r * GameEngine::PX_PER_METRE;
                ghost = GameEngine::tablePx(contact);
                best = i;
                bestDistance = dist;
            }
        }
        if (best != 0) {
            // The object ball leaves along the line from the ghost point to its centre. The glance
            // line is square to it: with an object angle of 30, a positive offset gives -60,
            // otherwise 120.
            const b2Vec2 v = engine->getBallPosPx(best) - ghost;
            cue->objectAngle = aimmath::Vec2Angle(v, b2Vec2(-1.0f, 0.0f)) * aimmath::DEG_PER_RAD;
            cue->glanceAngle = bestOffset > 0.0f ? cue->objectAngle - 90.0f : cue->objectAngle + 90.0f;
        } else {
            const b2Vec2 p = GameEngine::tablePx(c);
            const b2Vec2 end = p + CUSHION_SEARCH * unit;
            const b2Vec2 sides[4][2] = {
                {{AREA_LEFT, AREA_TOP}, {AREA_RIGHT, AREA_TOP}},
                {{AREA_LEFT, AREA_BOTTOM}, {AREA_RIGHT, AREA_BOTTOM}},
                {{AREA_LEFT, AREA_BOTTOM}, {AREA_LEFT, AREA_TOP}},
                {{AREA_RIGHT, AREA_BOTTOM}, {AREA_RIGHT, AREA_TOP}},
            };
            // The first side crossed ends the search. If none is crossed, ghost stays at (0, 0).
            for (const auto& side : sides) {
                b2Vec2 hit(0.0f, 0.0f);
                if (GameEngine::getCollidePoint(p, end, side[0], side[1], &hit)) {
                    ghost = hit;
                    break;
                }
            }
        }
    }
    // Also reached without a cue ball body, which stores target 0 and zero offset. The two angles
    // are written only for a ball hit, so they mean nothing while targetBall is 0.
    cue->targetBall = best;
    cue->targetOffset = std::fabs(bestOffset);
    cue->ghostX = ghost.x;
    cue->ghostY = ghost.y;
}

void GameManager::draw(engine::RenderBackend&, const engine::AffineTransform&)
{
    GameCue* cue = getCurrentCue();
    if (cue == nullptr)
        return;
    // Only the aiming line is switched on here; the other three parts are merely hidden outside
    // these states.
    if (state == GST_PAUSED || state == GST_AIM) {
        cue->getLineNode()->setVisible(true);
        return;
    }
    cue->getLineNode()->setVisible(false);
    cue->getGhostBall()->setVisible(false);
    cue->getObjectLine()->setVisible(false);
    cue->getGlanceLine()->setVisible(false);
}
