// A 4 x 4 matrix of floats in column-major order, as OpenGL takes it:
// element (row r, column c) at m[4c + r], the translation in m[12..14].
#pragma once

#include "engine/Types.h"

namespace engine {

struct Mat4
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 IDENTITY() { return {}; }

    // Orthographic projection of the box [left, right] x [bottom, top] x [-near, -far].
    static Mat4 ortho(float left, float right, float bottom, float top, float nearZ, float farZ)
    {
        Mat4 r;
        r.m[0] = 2.0f / (right - left);
        r.m[5] = 2.0f / (top - bottom);
        r.m[10] = -2.0f / (farZ - nearZ);
        r.m[12] = -(right + left) / (right - left);
        r.m[13] = -(top + bottom) / (top - bottom);
        r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
        return r;
    }

    // The 2D transform in the xy plane; z passes through unchanged.
    static constexpr Mat4 fromAffine(const AffineTransform& t)
    {
        Mat4 r;
        r.m[0] = t.a;
        r.m[1] = t.b;
        r.m[4] = t.c;
        r.m[5] = t.d;
        r.m[12] = t.tx;
        r.m[13] = t.ty;
        return r;
    }

    // This matrix times `o` (o is applied first).
    constexpr Mat4 operator*(const Mat4& o) const
    {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                    sum += m[4 * k + row] * o.m[4 * c + k];
                r.m[4 * c + row] = sum;
            }
        }
        return r;
    }

    // The point (x, y, z, 1) through the matrix, before the perspective divide.
    constexpr void transformPoint(float x, float y, float z, float out[4]) const
    {
        for (int row = 0; row < 4; ++row)
            out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
    }

    constexpr bool operator==(const Mat4& o) const
    {
        for (int i = 0; i < 16; ++i) {
            if (m[i] != o.m[i])
                return false;
        }
        return true;
    }
};

} // namespace engine
