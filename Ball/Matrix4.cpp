/*
 * Builds, combines and inverts 4 x 4 transforms for column vectors. The rotate, translate and
 * scale methods multiply from the left, so the step called last is applied last to a point. The
 * values live in m; tm is only a buffer that getTranspose fills on request and set clears. invert
 * looks at the last row to choose between the affine route, which leans on Matrix3, and the
 * general one by cofactors. The affine and general inverses turn a nearly singular matrix into the
 * identity, so callers who must notice that have to test the determinant themselves.
 */
#include "Ball/Matrix4.h"

#include <cmath>
#include <utility>

namespace {
constexpr float EPSILON = 0.00001f;
constexpr float DEG2RAD = 0.017453294f;
} // namespace

Matrix4& Matrix4::identity()
{
    static constexpr float I[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return set(I);
}

Matrix4& Matrix4::set(const float src[16])
{
    for (int i = 0; i < 16; ++i) {
        m[i] = src[i];
        tm[i] = 0.0f;
    }
    return *this;
}

// Fills tm anew on each call, so element m[3] lands in tm[12]. The pointer refers to this matrix:
// it ends with the object, and later changes to m show up there only after another call.
const float* Matrix4::getTranspose()
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            tm[4 * c + r] = m[4 * r + c];
    }
    return tm;
}

Matrix3 Matrix4::getRotation() const
{
    const float r[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
    return Matrix3(r);
}

Matrix4 Matrix4::operator*(const Matrix4& o) const
{
    // Collected outside both operands, since either may be the matrix that receives the result.
    float r[16];
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) {
            r[4 * row + c] = m[4 * row] * o.m[c] + m[4 * row + 1] * o.m[4 + c] + m[4 * row + 2] * o.m[8 + c] +
                             m[4 * row + 3] * o.m[12 + c];
        }
    }
    return Matrix4(r);
}

Vector3 Matrix4::operator*(const Vector3& v) const
{
    // The point's fourth coordinate counts as 1, which adds the translation in full. The last row
    // is not used.
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
}

bool Matrix4::operator==(const Matrix4& o) const
{
    for (int i = 0; i < 16; ++i) {
        // Exact comparison without tolerance, so matrices that differ by rounding are unequal. tm
        // takes no part.
        if (m[i] != o.m[i])
            return false;
    }
    return true;
}

Matrix4& Matrix4::rotate(float angle, float x, float y, float z)
{
    const float s = std::sin(angle * 0.5f);
    const float c = std::cos(angle * 0.5f);
    float qx = x * s;
    float qy = y * s;
    float qz = z * s;
    float qw = c;
    // For a unit axis the length is already 1 up to rounding. A longer axis enlarges the turn: 90
    // degrees about (0, 0, 2) comes out as about 127. A zero axis leaves no rotation.
    const float len = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (len > 0.0f) {
        const float inv = 1.0f / len;
        qx *= inv;
        qy *= inv;
        qz *= inv;
        qw *= inv;
    }
    // The unit quaternion written as a matrix. For 90 degrees about z, qz and qw are both 0.7071,
    // so the first row starts 0, -1 and the second 1, 0: the point (1, 0, 0) goes to (0, 1, 0).
    const float r[16] = {
        1 - 2 * qy * qy - 2 * qz * qz,
        2 * qx * qy - 2 * qw * qz,
        2 * qx * qz + 2 * qw * qy,
        0,
        2 * qx * qy + 2 * qw * qz,
        1 - 2 * qx * qx - 2 * qz * qz,
        2 * qy * qz - 2 * qw * qx,
        0,
        2 * qx * qz - 2 * qw * qy,
        2 * qy * qz + 2 * qw * qx,
        1 - 2 * qx * qx - 2 * qy * qy,
        0,
        0,
        0,
        0,
        1,
    };
    *this = Matrix4(r) * *this;
    return *this;
}

