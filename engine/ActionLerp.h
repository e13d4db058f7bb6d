// Interpolation shared by the interval actions. Private to the engine's action files.
#pragma once

#include "engine/Types.h"

namespace engine::detail {

// `from` at 0, exactly `to` at 1 (a plain lerp can miss `to` by a rounding step).
inline float lerp(float from, float to, float t)
{
    return t >= 1.0f ? to : from + (to - from) * t;
}

inline Vec2 lerp(const Vec2& from, const Vec2& to, float t)
{
    return {lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
}

// Rounded to the nearest step and kept in 0..255.
inline uint8_t lerpByte(uint8_t from, uint8_t to, float t)
{
    float v = lerp(float(from), float(to), t);
    return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

} // namespace engine::detail
