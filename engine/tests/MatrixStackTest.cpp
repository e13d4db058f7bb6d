// The matrices shaders get: the 2D projection of the design area, node
// transforms as 4 x 4 matrices, and the projection and model-view stacks.
#include "engine/Mat4.h"
#include "engine/MatrixStack.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// Divides by w, as the GPU does after the vertex shader, to give a clip-space position the tests
// can compare.
Vec2 project(const Mat4& m, Vec2 p, float z = 0.0f)
{
    float out[4];
    m.transformPoint(p.x, p.y, z, out);
    return Vec2(out[0] / out[3], out[1] / out[3]);
}

TEST(Mat4, OrthoMapsTheDesignAreaOntoClipSpace)
{
    Mat4 projection = Mat4::ortho(0, 480, 0, 800, -1024, 1024);
    struct Case
    {
        Vec2 design;
        Vec2 clip;
    };
    // The last case by hand: x is 2 * 120 / 480 - 1 = -0.5 and y is 2 * 600 / 800 - 1 = 0.5.
    const Case cases[] = {{{0, 0}, {-1, -1}}, {{480, 800}, {1, 1}}, {{240, 400}, {0, 0}}, {{120, 600}, {-0.5f, 0.5f}}};
    for (const Case& c : cases)
        EXPECT_TRUE(project(projection, c.design).fuzzyEquals(c.clip, 1e-5f)) << c.design.x << "," << c.design.y;
    float nearPoint[4];
    float farPoint[4];
    projection.transformPoint(0, 0, 10, nearPoint);
    projection.transformPoint(0, 0, -10, farPoint);
    EXPECT_LT(nearPoint[2], farPoint[2]) << "larger z is nearer the viewer";
}

TEST(Mat4, AffineTransformsAgreeWithTheNodeMaths)
{
    AffineTransform rotate{0, -1, 1, 0, 0, 0}; // 90 degrees clockwise
    AffineTransform scaleMove{2, 0, 0, 3, 10, 20};
    // The rotation applies first: (1, 0) turns to (0, -1), then scales and moves to (2 * 0 + 10, 3
    // * -1 + 20) = (10, 17).
    AffineTransform both = rotate.concat(scaleMove);
    const Vec2 points[] = {{0, 0}, {1, 0}, {0, 1}, {-3.5f, 7}};
    for (const Vec2& p : points) {
        EXPECT_TRUE(project(Mat4::fromAffine(both), p).fuzzyEquals(both.apply(p), 1e-5f));
        // Matrix product: the right-hand matrix applies first.
        Mat4 product = Mat4::fromAffine(scaleMove) * Mat4::fromAffine(rotate);
        EXPECT_TRUE(project(product, p).fuzzyEquals(both.apply(p), 1e-5f));
    }
}

TEST(MatrixStack, PushPopAndMultiplyKeepTheModesApart)
{
    MatrixStack* stack = MatrixStack::getInstance();
    // The stack is one shared instance, so it is reset here and again at the end to keep this
    // test's matrices out of others.
    stack->reset();
    Mat4 projection = Mat4::ortho(0, 480, 0, 800, -1, 1);
    stack->load(MatrixStack::PROJECTION, projection);
    // Duplicates the top, so the multiply below changes the copy and leaves the identity
    // underneath for the pop to uncover.
    stack->push(MatrixStack::MODELVIEW);
    // Moves the node's origin to (240, 400), the centre of the design area, which projects to (0,
    // 0).
    stack->multiply(MatrixStack::MODELVIEW, Mat4::fromAffine({1, 0, 0, 1, 240, 400}));
    EXPECT_TRUE(project(stack->getMVP(), {0, 0}).fuzzyEquals({0, 0}, 1e-5f));
    EXPECT_EQ(stack->getDepth(MatrixStack::MODELVIEW), 2u);
    EXPECT_EQ(stack->get(MatrixStack::PROJECTION), projection);
    stack->pop(MatrixStack::MODELVIEW);
    // One pop more than there were pushes: it must leave the bottom matrix in place.
    stack->pop(MatrixStack::MODELVIEW);
    EXPECT_EQ(stack->getDepth(MatrixStack::MODELVIEW), 1u) << "the last matrix stays";
    EXPECT_EQ(stack->get(MatrixStack::MODELVIEW), Mat4::IDENTITY());
    stack->reset();
}

} // namespace
} // namespace engine::test
