/*
 * Checks the geometry of sprites and nine-slice panels by reading back the quads they build:
 * corner positions, texture coordinates, colour and blend mode. Textures are mostly made from a
 * size alone, while the file test writes PNG headers into a temporary folder and loads them
 * through the search path and the texture cache. Drawing is checked by visiting a small node tree
 * with a backend that records its draws. The cache, the autorelease pool and the file utilities
 * are shared by the whole process, so the fixture sets up the file root before each test and
 * clears all three afterwards.
 */
#include "testing/PngHeader.h"

#include "testing/TempFolder.h"
#include "RecordingRenderBackend.h"
#include "SceneTestSupport.h"

#include "engine/FileUtils.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine::test {
namespace {

std::string pngOfSize(uint32_t width, uint32_t height)
{
    return ::testPngHeader(width, height);
}

class SpriteTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        FileUtils::getInstance()->setResourceRoot(folder.path());
    }
    void TearDown() override
    {
        // The scene goes first, while the cache still exists. The cache then drops its references,
        // and the drain releases what the test left in the pool. The next SetUp gets a new
        // FileUtils without this test's search paths.
        SceneTest::TearDown();
        TextureCache::destroyInstance();
        AutoreleasePool::getInstance()->drain();
        FileUtils::destroyInstance();
    }

    // As a member it exists before SetUp and outlasts TearDown, so the resource root stays valid
    // throughout a test.
    TempFolder folder;
};

// Compares one corner. Texture coordinates lie between 0 and 1 and get a tighter tolerance than
// positions.
void expectCorner(const QuadVertex& v, Vec2 position, float u, float vv)
{
    EXPECT_NEAR(v.position.x, position.x, 1e-4f);
    EXPECT_NEAR(v.position.y, position.y, 1e-4f);
    EXPECT_NEAR(v.u, u, 1e-6f);
    EXPECT_NEAR(v.v, vv, 1e-6f);
}

TEST_F(SpriteTest, TextureRectSetsContentSizeAndTextureCoordinates)
{
    Texture2D* texture = Texture2D::createWithSize(64, 32);
    struct Case
    {
        const char* name;
        Rect rect;
        bool flipX, flipY;
        float left, right, top, bottom; // expected u and v (v down)
    };
    // In "part", u runs from 16/64 = 0.25 to (16 + 32)/64 = 0.75 and v from 8/32 = 0.25 to (8 +
    // 16)/32 = 0.75. A flip swaps the two ends of its axis and leaves the positions alone.
    const Case cases[] = {
        {"whole", Rect(0, 0, 64, 32), false, false, 0.0f, 1.0f, 0.0f, 1.0f},
        {"part", Rect(16, 8, 32, 16), false, false, 0.25f, 0.75f, 0.25f, 0.75f},
        {"flipX", Rect(16, 8, 32, 16), true, false, 0.75f, 0.25f, 0.25f, 0.75f},
        {"flipY", Rect(0, 0, 16, 8), false, true, 0.0f, 0.25f, 0.25f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(texture, c.rect);
        ASSERT_NE(sprite, nullptr);
        // The flips come after creation, so the quad read below has to reflect later changes too.
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        EXPECT_EQ(sprite->getContentSize(), c.rect.size);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
        const Quad& q = sprite->getQuad();
        float w = c.rect.size.width, h = c.rect.size.height;
        // Positions count y upwards while v counts downwards, so the bottom corners take the
        // larger v unless flipped.
        expectCorner(q.bl, Vec2(0, 0), c.left, c.bottom);
        expectCorner(q.br, Vec2(w, 0), c.right, c.bottom);
        expectCorner(q.tl, Vec2(0, h), c.left, c.top);
        expectCorner(q.tr, Vec2(w, h), c.right, c.top);
    }
}

TEST_F(SpriteTest, FramesSwitchTextureAndSize)
{
    Texture2D* big = Texture2D::createWithSize(100, 50);
    Texture2D* small = Texture2D::createWithSize(10, 10);
    Sprite* sprite = Sprite::createWithTexture(big);
    ASSERT_NE(sprite, nullptr);
    SpriteFrame* frame = SpriteFrame::create(small, Rect(2, 2, 6, 4));
    EXPECT_FALSE(sprite->isFrameDisplayed(frame));
    sprite->setDisplayFrame(frame);
    EXPECT_EQ(sprite->getTexture(), small);
    EXPECT_EQ(sprite->getContentSize(), Size(6, 4));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    sprite->setSpriteFrame(nullptr); // ignored
    EXPECT_EQ(sprite->getTexture(), small);
    EXPECT_EQ(SpriteFrame::create(nullptr, Rect()), nullptr);

    // The sprite holds its texture: dropping every other owner leaves it valid.
    sprite->retain();
    // The test needs its own references, because the drain below releases the ones the pool holds.
    big->retain();
    small->retain();
    // This also frees the frame, and with it the frame's hold on small; otherwise the count below
    // would be 3.
    AutoreleasePool::getInstance()->drain();
    uint32_t held = small->getReferenceCount();
    EXPECT_EQ(held, 2u); // this test and the sprite
    // Switching textures must give back the old one: small goes from 2 references to 1.
    sprite->setTexture(big);
    EXPECT_EQ(small->getReferenceCount(), held - 1);
    small->release();
    // The sprite still holds big here, so big is destroyed only with the sprite on the next line.
    big->release();
    sprite->release();
}

TEST_F(SpriteTest, FilesLoadThroughTheCacheAndMissingOnesGiveNull)
{
    folder.write("pics/ball.png", pngOfSize(30, 40));
    FileUtils::getInstance()->addSearchPath("pics");
    Sprite* sprite = Sprite::create("ball.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(30, 40));
    EXPECT_EQ(sprite->getTexture(), TextureCache::getInstance()->textureForKey("ball.png"));
    // The rectangle selects a part of the picture but does not make a second texture; both sprites
    // share the cached one.
    Sprite* part = Sprite::create("ball.png", Rect(0, 0, 10, 10));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getTexture(), sprite->getTexture());

    // Three requests from two classes follow, and the first and last match being the same position
    // proves that the name was written once.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::create("missing.png"), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    // The name is logged, once.
    EXPECT_NE(log.find("missing.png"), std::string::npos);
    EXPECT_EQ(log.find("missing.png"), log.rfind("missing.png"));

    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size());
}

