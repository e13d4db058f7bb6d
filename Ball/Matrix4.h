// A 4 x 4 matrix of floats in row-major order: element (row r, column c) at
// m[4r + c], the translation in m[3], m[7] and m[11]. The engine's Mat4 is
// column-major; reading these 16 values as a Mat4 gives the transpose.
//
// Operations that modify the matrix return it. Angles of rotate() are in
// radians, those of rotateX/Y/Z in degrees.
#pragma once

#include "Ball/Matrix3.h"
#include "Ball/Vector3.h"

class Matrix4
{
public:
    Matrix4() { identity(); }
    explicit Matrix4(const float src[16]) { set(src); }

    Matrix4& identity();
    Matrix4& set(const float src[16]);
    const float* get() const { return m; }
    // The transposed values, kept in a second block of this matrix.
    const float* getTranspose();
    float operator[](int index) const { return m[index]; }
    // The upper-left 3 x 3 part.
    Matrix3 getRotation() const;

    Matrix4 operator*(const Matrix4& o) const;
    // (v, 1) through the matrix, without the perspective divide.
    Vector3 operator*(const Vector3& v) const;
    bool operator==(const Matrix4& o) const;

    // Left-multiplies by the rotation of `angle` radians about (x, y, z), built
    // from the quaternion (x s, y s, z s, c) with s = sin(angle / 2), c = cos(angle / 2).
    Matrix4& rotate(float angle, float x, float y, float z);
    Matrix4& rotate(float angle, const Vector3& axis) { return rotate(angle, axis.x, axis.y, axis.z); }
    // Left-multiply by a rotation about one axis; degrees, counter-clockwise
    // looking down the axis towards the origin.
    Matrix4& rotateX(float degrees);
    Matrix4& rotateY(float degrees);
    Matrix4& rotateZ(float degrees);
    // Left-multiplies by a translation.
    Matrix4& translate(float x, float y, float z);
    Matrix4& translate(const Vector3& v) { return translate(v.x, v.y, v.z); }
    // Scales rows 0-2.
    Matrix4& scale(float x, float y, float z);
    Matrix4& scale(float s) { return scale(s, s, s); }
    Matrix4& transpose();

    float getDeterminant() const;
    // Determinant of the 3 x 3 minor given row by row.
    static float getCofactor(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);

    // invertGeneral when the last row is not (0, 0, 0, 1), otherwise invertAffine.
    Matrix4& invert();
    // Rotation and translation only: the rotation transposed.
    Matrix4& invertEuclidean();
    // Last row (0, 0, 0, 1): the 3 x 3 part inverted, the translation moved back.
    Matrix4& invertAffine();
    // Any invertible matrix, including projections.
    Matrix4& invertProjective();
    // By cofactors; the identity when |determinant| <= 0.00001.
    Matrix4& invertGeneral();

    float m[16];
    float tm[16];
};
