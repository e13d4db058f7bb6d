// Two plane helpers for the cue and guide line: the signed angle between
// bearings and rotation of a point about a centre.
#pragma once

#include "physics/Bearing.h"

#include <box2d/b2_math.h>

#include <cmath>

namespace aimmath {

constexpr float DEG_PER_RAD = 57.29578f;
constexpr float RAD_PER_DEG = 0.017453292f;

// Signed angle from b to a, both taken as bearings from +y, in (-pi, pi].
inline float Vec2Angle(b2Vec2 a, b2Vec2 b)
{
    return bearingAngle(a, b);
}

// Rotates p about c by angle radians, counter-clockwise.
inline void rotate_coord(b2Vec2& p, b2Vec2 c, double angle)
{
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    const float rx = static_cast<float>(dx * cs - dy * sn);
    const float ry = static_cast<float>(dx * sn + dy * cs);
    p.x = rx + c.x;
    p.y = ry + c.y;
}

} // namespace aimmath