TEST_F(SpriteTest, DrawsItsQuadInWorldSpaceWithDisplayedColour)
{
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setOpacity(128);
    // Without this the parent's opacity would not reach the sprite, and the alpha checked below
    // would be 255 instead of 128.
    parent->setCascadeOpacityEnabled(true);
    Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithSize(20, 10));
    sprite->setPosition(10, 10); // anchor in the middle: lower left at (0, 5)
    sprite->setScale(2.0f);
    sprite->setColor(Color3B(55, 55, 55));
    sprite->setBlendMode(BlendMode::ADDITIVE);
    parent->addChild(sprite);

    RecordingRenderBackend backend;
    parent->visit(backend, AffineTransform::IDENTITY());
    ASSERT_EQ(backend.draws.size(), 1u);
    const auto& draw = backend.draws[0];
    EXPECT_EQ(draw.texture, sprite->getTexture());
    EXPECT_EQ(draw.blend, BlendMode::ADDITIVE);
    ASSERT_EQ(draw.quads.size(), 1u);
    const Quad& q = draw.quads[0];
    // Scaling by 2 about the middle makes the sprite 40 x 20, reaching 20 and 10 units each way
    // from (10, 10). In the parent that is (-10, 0) to (30, 20), and the parent's (100, 200) moves
    // it to (90, 200) and (130, 220).
    EXPECT_TRUE(q.bl.position.fuzzyEquals(Vec2(90, 200), 1e-3f));
    EXPECT_TRUE(q.tr.position.fuzzyEquals(Vec2(130, 220), 1e-3f));
    EXPECT_EQ(q.bl.color, Color4B(55, 55, 55, 128));

    sprite->setVisible(false);
    // Emptied so that the check below sees only what the second visit draws.
    backend.draws.clear();
    parent->visit(backend, AffineTransform::IDENTITY());
    EXPECT_TRUE(backend.draws.empty());
}