Matrix4& Matrix4::rotateX(float degrees)
{
    const float c = std::cos(degrees * DEG2RAD);
    const float s = std::sin(degrees * DEG2RAD);
    // At 90 degrees, y goes to z.
    const float r[16] = {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
    *this = Matrix4(r) * *this;
    return *this;
}

Matrix4& Matrix4::rotateY(float degrees)
{
    const float c = std::cos(degrees * DEG2RAD);
    const float s = std::sin(degrees * DEG2RAD);
    // At 90 degrees, z goes to x; this is why the signs of s are the other way round than in
    // rotateX and rotateZ.
    const float r[16] = {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
    *this = Matrix4(r) * *this;
    return *this;
}

Matrix4& Matrix4::rotateZ(float degrees)
{
    const float c = std::cos(degrees * DEG2RAD);
    const float s = std::sin(degrees * DEG2RAD);
    const float r[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    *this = Matrix4(r) * *this;
    return *this;
}

Matrix4& Matrix4::translate(float x, float y, float z)
{
    const float offset[3] = {x, y, z};
    for (int row = 0; row < 3; ++row) {
        // Adds multiples of the last row, as a product from the left would. With a last row of (0,
        // 0, 0, 1) only m[3], m[7] and m[11] change.
        for (int c = 0; c < 4; ++c)
            m[4 * row + c] += offset[row] * m[12 + c];
    }
    return *this;
}

Matrix4& Matrix4::scale(float x, float y, float z)
{
    const float factor[3] = {x, y, z};
    for (int row = 0; row < 3; ++row) {
        // The translation column is scaled too. scale(2) after translate(1, 0, 0) leaves 2 in
        // m[3]; the opposite order leaves 1.
        for (int c = 0; c < 4; ++c)
            m[4 * row + c] *= factor[row];
    }
    return *this;
}

Matrix4& Matrix4::transpose()
{
    for (int r = 0; r < 4; ++r) {
        // Starts right of the diagonal so that each pair is swapped once; a second swap would undo
        // the first.
        for (int c = r + 1; c < 4; ++c)
            std::swap(m[4 * r + c], m[4 * c + r]);
    }
    return *this;
}

float Matrix4::getCofactor(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8)
{
    // Carries no sign of its own; the callers apply the alternating plus and minus.
    return m0 * (m4 * m8 - m5 * m7) - m1 * (m3 * m8 - m5 * m6) + m2 * (m3 * m7 - m4 * m6);
}

float Matrix4::getDeterminant() const
{
    // Expansion along the first row.
    return m[0] * getCofactor(m[5], m[6], m[7], m[9], m[10], m[11], m[13], m[14], m[15]) -
           m[1] * getCofactor(m[4], m[6], m[7], m[8], m[10], m[11], m[12], m[14], m[15]) +
           m[2] * getCofactor(m[4], m[5], m[7], m[8], m[9], m[11], m[12], m[13], m[15]) -
           m[3] * getCofactor(m[4], m[5], m[6], m[8], m[9], m[10], m[12], m[13], m[14]);
}

Matrix4& Matrix4::invert()
{
    // The comparison is exact, so a last row that is off by rounding takes the general route,
    // which handles it as well.
    if (m[12] != 0.0f || m[13] != 0.0f || m[14] != 0.0f || m[15] != 1.0f)
        return invertGeneral();
    return invertAffine();
}

// Valid only when the upper-left part is a pure rotation; this is not checked, and with a scale in
// it the result is not the inverse. A quarter turn about z with translation (1, 2, 0) gets the
// translation (-2, 1, 0).
Matrix4& Matrix4::invertEuclidean()
{
    // [R | t]^-1 = [R^T | -R^T t]
    const float tx = m[3], ty = m[7], tz = m[11];
    // The rotation has to be transposed first, because the three lines for the translation read
    // the new rows.
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[6], m[9]);
    m[3] = -(m[0] * tx + m[1] * ty + m[2] * tz);
    m[7] = -(m[4] * tx + m[5] * ty + m[6] * tz);
    m[11] = -(m[8] * tx + m[9] * ty + m[10] * tz);
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return *this;
}

Matrix4& Matrix4::invertAffine()
{
    // [M | t]^-1 = [M^-1 | -M^-1 t]; a singular M gives the identity as Matrix3 does.
    Matrix3 r = getRotation();
    // Tested here although Matrix3::invert tests it too: that one would return an identity part,
    // and the code below would then combine it with a negated translation.
    if (std::fabs(r.getDeterminant()) <= EPSILON)
        return identity();
    r.invert();
    // Saved because m[3], m[7] and m[11] are overwritten one by one while all three old values are
    // still needed.
    const float tx = m[3], ty = m[7], tz = m[11];
    m[0] = r[0], m[1] = r[1], m[2] = r[2];
    m[4] = r[3], m[5] = r[4], m[6] = r[5];
    m[8] = r[6], m[9] = r[7], m[10] = r[8];
    m[3] = -(r[0] * tx + r[1] * ty + r[2] * tz);
    m[7] = -(r[3] * tx + r[4] * ty + r[5] * tz);
    m[11] = -(r[6] * tx + r[7] * ty + r[8] * tz);
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    return *this;
}

Matrix4& Matrix4::invertProjective()
{
    return invertGeneral();
}

Matrix4& Matrix4::invertGeneral()
{
    const float c0 = getCofactor(m[5], m[6], m[7], m[9], m[10], m[11], m[13], m[14], m[15]);
    const float c1 = getCofactor(m[4], m[6], m[7], m[8], m[10], m[11], m[12], m[14], m[15]);
    const float c2 = getCofactor(m[4], m[5], m[7], m[8], m[9], m[11], m[12], m[13], m[15]);
    const float c3 = getCofactor(m[4], m[5], m[6], m[8], m[9], m[10], m[12], m[13], m[14]);
    const float det = m[0] * c0 - m[1] * c1 + m[2] * c2 - m[3] * c3;
    // The determinant reuses the first four cofactors; the other twelve are worked out only once
    // an inverse is known to exist.
    if (std::fabs(det) <= EPSILON)
        return identity();

    const float c4 = getCofactor(m[1], m[2], m[3], m[9], m[10], m[11], m[13], m[14], m[15]);
    const float c5 = getCofactor(m[0], m[2], m[3], m[8], m[10], m[11], m[12], m[14], m[15]);
    const float c6 = getCofactor(m[0], m[1], m[3], m[8], m[9], m[11], m[12], m[13], m[15]);
    const float c7 = getCofactor(m[0], m[1], m[2], m[8], m[9], m[10], m[12], m[13], m[14]);

    const float c8 = getCofactor(m[1], m[2], m[3], m[5], m[6], m[7], m[13], m[14], m[15]);
    const float c9 = getCofactor(m[0], m[2], m[3], m[4], m[6], m[7], m[12], m[14], m[15]);
    const float c10 = getCofactor(m[0], m[1], m[3], m[4], m[5], m[7], m[12], m[13], m[15]);
    const float c11 = getCofactor(m[0], m[1], m[2], m[4], m[5], m[6], m[12], m[13], m[14]);

    const float c12 = getCofactor(m[1], m[2], m[3], m[5], m[6], m[7], m[9], m[10], m[11]);
    const float c13 = getCofactor(m[0], m[2], m[3], m[4], m[6], m[7], m[8], m[10], m[11]);
    const float c14 = getCofactor(m[0], m[1], m[3], m[4], m[5], m[7], m[8], m[9], m[11]);
    const float c15 = getCofactor(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]);

    // Adjugate (transposed cofactor matrix with alternating signs) over the determinant.
    const float inv = 1.0f / det;
    // The cofactors c0 to c3 belong to the first row of m and go into the first column here, and
    // so on for the other rows. The values are complete before set replaces m.
    const float r[16] = {
        inv * c0, -inv * c4, inv * c8,  -inv * c12, -inv * c1, inv * c5, -inv * c9,  inv * c13,
        inv * c2, -inv * c6, inv * c10, -inv * c14, -inv * c3, inv * c7, -inv * c11, inv * c15,
    };
    return set(r);
}
