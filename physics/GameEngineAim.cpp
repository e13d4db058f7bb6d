// Aim-line geometry: where a cue ball travelling along a line first meets a
// ball, and where a segment crosses another. Pure functions of the arguments.

#include "physics/GameEngine.h"

#include "physics/Bearing.h"

#include <box2d/b2_body.h>

#include <cmath>

namespace {
constexpr float DEGREES_PER_RADIAN = 57.29578f;
} // namespace

float GameEngine::getDistance(float x1, float y1, float x2, float y2)
{
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

void GameEngine::closestpointonline(float px, float py, float x1, float y1, float x2, float y2, float r, float len,
                                    b2Vec2* out)
{
    if (out == nullptr)
        return;
    // The line is a*x + b*y = c1 and its perpendicular through (px, py) supplies c2; solving both
    // gives the foot, which may lie outside the segment. For the line (0, 0)-(4, 0) and the point
    // (1, 3), b is -4, den 16 and c2 4, so the result is (1, 0).
    const float a = y2 - y1;
    const float b = x1 - x2;
    const float den = a * a + b * b;
    if (den == 0.0f) {
        *out = b2Vec2(px, py);
        return;
    }
    const float c1 = a * x1 + b * y1;
    const float c2 = -b * px + a * py;
    *out = b2Vec2((a * c1 - b * c2) / den, (a * c2 + b * c1) / den);
}

// Solves the circle equation with y = k*x + m and writes the crossing nearer to (x2, y2), or (0,
// 0) when the infinite line misses. calcPointLineLength passes its start point there, so from
// outside the circle it gets the crossing reached first.
void GameEngine::intersection(float px, float py, float R, float x1, float y1, float x2, float y2, b2Vec2* out)
{
    if (out == nullptr)
        return;
    const double cx = px;
    const double cy = py;
    const double r = R;

    if (x2 != x1) {
        const double k = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
        const double m = (static_cast<double>(x2) * y1 - static_cast<double>(x1) * y2) / (static_cast<double>(x2) - x1);
        const double A = k * k + 1.0;
        // Half the usual linear coefficient, so the discriminant below needs no factor 4 and the
        // roots no factor 2.
        const double B = k * m - k * cy - cx;
        const double C = cx * cx + cy * cy - r * r + m * m - 2.0 * m * cy;
        const double disc = B * B - A * C;
        if (disc < 0.0) {
            *out = b2Vec2(0.0f, 0.0f);
            return;
        }
        if (disc == 0.0) {
            const double x = -B / A;
            *out = b2Vec2(static_cast<float>(x), static_cast<float>(k * x + m));
            return;
        }
        const double s = std::sqrt(static_cast<float>(disc));
        const double xa = -(B + s) / A;
        const double xb = -(B - s) / A;
        const b2Vec2 pa(static_cast<float>(xa), static_cast<float>(k * xa + m));
        const b2Vec2 pb(static_cast<float>(xb), static_cast<float>(k * xb + m));
        *out = getDistance(pa.x, pa.y, x2, y2) < getDistance(pb.x, pb.y, x2, y2) ? pa : pb;
        return;
    }

    if (x1 < px - R || x1 > px + R) {
        *out = b2Vec2(0.0f, 0.0f);
        return;
    }
    if (x1 == px - R || x1 == px + R) {
        *out = b2Vec2(x1, py);
        return;
    }
    const double dx = static_cast<double>(x1) - cx;
    const double t = std::sqrt(static_cast<float>(r * r - dx * dx));
    const b2Vec2 up(x1, static_cast<float>(cy + t));
    const b2Vec2 down(x1, static_cast<float>(cy - t));
    *out = getDistance(up.x, up.y, x2, y2) < getDistance(down.x, down.y, x2, y2) ? up : down;
}

// Returns how far the path cuts into the circle of radius R around the ball: R for a central hit,
// falling to 0 at the rim. From (0, 0) towards (1, 0), with the ball at (5, 1) and R 2, D becomes
// -1 and the result is -1, with out near (3.27, 0). A ball behind the start or beside the path
// gives 0 and leaves out untouched; a graze also gives 0 but writes out.
float GameEngine::calcPointLineLength(float px, float py, float x1, float y1, float x2, float y2, float R, b2Vec2* out)
{
    // The moving ball starts at (x2, y2) and travels towards (x1, y1).
    const b2Vec2 travel(x1 - x2, y1 - y2);
    const b2Vec2 toBall(px - x2, py - y2);

    const float degrees = bearingAngle(travel, toBall) * DEGREES_PER_RADIAN;
    if (degrees > 90.0f || degrees < -90.0f)
        return 0.0f; // behind the start point

    double A = 0.0;
    double B = 0.0;
    double C = 0.0;
    if (x1 == x2) {
        A = 1.0;
        C = -static_cast<double>(x1);
    } else if (y1 == y2) {
        B = 1.0;
        C = -static_cast<double>(y1);
    } else {
        const double k = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
        A = k;
        B = -1.0;
        C = static_cast<double>(y1) - k * x1;
    }
    const double L = std::sqrt(static_cast<float>(A * A + B * B));
    float D = static_cast<float>(std::fabs(A * px + B * py + C) / L);

    // Balls left of the travel direction get a negative offset.
    if (b2Cross(travel, toBall) > 0.0f)
        D = -D;

    float result = 0.0f;
    if (D == 0.0f)
        result = R;
    else if (std::fabs(D) > R)
        return 0.0f; // the path passes beside the ball
    else
        result = (D > 0.0f ? 1.0f : -1.0f) * (R - std::fabs(D));

    if (std::fabs(D) == R)
        closestpointonline(px, py, x1, y1, x2, y2, R, 0.0f, out); // grazing contact
    else
        intersection(px, py, R, x1, y1, x2, y2, out);
    return result;
}

float GameEngine::check_LineCollide(b2Vec2 dir, b2Body* cue, b2Body* ball, b2Vec2* out) const
{
    if (cue == nullptr || ball == nullptr)
        return 0.0f;
    const b2Vec2 start = cue->GetPosition();
    const b2Vec2 end = start + dir;
    const b2Vec2 target = ball->GetPosition();
    // At impact the centres are two radii apart, so the cue ball is treated as a point and the
    // target as a circle of double radius. The point written to out is the cue ball's centre at
    // impact.
    return calcPointLineLength(target.x, target.y, end.x, end.y, start.x, start.y, 2.0f * BALL_RADIUS, out);
}

bool GameEngine::getCollidePoint(b2Vec2 p1, b2Vec2 p2, b2Vec2 q1, b2Vec2 q2, b2Vec2* out)
{
    const float den = (q2.y - q1.y) * (p2.x - p1.x) - (q2.x - q1.x) * (p2.y - p1.y);
    if (den == 0.0f)
        return false; // parallel or coincident
    const float na = (q2.x - q1.x) * (p1.y - q1.y) - (q2.y - q1.y) * (p1.x - q1.x);
    // Fraction along p1-p2 where the lines cross; ub is the same along q1-q2, and both must lie in
    // 0 to 1, ends included.
    const double ua = static_cast<double>(na) / den;
    if (ua < 0.0 || ua > 1.0)
        return false;
    const float nb = (p2.x - p1.x) * (p1.y - q1.y) - (p2.y - p1.y) * (p1.x - q1.x);
    const double ub = static_cast<double>(nb) / den;
    if (ub < 0.0 || ub > 1.0)
        return false;
    // Since den is not zero here, both numerators vanish only when p1 equals q1: segments sharing
    // their start do not count as crossing.
    if (na == 0.0f && nb == 0.0f)
        return false;
    if (out != nullptr)
        *out = b2Vec2(p1.x + static_cast<float>(ua) * (p2.x - p1.x), p1.y + static_cast<float>(ua) * (p2.y - p1.y));
    return true;
}
