// The signed angle between two bearings, for the aim geometry and the cue's
// guide line alike.
#pragma once

#include <box2d/b2_math.h>

#include <cmath>

// Signed angle from b to a in radians, both taken as bearings from +y, in
// (-pi, pi]; 0 when either vector has length 0.
inline float bearingAngle(b2Vec2 a, b2Vec2 b)
{
    constexpr float PI = 3.14159265358979f;
    if (a.Length() == 0.0f || b.Length() == 0.0f)
        return 0.0f;
    float angle = std::atan2(a.x, a.y) - std::atan2(b.x, b.y);
    while (angle < 0.0f)
        angle += 2.0f * PI;
    if (angle > PI)
        angle -= 2.0f * PI;
    return angle;
}
