// A 3 x 3 matrix of floats in row-major order: element (r, c) at m[3r + c].
#pragma once

#include "Ball/Vector3.h"

class Matrix3
{
public:
    Matrix3() { identity(); }
    explicit Matrix3(const float src[9]) { set(src); }

    Matrix3& identity();
    Matrix3& set(const float src[9]);
    const float* get() const { return m; }
    float operator[](int index) const { return m[index]; }

    Matrix3 operator*(const Matrix3& o) const;
    Vector3 operator*(const Vector3& v) const;
    Matrix3& transpose();
    float getDeterminant() const;
    // The inverse; the identity when |determinant| <= 0.00001.
    Matrix3& invert();

    float m[9];
};
