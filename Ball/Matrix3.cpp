/*
 * Arithmetic for row-major 3 x 3 matrices applied to column vectors; Matrix4 uses the inverse for
 * the upper-left part of its affine inverse.
 */
#include "Ball/Matrix3.h"

#include <cmath>
#include <utility>

namespace {
constexpr float EPSILON = 0.00001f;
}

Matrix3& Matrix3::identity()
{
    static constexpr float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return set(I);
}

Matrix3& Matrix3::set(const float src[9])
{
    for (int i = 0; i < 9; ++i)
        m[i] = src[i];
    return *this;
}

Matrix3 Matrix3::operator*(const Matrix3& o) const
{
    // The product is collected in a separate matrix, so a matrix can be multiplied by itself.
    Matrix3 r;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c)
            r.m[3 * row + c] = m[3 * row] * o.m[c] + m[3 * row + 1] * o.m[3 + c] + m[3 * row + 2] * o.m[6 + c];
    }
    return r;
}

Vector3 Matrix3::operator*(const Vector3& v) const
{
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

Matrix3& Matrix3::transpose()
{
    std::swap(m[1], m[3]);
    std::swap(m[2], m[6]);
    std::swap(m[5], m[7]);
    return *this;
}

float Matrix3::getDeterminant() const
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
}

Matrix3& Matrix3::invert()
{
    const float det = getDeterminant();
    // The limit is absolute, not relative to the size of the elements: a uniform scale of 0.02 has
    // determinant 0.000008 and already gives the identity.
    if (std::fabs(det) <= EPSILON)
        return identity();
    const float inv = 1.0f / det;
    // Each entry reads several elements of m, so all nine are finished before set overwrites them.
    const float r[9] = {
        (m[4] * m[8] - m[5] * m[7]) * inv, (m[2] * m[7] - m[1] * m[8]) * inv, (m[1] * m[5] - m[2] * m[4]) * inv,
        (m[5] * m[6] - m[3] * m[8]) * inv, (m[0] * m[8] - m[2] * m[6]) * inv, (m[2] * m[3] - m[0] * m[5]) * inv,
        (m[3] * m[7] - m[4] * m[6]) * inv, (m[1] * m[6] - m[0] * m[7]) * inv, (m[0] * m[4] - m[1] * m[3]) * inv,
    };
    return set(r);
}
