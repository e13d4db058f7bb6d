/*
 * Arithmetic for row-major 2 x 2 matrices that multiply column vectors from the left.
 */
#include "Ball/Matrix2.h"

#include <cmath>

namespace {
constexpr float EPSILON = 0.00001f;
}

Matrix2& Matrix2::identity()
{
    return set(1, 0, 0, 1);
}

Matrix2& Matrix2::set(float m0, float m1, float m2, float m3)
{
    m[0] = m0;
    m[1] = m1;
    m[2] = m2;
    m[3] = m3;
    return *this;
}

Matrix2 Matrix2::operator*(const Matrix2& o) const
{
    return Matrix2(m[0] * o.m[0] + m[1] * o.m[2], m[0] * o.m[1] + m[1] * o.m[3], m[2] * o.m[0] + m[3] * o.m[2],
                   m[2] * o.m[1] + m[3] * o.m[3]);
}

Vector2 Matrix2::operator*(const Vector2& v) const
{
    return {m[0] * v.x + m[1] * v.y, m[2] * v.x + m[3] * v.y};
}

float Matrix2::getDeterminant() const
{
    return m[0] * m[3] - m[1] * m[2];
}

Matrix2& Matrix2::invert()
{
    const float det = getDeterminant();
    // Too small a determinant would blow up the reciprocal, so the matrix becomes the identity and
    // the caller gets no other sign of it. (2, 0, 0, 4) has determinant 8 and becomes (0.5, 0, 0,
    // 0.25).
    if (std::fabs(det) <= EPSILON)
        return identity();
    const float inv = 1.0f / det;
    return set(m[3] * inv, -m[1] * inv, -m[2] * inv, m[0] * inv);
}
