// A 2D vector of floats for the ball presentation's matrix maths.
#pragma once

#include <cmath>

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float vx, float vy) : x(vx), y(vy) {}

    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    // The components (3, 4) give sqrt(9 + 16) = 5.
    float length() const { return std::sqrt(x * x + y * y); }
    // Exact comparison without a tolerance, so results that differ only by rounding are unequal,
    // and a NaN component never equals anything.
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
};
