/*
 * Checks the arithmetic of the 2x2, 3x3 and 4x4 matrix classes with hand-worked values and with
 * round trips such as inverse times original. Elements are stored in row-major order and vectors
 * stand on the right, so a product applies its right factor first. The transforming calls change
 * the matrix in place by multiplying on the left, which is why a scale acts on whole rows and a
 * later rotation also turns an earlier translation. Results of trigonometry are compared within a
 * tolerance, while the identity that replaces a singular matrix is compared exactly.
 */
#include "Ball/Matrix2.h"
#include "Ball/Matrix3.h"
#include "Ball/Matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;

void expectNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f)
{
    // The tolerance is absolute and applies to each element alone; the printed index stands for
    // row i / 4 and column i % 4.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(Matrix4Test, StartsAsIdentityAndKeepsRowMajorTranslation)
{
    Matrix4 m;
    EXPECT_EQ(m, Matrix4().identity());
    m.translate(1, 2, 3);
    EXPECT_EQ(m[3], 1.0f);
    EXPECT_EQ(m[7], 2.0f);
    EXPECT_EQ(m[11], 3.0f);
    EXPECT_EQ(m[12], 0.0f);
    expectNear(m * Vector3(1, 1, 1), Vector3(2, 3, 4));
    // Transposing moves row 0, column 3 to index 12, so the translation 1, 2, 3 goes from 3, 7, 11
    // to 12, 13, 14.
    const float* t = m.getTranspose();
    EXPECT_EQ(t[12], 1.0f);
    EXPECT_EQ(t[13], 2.0f);
    EXPECT_EQ(t[14], 3.0f);
}

TEST(Matrix4Test, ProductAppliesTheRightFactorFirst)
{
    Matrix4 turn;
    turn.rotateZ(90);
    Matrix4 move;
    move.translate(10, 0, 0);
    // Turn first, then move: (1, 0, 0) -> (0, 1, 0) -> (10, 1, 0).
    expectNear((move * turn) * Vector3(1, 0, 0), Vector3(10, 1, 0));
    // Move first, then turn: (11, 0, 0) -> (0, 11, 0).
    expectNear((turn * move) * Vector3(1, 0, 0), Vector3(0, 11, 0));
    // rotate() left-multiplies: the newest rotation applies last.
    Matrix4 chained = move;
    chained.rotateZ(90);
    expectNear(chained * Vector3(1, 0, 0), Vector3(0, 11, 0));
}

struct RotationCase
{
    const char* name;
    float angle;
    Vector3 axis;
    Vector3 point;
    Vector3 expected;
};

TEST(Matrix4Test, RotationsTurnCounterClockwiseAboutTheirAxis)
{
    const RotationCase cases[] = {
        {"z quarter", PI / 2, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"z negative quarter", -PI / 2, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
        {"x quarter", PI / 2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y quarter", PI / 2, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"reversed axis", PI / 2, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"diagonal third", 2 * PI / 3, {0.57735027f, 0.57735027f, 0.57735027f}, {1, 0, 0}, {0, 1, 0}},
        // The axis is not normalised on its own: its length scales the
        // quaternion's vector part, so the turn is 2 atan(5 tan(pi / 4)).
        {"long axis", PI / 2, {0, 0, 5}, {1, 0, 0}, {std::cos(2 * std::atan(5.0f)), std::sin(2 * std::atan(5.0f)), 0}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 m;
        m.rotate(c.angle, c.axis);
        expectNear(m * c.point, c.expected);
        // A determinant of 1 rules out stretching or mirroring, which one transformed point could
        // miss. It holds for the axis of length 5 too, since only the angle changes there.
        EXPECT_NEAR(m.getDeterminant(), 1.0f, 1e-5f);
    }
}

TEST(Matrix4Test, AxisRotationsInDegreesMatchTheQuaternionRotation)
{
    Matrix4 x, y, z, qx, qy, qz;
    x.rotateX(30);
    y.rotateY(-75);
    z.rotateZ(200);
    // rotate takes radians while rotateX, rotateY and rotateZ take degrees, hence the factor PI /
    // 180 on this side only.
    qx.rotate(30 * PI / 180, 1, 0, 0);
    qy.rotate(-75 * PI / 180, 0, 1, 0);
    qz.rotate(200 * PI / 180, 0, 0, 1);
    expectNear(x, qx);
    expectNear(y, qy);
    expectNear(z, qz);
}

TEST(Matrix4Test, TwoHalfTurnsAboutZGiveTheIdentity)
{
    Matrix4 m;
    m.rotate(PI, 0, 0, 1);
    expectNear(m * Vector3(1, 2, 3), Vector3(-1, -2, 3));
    m.rotate(PI, 0, 0, 1);
    expectNear(m, Matrix4());
}

TEST(Matrix4Test, ScaleAndTransposeWorkOnRows)
{
    const float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Matrix4 m(v);
    m.scale(2, 3, 4);
    // Row 0 is doubled, row 1 tripled and row 2 multiplied by 4, so 5 becomes 15 and 9 becomes 36;
    // row 3 stays as it was.
    const float scaled[16] = {2, 4, 6, 8, 15, 18, 21, 24, 36, 40, 44, 48, 13, 14, 15, 16};
    EXPECT_EQ(m, Matrix4(scaled));
    m.transpose();
    EXPECT_EQ(m[1], 15.0f);
    EXPECT_EQ(m[4], 4.0f);
    EXPECT_EQ(m[12], 8.0f);
    EXPECT_EQ(m[3], 13.0f);
}

TEST(Matrix4Test, InversesUndoTheMatrix)
{
    Matrix4 euclidean;
    euclidean.rotate(0.7f, 1, 2, 3).translate(4, -5, 6);
    Matrix4 affine = euclidean;
    // Uneven scaling leaves the upper 3x3 part no longer orthogonal, so this matrix is not given
    // to invertEuclidean.
    affine.scale(2, 0.5f, 3);
    const float projective[16] = {2, 0, 1, 0, 0, 3, 0, 1, 0.5f, 0, 1, 0, 0, 0.25f, 1, 2};

    struct Case
    {
        const char* name;
        Matrix4 m;
        Matrix4& (Matrix4::*inverse)();
    };
    const Case cases[] = {
        {"euclidean", euclidean, &Matrix4::invertEuclidean},
        {"affine", affine, &Matrix4::invertAffine},
        {"affine through invert", affine, &Matrix4::invert},
        {"general", affine, &Matrix4::invertGeneral},
        {"projective", Matrix4(projective), &Matrix4::invertProjective},
        {"projective through invert", Matrix4(projective), &Matrix4::invert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix4 inverse = c.m;
        (inverse.*c.inverse)();
        expectNear(inverse * c.m, Matrix4(), 1e-4f);
        expectNear(c.m * inverse, Matrix4(), 1e-4f);
    }
}

TEST(Matrix4Test, SingularMatricesInvertToTheIdentity)
{
    // Row 1 is twice row 0, so the determinant is zero while the bottom row is still 0, 0, 0, 1.
    // The second matrix has another bottom row, so invert() meets both shapes.
    const float rankTwo[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 0, 1};
    const float projectiveSingular[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (const float* values : {rankTwo, projectiveSingular}) {
        Matrix4 general(values);
        general.invertGeneral();
        EXPECT_EQ(general, Matrix4());
        Matrix4 any(values);
        any.invert();
        EXPECT_EQ(any, Matrix4());
    }
}

TEST(Matrix4Test, DeterminantAndCofactor)
{
    // Worked by hand: 1(0 - 24) - 2(0 - 20) + 3(0 - 5) = 1.
    EXPECT_FLOAT_EQ(Matrix4::getCofactor(1, 2, 3, 0, 1, 4, 5, 6, 0), 1.0f);
    Matrix4 m;
    m.scale(2, 3, 4);
    EXPECT_FLOAT_EQ(m.getDeterminant(), 24.0f);
    // Row 0 plus row 2 equals twice row 1, so the rows are dependent and the determinant is zero.
    const float v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_FLOAT_EQ(Matrix4(v).getDeterminant(), 0.0f);
}

TEST(Matrix3Test, InvertAndDeterminant)
{
    const float v[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
    Matrix3 m(v);
    EXPECT_FLOAT_EQ(m.getDeterminant(), 25.0f);
    Matrix3 inverse = m;
    inverse.invert();
    const Matrix3 product = inverse * m;
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-6f) << i;

    const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
    Matrix3 s(singular);
    s.invert();
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s[i], (i % 4 == 0) ? 1.0f : 0.0f) << i;
}

TEST(Matrix2Test, ProductDeterminantAndInverse)
{
    const Matrix2 a(1, 2, 3, 4);
    const Matrix2 b(0, 1, 1, 0);
    const Matrix2 ab = a * b;
    EXPECT_EQ(ab[0], 2.0f);
    EXPECT_EQ(ab[1], 1.0f);
    EXPECT_EQ(ab[2], 4.0f);
    EXPECT_EQ(ab[3], 3.0f);
    EXPECT_FLOAT_EQ(a.getDeterminant(), -2.0f);
    Matrix2 inverse = a;
    inverse.invert();
    const Matrix2 product = inverse * a;
    EXPECT_NEAR(product[0], 1.0f, 1e-6f);
    EXPECT_NEAR(product[1], 0.0f, 1e-6f);
    EXPECT_NEAR(product[2], 0.0f, 1e-6f);
    EXPECT_NEAR(product[3], 1.0f, 1e-6f);

    // The determinant is about 1e-6 rather than zero, so invert() has to treat near-zero as
    // singular and give the identity instead of huge elements.
    Matrix2 singular(1, 2, 2, 4.000001f);
    singular.invert();
    EXPECT_EQ(singular[0], 1.0f);
    EXPECT_EQ(singular[1], 0.0f);
    EXPECT_EQ(singular[3], 1.0f);
}
