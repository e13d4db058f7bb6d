// Aim-line geometry: contact of a travelling ball with a ball at rest, the
// helper constructions behind it, and segment crossings for the cushion point.

#include "physics/GameEngine.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
constexpr float EPS = 1e-4f;
const float ROOT3 = std::sqrt(3.0f);
const float ROOT2 = std::sqrt(2.0f);
// Written into out before each call, so a function that leaves out alone can be told from one that
// writes (0, 0). No case may expect this point as a real answer.
const b2Vec2 UNTOUCHED(99.0f, -99.0f);

// A failure is reported at these lines, not at the caller, so the table-driven tests set
// SCOPED_TRACE to name the case. An eps of 0 demands exact equality.
void expectPoint(const b2Vec2& actual, const b2Vec2& expected, float eps = EPS)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
}

TEST(Aim, DistanceIsEuclidean)
{
    EXPECT_FLOAT_EQ(GameEngine::getDistance(0.0f, 0.0f, 3.0f, 4.0f), 5.0f);
    EXPECT_FLOAT_EQ(GameEngine::getDistance(-1.0f, 2.0f, -1.0f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(GameEngine::getDistance(2.0f, -1.0f, -1.0f, 3.0f), 5.0f);
}

struct FootCase
{
    const char* name;
    b2Vec2 p;
    b2Vec2 a;
    b2Vec2 b;
    b2Vec2 expected;
};

TEST(Aim, ClosestPointIsTheFootOfThePerpendicular)
{
    // The foot is taken on the infinite line, so the point beyond the segment lands at (-3, 0) and
    // is not clamped to (0, 0). On the diagonal, (0, 2) projects to 8/32 of (4, 4), which is (1,
    // 1). When both line points coincide there is no direction, and the point itself comes back.
    const FootCase cases[] = {
        {"horizontal line", {5, 2}, {0, 0}, {10, 0}, {5, 0}},
        {"vertical line", {3, 7}, {1, -4}, {1, 9}, {1, 7}},
        {"diagonal line", {0, 2}, {0, 0}, {4, 4}, {1, 1}},
        {"point on the line", {2, 2}, {0, 0}, {4, 4}, {2, 2}},
        {"beyond the segment", {-3, 1}, {0, 0}, {10, 0}, {-3, 0}},
        {"degenerate line", {3, 4}, {1, 1}, {1, 1}, {3, 4}},
    };
    for (const FootCase& c : cases) {
        SCOPED_TRACE(c.name);
        b2Vec2 out = UNTOUCHED;
        // No expected answer involves 123 or 456, so either of them leaking into the result fails
        // the case.
        GameEngine::closestpointonline(c.p.x, c.p.y, c.a.x, c.a.y, c.b.x, c.b.y, 123.0f, 456.0f, &out);
        expectPoint(out, c.expected);
    }
}

struct CircleCase
{
    const char* name;
    b2Vec2 centre;
    float radius;
    b2Vec2 far;  // (x1, y1)
    b2Vec2 near; // (x2, y2): the answer is the crossing nearer to it
    b2Vec2 expected;
};

TEST(Aim, IntersectionTakesTheCrossingNearerTheStart)
{
    // For the off-centre chord the centre is 1 from the line, so half the chord is sqrt(4 - 1) and
    // the crossings are 5 - ROOT3 and 5 + ROOT3; the one nearer (0, 0) is expected. Swapping far
    // and near selects the other crossing, as the first two cases show. A miss writes (0, 0).
    // Vertical lines get their own cases because they have no finite slope.
    const CircleCase cases[] = {
        {"left to right", {5, 0}, 2, {10, 0}, {0, 0}, {3, 0}},
        {"right to left", {5, 0}, 2, {0, 0}, {10, 0}, {7, 0}},
        {"off-centre chord", {5, -1}, 2, {10, 0}, {0, 0}, {5 - ROOT3, 0}},
        {"diagonal", {5, 5}, 2, {10, 10}, {0, 0}, {5 - ROOT2, 5 - ROOT2}},
        {"sloped line", {0, 0}, 5, {-11, 2}, {10, 5}, {3, 4}},
        {"tangent", {5, 2}, 2, {10, 0}, {0, 0}, {5, 0}},
        {"miss", {5, 3}, 2, {10, 0}, {0, 0}, {0, 0}},
        {"vertical upwards", {1, 5}, 2, {0, 10}, {0, 0}, {0, 5 - ROOT3}},
        {"vertical downwards", {1, 5}, 2, {0, 0}, {0, 10}, {0, 5 + ROOT3}},
        {"vertical through the centre", {0, 5}, 2, {0, 10}, {0, 0}, {0, 3}},
        {"vertical tangent on the right", {-2, 5}, 2, {0, 10}, {0, 0}, {0, 5}},
        {"vertical tangent on the left", {2, 5}, 2, {0, 10}, {0, 0}, {0, 5}},
        {"vertical miss", {3, 5}, 2, {0, 10}, {0, 0}, {0, 0}},
    };
    for (const CircleCase& c : cases) {
        SCOPED_TRACE(c.name);
        b2Vec2 out = UNTOUCHED;
        GameEngine::intersection(c.centre.x, c.centre.y, c.radius, c.far.x, c.far.y, c.near.x, c.near.y, &out);
        expectPoint(out, c.expected);
    }
}

struct MeetCase
{
    const char* name;
    b2Vec2 ball;  // at rest
    b2Vec2 start; // the moving ball's centre
    b2Vec2 toward;
    float radius; // contact distance
    // Contact distance minus the ball's sideways offset from the path, negative when the ball lies
    // to the left. 0 stands for a miss as well as for an exact graze.
    float expected;
    b2Vec2 contact; // UNTOUCHED: out is left alone
};

TEST(Aim, MovingBallMeetsABallAtRest)
{
    // Worked through for the last case: ball (5, 3) lies 2/ROOT2 = ROOT2 off the line y = x, so
    // the value is 2 - ROOT2, and the contact (3, 3) is exactly 2 from the ball. The toward point
    // gives a direction, not a limit: a ball at x = 50 is met although the aim ends at x = 10.
    const MeetCase cases[] = {
        {"straight ahead", {5, 0}, {0, 0}, {10, 0}, 2, 2, {3, 0}},
        {"straight ahead beyond the end point", {50, 0}, {0, 0}, {10, 0}, 2, 2, {48, 0}},
        {"right of the path is positive", {5, -1}, {0, 0}, {10, 0}, 2, 1, {5 - ROOT3, 0}},
        {"left of the path is negative", {5, 1}, {0, 0}, {10, 0}, 2, -1, {5 - ROOT3, 0}},
        {"grazing exactly at the contact distance", {5, 2}, {0, 0}, {10, 0}, 2, 0, {5, 0}},
        {"grazing on the right", {5, -2}, {0, 0}, {10, 0}, 2, 0, {5, 0}},
        {"passes beside", {5, 3}, {0, 0}, {10, 0}, 2, 0, UNTOUCHED},
        {"behind the start", {-5, 0}, {0, 0}, {10, 0}, 2, 0, UNTOUCHED},
        {"behind and to the side", {-5, 1}, {0, 0}, {10, 0}, 2, 0, UNTOUCHED},
        {"upwards, ball on the right", {1, 5}, {0, 0}, {0, 10}, 2, 1, {0, 5 - ROOT3}},
        {"downwards, ball on its left", {1, 5}, {0, 10}, {0, 0}, 2, -1, {0, 5 + ROOT3}},
        {"leftwards, ball on its right", {-5, 1}, {0, 0}, {-10, 0}, 2, 1, {-5 + ROOT3, 0}},
        {"diagonal straight ahead", {5, 5}, {0, 0}, {10, 10}, 2, 2, {5 - ROOT2, 5 - ROOT2}},
        {"diagonal, ball on the right", {5, 3}, {0, 0}, {10, 10}, 2, 2 - ROOT2, {3, 3}},
    };
    for (const MeetCase& c : cases) {
        SCOPED_TRACE(c.name);
        b2Vec2 out = UNTOUCHED;
        const float got = GameEngine::calcPointLineLength(c.ball.x, c.ball.y, c.toward.x, c.toward.y, c.start.x,
                                                          c.start.y, c.radius, &out);
        EXPECT_NEAR(got, c.expected, EPS);
        // Since a graze and a miss both return 0, out is what separates them: a graze writes the
        // contact, a miss writes nothing. Exact comparison works because the marker is copied and
        // not computed.
        if (c.contact.x == UNTOUCHED.x && c.contact.y == UNTOUCHED.y) {
            EXPECT_EQ(out.x, UNTOUCHED.x);
            EXPECT_EQ(out.y, UNTOUCHED.y);
        } else {
            expectPoint(out, c.contact);
            // The contact point is where the moving ball touches the one at rest.
            EXPECT_NEAR(GameEngine::getDistance(out.x, out.y, c.ball.x, c.ball.y), c.radius, 1e-3f);
        }
    }
}

TEST(Aim, GhostBallOfACueBallShot)
{
    // No tick is run, so SetTransform alone decides where the two bodies are and nothing moves
    // them between cases.
    GameEngine engine(0, nullptr);
    b2Body* cue = engine.getBallBody(0);
    b2Body* ball = engine.getBallBody(5);
    const float contact = 2.0f * GameEngine::BALL_RADIUS;
    const b2Vec2 aim(100.0f, 0.0f); // the guide line's direction, scaled to 100 m
    cue->SetTransform(b2Vec2(0.5f, 1.0f), 0.0f);

    struct Case
    {
        const char* name;
        b2Vec2 ballAt;
        float expected;
        b2Vec2 ghost;
    };
    const float off = 0.05f;
    // At contact the centres are one contact distance apart. With off as one leg of that right
    // triangle, the other leg is how far the ghost ball stops short of the ball along the aim, so
    // its x is 1.2 - chord.
    const float chord = std::sqrt(contact * contact - off * off);
    const Case cases[] = {
        {"full hit", {1.2f, 1.0f}, contact, {1.2f - contact, 1.0f}},
        {"thin on the left", {1.2f, 1.0f + off}, -(contact - off), {1.2f - chord, 1.0f}},
        {"thin on the right", {1.2f, 1.0f - off}, contact - off, {1.2f - chord, 1.0f}},
        {"clear miss", {1.2f, 1.2f}, 0.0f, UNTOUCHED},
        {"behind the cue ball", {0.2f, 1.0f}, 0.0f, UNTOUCHED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball->SetTransform(c.ballAt, 0.0f);
        b2Vec2 out = UNTOUCHED;
        EXPECT_NEAR(engine.check_LineCollide(aim, cue, ball, &out), c.expected, 1e-5f);
        expectPoint(out, c.ghost, 1e-5f);
    }

    // A null body on either side yields 0 and leaves out alone, which the zero tolerance checks
    // exactly.
    b2Vec2 out = UNTOUCHED;
    EXPECT_EQ(engine.check_LineCollide(aim, nullptr, ball, &out), 0.0f);
    EXPECT_EQ(engine.check_LineCollide(aim, cue, nullptr, &out), 0.0f);
    expectPoint(out, UNTOUCHED, 0.0f);
}

struct SegmentCase
{
    const char* name;
    b2Vec2 p1, p2, q1, q2;
    bool hit;
    b2Vec2 at;
};

TEST(Aim, SegmentCrossing)
{
    // End points count as part of a segment, but parallel and collinear pairs have no crossing,
    // even when they overlap. In "lines cross outside q" the lines meet at x = 8/3, inside the
    // first segment but past the second one's end at x = 1, so the answer is false.
    const SegmentCase cases[] = {
        {"crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true, {2, 2}},
        {"T junction", {0, 0}, {4, 0}, {2, -3}, {2, 0}, true, {2, 0}},
        {"meeting at the far end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, true, {1, 0}},
        {"parallel", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false, UNTOUCHED},
        {"collinear overlapping", {0, 0}, {4, 0}, {2, 0}, {6, 0}, false, UNTOUCHED},
        {"lines cross beyond p2", {0, 0}, {1, 1}, {0, 4}, {4, 0}, false, UNTOUCHED},
        {"lines cross outside q", {0, 0}, {4, 4}, {0, 4}, {1, 3.5f}, false, UNTOUCHED},
        {"cushion point on the top side",
         {240, 220},
         {240, 1500},
         {63.625f, 668.375f},
         {349.375f, 668.375f},
         true,
         {240, 668.375f}},
        {"aim parallel to the bottom side",
         {240, 220},
         {1520, 220},
         {63.625f, 59.625f},
         {349.375f, 59.625f},
         false,
         UNTOUCHED},
        {"cushion point on the right side",
         {240, 220},
         {1520, 220},
         {349.375f, 59.625f},
         {349.375f, 668.375f},
         true,
         {349.375f, 220}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        b2Vec2 out = UNTOUCHED;
        EXPECT_EQ(GameEngine::getCollidePoint(c.p1, c.p2, c.q1, c.q2, &out), c.hit);
        // Looser than EPS because these cases reach hundreds of px, where neighbouring floats near
        // 668 are already about 0.00006 apart.
        expectPoint(out, c.at, 1e-3f);
    }
}

} // namespace
