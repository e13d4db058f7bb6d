/*
 * Turns a player's strike into the five arguments of GameEngine::applyForce and passes them on,
 * with the arithmetic kept apart from the strike itself.
 */
#include "physics/CueStrike.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float UNIT_TOLERANCE = 1e-6f; // a few rounding steps of a float near 1
}

GameEngine::StrikeInputs cueStrikeInputs(const CueStrike& shot, UnitAim unitAim)
{
    b2Vec2 u(shot.dirX, shot.dirY);
    // An aim of (3, 4) becomes (0.6, 0.8), so power 50 gives a force of (30, 40).
    if (unitAim == UnitAim::RENORMALISED || std::fabs(u.Length() - 1.0f) > UNIT_TOLERANCE)
        u.Normalize();
    const float p = static_cast<float>(std::clamp(shot.power, 0, 100));
    return GameEngine::StrikeInputs{0, p * u.x, p * u.y, shot.spinX * GameEngine::SPIN_TO_TIP,
                                    shot.spinY * GameEngine::SPIN_TO_TIP};
}

void strikeCue(GameEngine& table, const CueStrike& shot, UnitAim unitAim)
{
    const GameEngine::StrikeInputs s = cueStrikeInputs(shot, unitAim);
    table.applyForce(s.ball, s.forceX, s.forceY, s.side, s.vert);
}