TEST_F(SpriteTest, NineSliceKeepsCornersAndStretchesTheRest)
{
    Texture2D* texture = Texture2D::createWithSize(48, 48);
    // The last rectangle is the stretchable middle, not the border widths: 21 + 6 + 21 = 48 on
    // both axes, which gives the four insets of 21.
    Scale9Sprite* panel = Scale9Sprite::createWithTexture(texture, Rect(0, 0, 48, 48), Rect(21, 21, 6, 6));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), Size(48, 48));
    EXPECT_EQ(panel->getOriginalSize(), Size(48, 48));
    EXPECT_EQ(panel->getInsetLeft(), 21.0f);
    EXPECT_EQ(panel->getInsetRight(), 21.0f);
    EXPECT_EQ(panel->getInsetTop(), 21.0f);
    EXPECT_EQ(panel->getInsetBottom(), 21.0f);

    panel->setPreferredSize(Size(400, 280));
    EXPECT_EQ(panel->getContentSize(), Size(400, 280));
    // Index 0 is the bottom left piece, 4 the centre and 8 the top right; the checks below depend
    // on this order.
    const auto& quads = panel->getQuads();
    ASSERT_EQ(quads.size(), 9u);
    // Bottom-left corner: 21 x 21 design units showing the picture's bottom-left 21 x 21 pixels.
    expectCorner(quads[0].bl, Vec2(0, 0), 0.0f, 1.0f);
    // v counts from the top, so the upper edge of the bottom border is at pixel row 48 - 21 = 27.
    expectCorner(quads[0].tr, Vec2(21, 21), 21.0f / 48, 27.0f / 48);
    // Centre: stretched over what the borders leave, from the 6 x 6 pixel middle.
    expectCorner(quads[4].bl, Vec2(21, 21), 21.0f / 48, 27.0f / 48);
    // The far borders keep their 21 units: 400 - 21 = 379 and 280 - 21 = 259.
    expectCorner(quads[4].tr, Vec2(379, 259), 27.0f / 48, 21.0f / 48);
    // Top-right corner keeps its size.
    expectCorner(quads[8].bl, Vec2(379, 259), 27.0f / 48, 21.0f / 48);
    expectCorner(quads[8].tr, Vec2(400, 280), 1.0f, 0.0f);
}

TEST_F(SpriteTest, NineSliceSmallerThanItsBordersShrinksThem)
{
    Texture2D* texture = Texture2D::createWithSize(30, 30);
    struct Case
    {
        Rect insets;
        Size size;
        std::size_t quads;
        float firstColumnWidth;
    };
    // At width 20 the borders of 10 + 10 use everything, leaving 2 columns by 3 rows, so 6 quads.
    // At width 10 they shrink by 10/20 to 5 each. Without insets a 30 pixel picture is cut at 10
    // and 20. An empty size gives no quads.
    const Case cases[] = {
        {Rect(10, 10, 10, 10), Size(20, 100), 6, 10.0f}, // no centre column left
        {Rect(10, 10, 10, 10), Size(10, 100), 6, 5.0f},  // borders halved
        {Rect(), Size(60, 60), 9, 10.0f},                // no insets: thirds
        {Rect(-5, 40, 100, 3), Size(60, 60), 2, 60.0f},  // clamped to the picture: one column, top border only
        {Rect(10, 10, 10, 10), Size(0, 0), 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height);
        Scale9Sprite* panel = Scale9Sprite::createWithTexture(texture, Rect(0, 0, 30, 30), c.insets);
        ASSERT_NE(panel, nullptr);
        panel->setPreferredSize(c.size);
        const auto& quads = panel->getQuads();
        EXPECT_EQ(quads.size(), c.quads);
        float right = 0.0f, top = 0.0f;
        for (const Quad& q : quads) {
            // Borders wider than the panel must not cross over and turn a quad inside out.
            EXPECT_GE(q.tr.position.x, q.bl.position.x);
            EXPECT_GE(q.tr.position.y, q.bl.position.y);
            right = std::max(right, q.tr.position.x);
            top = std::max(top, q.tr.position.y);
        }
        if (!quads.empty()) {
            // The outermost corners have to land on the requested size, so shrunken borders
            // neither overshoot nor leave a gap.
            EXPECT_NEAR(right, c.size.width, 1e-4f);
            EXPECT_NEAR(top, c.size.height, 1e-4f);
            if (c.firstColumnWidth > 0.0f) {
                EXPECT_NEAR(quads[0].tr.position.x - quads[0].bl.position.x, c.firstColumnWidth, 1e-4f);
            }
        }
    }
}

} // namespace
} // namespace engine::test
