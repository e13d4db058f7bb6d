// A 3D vector of floats for the ball presentation's matrix maths.
#pragma once

#include <cmath>

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}

    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    float dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Perpendicular to both operands by the right-hand rule: (1, 0, 0) cross (0, 1, 0) is (0, 0,
    // 1). Swapping the operands flips the sign, and parallel vectors give (0, 0, 0).
    Vector3 cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    // Exact comparison; computed vectors usually need a tolerance instead.
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
};
