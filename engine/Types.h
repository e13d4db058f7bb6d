// Small value types of the engine: points, sizes, rectangles, colours and the
// 2D affine transform. Coordinates are design units with y up unless a name
// says otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

// A point or an offset, starting at zero. Operators work on each component separately and return a
// new value, except the compound assignments, which change this one.
struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares the floats exactly; use fuzzyEquals for positions that come out of arithmetic.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are only compared: (3, 4) gives 25 here and 5 from
    // length.
    constexpr float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Zero for perpendicular vectors, positive when they point broadly the same way and negative
    // when they oppose.
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The z part of the 3D cross product. With y up it is positive when `o` lies counter-clockwise
    // from this vector: (1, 0) cross (0, 1) is 1.
    constexpr float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // Unit vector in the same direction; the zero vector stays zero.
    Vec2 getNormalized() const
    {
        float len = length();
        // The test avoids dividing by zero, which would fill the result with NaN.
        return len > 0.0f ? Vec2(x / len, y / len) : Vec2();
    }
    // True when both components differ by at most `epsilon`.
    bool fuzzyEquals(const Vec2& o, float epsilon) const
    {
        // The tolerance applies to each axis alone, so (0, 0) and (1, 1) match with an epsilon of
        // 1 although they are about 1.41 apart.
        return std::fabs(x - o.x) <= epsilon && std::fabs(y - o.y) <= epsilon;
    }

    static constexpr Vec2 ZERO() { return {0.0f, 0.0f}; }
    static constexpr Vec2 ANCHOR_MIDDLE() { return {0.5f, 0.5f}; }
};

// A width and a height. Scaling uses one factor for both, so the proportions are kept, and
// equality is exact as in Vec2.
struct Size
{
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

// Axis-aligned rectangle: `origin` is the lower-left corner.
struct Rect
{
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    // Takes a size, not the opposite corner: Rect(10, 10, 20, 20) reaches to 30 on both axes.
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    // The far edges are worked out from origin and size on each call, so changing the origin moves
    // the whole rectangle.
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }

    // Edges included.
    constexpr bool containsPoint(const Vec2& p) const
    {
        // A point on the border shared by two adjacent rectangles is inside both of them.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // True when the rectangles overlap or touch.
    constexpr bool intersectsRect(const Rect& o) const
    {
        // Looks for a gap on either axis and negates the result. The strict comparisons make
        // touching count: x ranges 0 to 10 and 10 to 20 intersect.
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    // Smallest rectangle holding both.
    Rect unionWithRect(const Rect& o) const
    {
        // Works on edges, then turns them back into a size: (0, 0, 10, 10) with (20, 5, 10, 10)
        // gives (0, 0, 30, 15). A default Rect still counts as the point (0, 0), so starting a
        // union from one stretches the result to the origin.
        float minX = std::min(getMinX(), o.getMinX());
        float minY = std::min(getMinY(), o.getMinY());
        float maxX = std::max(getMaxX(), o.getMaxX());
        float maxY = std::max(getMaxY(), o.getMaxY());
        return {minX, minY, maxX - minX, maxY - minY};
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

// A colour without alpha, one byte per channel, white unless set.
struct Color3B
{
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static constexpr Color3B WHITE() { return {255, 255, 255}; }
    static constexpr Color3B BLACK() { return {0, 0, 0}; }
};

// A colour with alpha, one byte per channel, opaque white unless set.
struct Color4B
{
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Adds an alpha to a plain colour; the channels are copied as they are and not multiplied by
    // it.
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
};

// Colour with components in 0..1.
struct Color4F
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Dividing by 255 maps 0 to 0.0 and 255 to exactly 1.0. It is explicit so that a change from
    // bytes to floats shows at the call.
    constexpr explicit Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform
{
    // These defaults form the identity, which IDENTITY and the singular case of inverse rely on
    // when they return an empty initializer.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    float tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform IDENTITY() { return {}; }

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Applies this transform, then `then`.
    constexpr AffineTransform concat(const AffineTransform& then) const
    {
        // The order matters: doubling and then moving by 10 takes x 3 to 16, while moving first
        // and then doubling takes it to 26.
        return {a * then.a + b * then.c,
                a * then.b + b * then.d,
                c * then.a + d * then.c,
                c * then.b + d * then.d,
                tx * then.a + ty * then.c + then.tx,
                tx * then.b + ty * then.d + then.ty};
    }
    // Inverse; a singular transform (a scale of 0) gives the identity.
    AffineTransform inverse() const
    {
        // The factor by which the transform scales areas. Only an exact 0 counts as singular, so a
        // very small scale is still inverted.
        float det = a * d - b * c;
        if (det == 0.0f)
            return {};
        float inv = 1.0f / det;
        // The translation is carried back through the inverted linear part. For doubling and then
        // moving by 10, a is 0.5 and tx is -5, which takes x 16 back to 3.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    // Bounding box of `r` after the transform.
    Rect applyToRect(const Rect& r) const
    {
        // All four corners are needed because a rotation or a flip can make a different corner the
        // extreme one. A quarter turn counter-clockwise of a 10 by 4 rectangle at the origin gives
        // x from -4 to 0 and y from 0 to 10.
        Vec2 p1 = apply({r.getMinX(), r.getMinY()});
        Vec2 p2 = apply({r.getMaxX(), r.getMinY()});
        Vec2 p3 = apply({r.getMinX(), r.getMaxY()});
        Vec2 p4 = apply({r.getMaxX(), r.getMaxY()});
        float minX = std::min({p1.x, p2.x, p3.x, p4.x});
        float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
        float minY = std::min({p1.y, p2.y, p3.y, p4.y});
        float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

} // namespace engine
