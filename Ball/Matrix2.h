// A 2 x 2 matrix of floats in row-major order: element (r, c) at m[2r + c].
#pragma once

#include "Ball/Vector2.h"

class Matrix2
{
public:
    Matrix2() { identity(); }
    Matrix2(float m0, float m1, float m2, float m3) { set(m0, m1, m2, m3); }

    Matrix2& identity();
    Matrix2& set(float m0, float m1, float m2, float m3);
    const float* get() const { return m; }
    float operator[](int index) const { return m[index]; }

    Matrix2 operator*(const Matrix2& o) const;
    Vector2 operator*(const Vector2& v) const;
    float getDeterminant() const;
    // The inverse; the identity when |determinant| <= 0.00001.
    Matrix2& invert();

    float m[4];
};
