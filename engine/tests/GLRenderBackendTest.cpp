// Pixels of a known scene drawn through OpenGL ES 2 in an offscreen window.
#include "testing/TempFolder.h"
#include "WindowTestSupport.h"

#include "engine/GLProgram.h"
#include "engine/GLRenderBackend.h"
#include "engine/ShaderCache.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/RenderBackend.h"
#include "engine/Scale9Sprite.h"
#include "engine/Screenshot.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <unistd.h>

namespace engine::test {
namespace {

// The same colour as the LayerColor(0, 0, 128) that the scenes put at the back; change them
// together.
constexpr Rgba BACKGROUND{0, 0, 128, 255};

// RGBA8 pixels of a `size` x `size` picture: `border` pixels of `edge`, `centre` inside.
std::vector<uint8_t> framedPicture(int size, int border, Rgba edge, Rgba centre)
{
    std::vector<uint8_t> rgba(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // With size 48 and border 16 the centre is pixels 16 to 31 in both directions. A
            // border of 0 makes the whole picture centre colour.
            bool inside = x >= border && y >= border && x < size - border && y < size - border;
            const Rgba& c = inside ? centre : edge;
            // Pixels lie row by row, four bytes each. The cast comes first so that the product is
            // worked out in size_t rather than int.
            uint8_t* p = &rgba[(std::size_t(y) * size + x) * 4];
            p[0] = uint8_t(c.r);
            p[1] = uint8_t(c.g);
            p[2] = uint8_t(c.b);
            p[3] = uint8_t(c.a);
        }
    }
    return rgba;
}

// A picture whose left half is one colour and right half another.
Texture2D* halvesTexture(Rgba left, Rgba right)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        // i % 8 is the column, so columns 0 to 3 take the left colour in each row.
        const Rgba& c = (i % 8) < 4 ? left : right;
        rgba[i * 4 + 0] = uint8_t(c.r);
        rgba[i * 4 + 1] = uint8_t(c.g);
        rgba[i * 4 + 2] = uint8_t(c.b);
        rgba[i * 4 + 3] = uint8_t(c.a);
    }
    return Texture2D::createWithSize(8, 8, std::move(rgba));
}

// Draws one polyline in world coordinates.
class LineNode : public Node
{
public:
    // Returns an autoreleased node, so it must be added to a parent before the pool is next
    // drained.
    static LineNode* create(std::vector<Vec2> points, Color4F color, float width)
    {
        auto* node = new LineNode();
        node->init();
        node->m_points = std::move(points);
        node->m_color = color;
        node->m_width = width;
        node->autorelease();
        return node;
    }
    void draw(RenderBackend& backend, const AffineTransform& nodeToWorld) override
    {
        // nodeToWorld is left out on purpose of the points being in world units already: moving or
        // scaling this node does not move the line.
        backend.drawLines(m_points.data(), m_points.size(), m_color, m_width);
    }

private:
    std::vector<Vec2> m_points;
    Color4F m_color;
    float m_width = 1.0f;
};

class GLRenderBackendTest : public WindowTest
{
protected:
    // Holds the input pictures and the screenshots of one test.
    TempFolder folder;
};

TEST_F(GLRenderBackendTest, KnownSceneHasTheExpectedColours)
{
    // A 48 x 48 panel picture with a 16-pixel red frame and a green centre, from a PNG file.
    std::string panelPath = folder.file("panel.png");
    ASSERT_TRUE(Screenshot::savePng(panelPath, framedPicture(48, 16, {255, 0, 0, 255}, {0, 255, 0, 255}), 48, 48));

    // Set while the scene is built and read after run() has returned, so it depends on the scene
    // still being alive then.
    Label* label = nullptr;
    SceneGame game([&](Scene* scene) {
        scene->addChild(LayerColor::create(Color4B(0, 0, 128, 255)));

        // Tint and opacity: a white picture tinted red at half opacity over the blue.
        Sprite* tinted = Sprite::createWithTexture(halvesTexture({255, 255, 255, 255}, {255, 255, 255, 255}));
        // The 8-pixel picture becomes 80 units wide, covering 60 to 140 across and 660 to 740 up.
        tinted->setScale(10.0f);
        tinted->setPosition(100, 700);
        tinted->setColor(Color3B(255, 0, 0));
        // Opacity 128 mixes about half of each colour: red 255 * 0.5 = 128, and the background's
        // blue 128 * 0.5 = 64, as the sample below expects.
        tinted->setOpacity(128);
        scene->addChild(tinted);

        // Flip: green on the left of the picture shows on the right.
        Sprite* flipped = Sprite::createWithTexture(halvesTexture({0, 255, 0, 255}, {255, 255, 255, 255}));
        flipped->setScale(10.0f);
        flipped->setPosition(300, 700);
        // The sprite covers x 260 to 340 and its colours meet at 300; the samples at 280 and 320
        // are well inside each half.
        flipped->setFlipX(true);
        scene->addChild(flipped);

        // The rectangle marks the part that stretches, which is the green centre; the 16-pixel
        // frame around it keeps its thickness.
        Scale9Sprite* panel = Scale9Sprite::create(panelPath, Rect(16, 16, 16, 16));
        if (!panel)
            return false;
        // Of 200 x 100 units the borders take 16 on each side, leaving a centre of 168 x 68.
        // Placed at (40, 400), green runs from x 56 to 224 and y 416 to 484.
        panel->setPreferredSize(Size(200, 100));
        panel->setAnchorPoint(Vec2(0, 0));
        panel->setPosition(40, 400);
        scene->addChild(panel);

        label = Label::create("HHHH", "", 48);
        if (!label)
            return false;
        label->setPosition(240, 250);
        scene->addChild(label);

        // At width 6 the line covers y 97 to 103, so the sample at 106 must miss it.
        scene->addChild(LineNode::create({{20, 100}, {460, 100}}, Color4F(1, 1, 0, 1), 6.0f));
        return true;
    });
    Application::Config config = fixedConfig(3);
    config.screenshotFile = folder.file("frame.png");
    Application app(config);
    ASSERT_EQ(app.run(game), 0);
    Picture frame = readPng(config.screenshotFile);
    // One picture pixel per design unit, which the per-unit scan of the label further down relies
    // on.
    ASSERT_EQ(frame.width, 480);
    ASSERT_EQ(frame.height, 800);

    struct Sample
    {
        const char* what;
        Vec2 point;
        Rgba expected;
    };
    // The points keep a few units away from colour borders, where smoothing could blend two
    // colours.
    const Sample samples[] = {
        {"background", {450, 780}, BACKGROUND},
        {"tinted sprite: red at half opacity over blue", {100, 700}, {128, 0, 64, 255}},
        {"flipped sprite, left side shows the picture's right half", {280, 700}, {255, 255, 255, 255}},
        {"flipped sprite, right side shows the picture's left half", {320, 700}, {0, 255, 0, 255}},
        {"panel left border keeps its width", {48, 450}, {255, 0, 0, 255}},
        {"panel centre begins after the border", {70, 450}, {0, 255, 0, 255}},
        {"panel bottom border", {140, 408}, {255, 0, 0, 255}},
        {"panel stretched centre", {140, 450}, {0, 255, 0, 255}},
        {"panel top right corner", {232, 492}, {255, 0, 0, 255}},
        {"left of the panel", {30, 450}, BACKGROUND},
        {"line", {240, 100}, {255, 255, 0, 255}},
        {"above the line's width", {240, 106}, BACKGROUND},
        {"before the line's start", {10, 100}, BACKGROUND},
    };
    for (const Sample& s : samples) {
        Rgba c = frame.atDesign(s.point);
        EXPECT_TRUE(near(c, s.expected.r, s.expected.g, s.expected.b))
            << s.what << " at (" << s.point.x << ", " << s.point.y << "): " << c << ", expected " << s.expected;
    }

    // The label's white strokes lie inside its box and nowhere around it.
    Rect box = label->getBoundingBox();
    int inside = 0;
    int around = 0;
    // Scans the label's box and a margin of 20 units on each side. The margin stays clear of the
    // line at y 100 and the panel at y 400.
    for (int y = int(box.getMinY()) - 20; y < int(box.getMaxY()) + 20; ++y) {
        for (int x = int(box.getMinX()) - 20; x < int(box.getMaxX()) + 20; ++x) {
            // The added 0.5 aims at the middle of a pixel instead of the border between two.
            Rgba c = frame.atDesign(Vec2(x + 0.5f, y + 0.5f));
            // Requiring all three channels to be bright passes over the blue background and the
            // darker pixels on the edges of the strokes.
            if (c.r < 200 || c.g < 200 || c.b < 200)
                continue;
            if (box.containsPoint(Vec2(x + 0.5f, y + 0.5f)))
                ++inside;
            else
                ++around;
        }
    }
    // A lower bound, because the exact number of pixels depends on the font's shapes.
    EXPECT_GT(inside, 200) << "label strokes";
    EXPECT_EQ(around, 0);
}

TEST_F(GLRenderBackendTest, ScreenshotNeverWritesThroughAPlantedLink)
{
    // The old temporary name was the file's name plus the process id.
    std::string shot = folder.file("shot.png");
    std::string victim = folder.write("victim.txt", "keep me");
    std::filesystem::create_symlink(victim, shot + ".tmp" + std::to_string(::getpid()));
    // Saving must succeed even with that name taken, and must neither write to the link's target
    // nor leave a link as the result.
    ASSERT_TRUE(Screenshot::savePng(shot, framedPicture(8, 2, {255, 0, 0, 255}, {0, 0, 255, 255}), 8, 8));
    EXPECT_EQ(folder.read("victim.txt"), "keep me");
    // symlink_status looks at the path itself and not at what a link there would point to.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(shot)));
    // Loading the file again shows that a complete picture was written, not just that a file
    // exists.
    SDL_Surface* back = IMG_Load(shot.c_str());
    ASSERT_NE(back, nullptr) << IMG_GetError();
    EXPECT_EQ(back->w, 8);
    SDL_FreeSurface(back);
    // Nothing but the shot, the victim and the planted link is left.
    auto entries = std::distance(std::filesystem::directory_iterator(folder.path()), {});
    EXPECT_EQ(entries, 3);
}

TEST_F(GLRenderBackendTest, PictureThatCannotBeLoadedDrawsNothingAndIsLoggedOnce)
{
    // A valid PNG header (so the texture has a size) followed by rubbish.
    std::string good = folder.file("good.png");
    ASSERT_TRUE(Screenshot::savePng(good, framedPicture(8, 0, {0, 0, 0, 255}, {0, 0, 0, 255}), 8, 8));
    // The first 33 bytes are the 8-byte PNG signature and the 25-byte IHDR chunk, which carries
    // the size. The picture data after them is replaced, so reading the size works and decoding
    // fails.
    std::string bytes = folder.read("good.png").substr(0, 33) + std::string(64, 'x');
    std::string broken = folder.write("broken.png", bytes);

    SceneGame game([&](Scene* scene) {
        scene->addChild(LayerColor::create(Color4B(0, 0, 128, 255)));
        // Two sprites on the same file, drawn over several frames, give the failure many chances
        // to be logged again.
        for (int i = 0; i < 2; ++i) {
            Sprite* sprite = Sprite::create(broken);
            if (!sprite)
                return false;
            sprite->setScale(20.0f);
            sprite->setPosition(240, 400);
            scene->addChild(sprite);
        }
        return true;
    });
    Application::Config config = fixedConfig(4);
    config.screenshotFile = folder.file("frame.png");
    Application app(config);
    ::testing::internal::CaptureStderr();
    // The exit code is checked only after the capture has been closed: a failing ASSERT leaves the
    // test at once and would leave stderr captured.
    int code = app.run(game);
    std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(code, 0);

    // The sprites would cover 8 * 20 = 160 units around this point, so anything drawn in place of
    // the broken picture would show here.
    Rgba c = readPng(config.screenshotFile).atDesign({240, 400});
    EXPECT_TRUE(near(c, 0, 0, 128)) << c;
    std::size_t mentions = 0;
    // Counts how often the path occurs by searching again from one character past the last match.
    for (std::size_t at = log.find(broken); at != std::string::npos; at = log.find(broken, at + 1))
        ++mentions;
    EXPECT_EQ(mentions, 1u) << log;
    // One line in all, naming the file with the decoder's reason; the decoder prints nothing itself.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(log.find("libpng"), std::string::npos) << log;
    EXPECT_NE(log.find(broken + " ("), std::string::npos) << log;
}

TEST_F(GLRenderBackendTest, TexturesAreUploadedOnceAndFreedWhenReleased)
{
    Sprite* first = nullptr;
    SceneGame game([&](Scene* scene) {
        Texture2D* shared = halvesTexture({255, 0, 0, 255}, {0, 0, 255, 255});
        // Three sprites share one texture, and the fourth has its own, so two textures are
        // expected and not four.
        for (int i = 0; i < 3; ++i)
            scene->addChild(Sprite::createWithTexture(shared));
        first = Sprite::createWithTexture(halvesTexture({0, 255, 0, 255}, {0, 255, 0, 255}));
        scene->addChild(first);
        return true;
    });
    std::vector<std::size_t> counts;
    // Records the count once per frame and, on the third call, removes the only sprite that uses
    // the second texture. The list is thus one number for each of the five frames.
    Director::addFrameHook("texture-count", [&](float) {
        GLRenderBackend* gl = GLRenderBackend::fromBackend(*Director::getInstance()->getRenderBackend());
        // 99 is not in the expected list, so a backend that is not the GL one fails the comparison
        // instead of being dereferenced.
        counts.push_back(gl ? gl->getTextureCount() : 99);
        if (counts.size() == 3)
            first->removeFromParent();
    });
    Application app(fixedConfig(5));
    int code = app.run(game);
    // Comes before the ASSERT, which may return early: the hook refers to counts and first on this
    // stack frame.
    Director::removeFrameHook("texture-count");
    ASSERT_EQ(code, 0);
    // Frame 1 sees nothing yet (the scene starts in it), then two textures, then one.
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 2, 2, 1, 1}));
}

// Draws two overlapping squares with its own GL calls and depth testing, the
// far one last: where they overlap the near one must show.
class DepthNode : public Node
{
public:
    static DepthNode* create()
    {
        auto* node = new DepthNode();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(RenderBackend& backend, const AffineTransform& nodeToWorld) override
    {
        GLRenderBackend* gl = GLRenderBackend::fromBackend(backend);
        // Without a GL backend, or if the custom draw cannot start, nothing is drawn and
        // endCustomDraw is not called.
        if (!gl || !gl->beginCustomDraw(nodeToWorld))
            return;
        GLProgram* program = ShaderCache::getInstance()->getProgram(ShaderCache::SHADER_POSITION_COLOR);
        // Uniform values go to the program in use, so this must come before they are set.
        program->use();
        program->setUniformsForBuiltins();
        // Node space: squares of 40 x 40; the projection looks down -z, so larger z is nearer.
        const float near[] = {0, 0, 10, 40, 0, 10, 0, 40, 10, 40, 40, 10};
        const float far[] = {20, 20, -10, 60, 20, -10, 20, 60, -10, 60, 60, -10};
        const uint8_t green[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
        const uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
        glEnable(GL_DEPTH_TEST);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        // No texture coordinates are supplied here. Left enabled, the array would make the draw
        // call read through whatever pointer was set for it earlier.
        glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORDS);
        // Near first, far second: without the depth test the red square would cover the green one
        // in the overlap.
        for (auto [positions, colors] : {std::pair(near, green), std::pair(far, red)}) {
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, positions);
            // GL_TRUE scales the bytes from 0..255 to 0..1 for the shader.
            glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // Pairs with beginCustomDraw; the sprite added after this node in the test relies on
        // normal drawing working again.
        gl->endCustomDraw();
    }
};

TEST_F(GLRenderBackendTest, NodeDrawsWithItsOwnMatrixAndDepthTest)
{
    SceneGame game([&](Scene* scene) {
        scene->addChild(LayerColor::create(Color4B(0, 0, 128, 255)));
        DepthNode* node = DepthNode::create();
        node->setScale(2.0f); // node space (0..60) lands on world 100..220
        node->setPosition(100, 300);
        scene->addChild(node);
        // Drawn after the custom node: the batches work again and ignore depth.
        Sprite* after = Sprite::createWithTexture(halvesTexture({255, 255, 0, 255}, {255, 255, 0, 255}));
        // 16 x 16 units around (170, 370), inside the overlap, which spans x 140 to 180 and y 340
        // to 380. A depth test left on could hide it there, and the overlap sample at (160, 350)
        // stays uncovered.
        after->setScale(2.0f);
        after->setPosition(170, 370);
        scene->addChild(after);
        return true;
    });
    Application::Config config = fixedConfig(3);
    config.screenshotFile = folder.file("frame.png");
    Application app(config);
    ASSERT_EQ(app.run(game), 0);
    Picture frame = readPng(config.screenshotFile);
    struct Sample
    {
        const char* what;
        Vec2 point;
        Rgba expected;
    };
    // World position is 100 + 2 * x across and 300 + 2 * y up: the near square spans (100, 300) to
    // (180, 380) and the far one (140, 340) to (220, 420).
    const Sample samples[] = {
        {"near square alone", {110, 310}, {0, 255, 0, 255}},
        {"overlap: the near square wins though drawn first", {160, 350}, {0, 255, 0, 255}},
        {"far square alone", {210, 410}, {255, 0, 0, 255}},
        {"sprite drawn after the custom node", {170, 370}, {255, 255, 0, 255}},
        {"outside both", {90, 300}, BACKGROUND},
    };
    for (const Sample& s : samples) {
        Rgba c = frame.atDesign(s.point);
        EXPECT_TRUE(near(c, s.expected.r, s.expected.g, s.expected.b))
            << s.what << " at (" << s.point.x << ", " << s.point.y << "): " << c << ", expected " << s.expected;
    }
}

// Restricts its children to a world rectangle.
class ClipNode : public Node
{
public:
    static ClipNode* create(const Rect& worldRect)
    {
        auto* node = new ClipNode();
        node->init();
        node->m_rect = worldRect;
        node->autorelease();
        return node;
    }
    void visit(RenderBackend& backend, const AffineTransform& parentToWorld) override
    {
        // The clip has to surround the whole visit, so that the children are drawn under it, and
        // be popped afterwards, or later siblings would be cut as well.
        backend.pushClip(m_rect);
        Node::visit(backend, parentToWorld);
        backend.popClip();
    }

private:
    // In world units: this node's own position and scale do not move the clip.
    Rect m_rect;
};

TEST_F(GLRenderBackendTest, ClipsNestAndEnd)
{
    SceneGame game([&](Scene* scene) {
        scene->addChild(LayerColor::create(Color4B(0, 0, 128, 255)));
        ClipNode* outer = ClipNode::create(Rect(100, 100, 100, 100));
        // Larger than the clip on all sides, so the visible edges come from the clip and not from
        // the layer.
        outer->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 480, 800));
        ClipNode* inner = ClipNode::create(Rect(150, 150, 200, 200));
        inner->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 480, 800));
        // As a child of outer, inner pushes its clip while the outer one is in force. What stays
        // visible is the common part, (150, 150) to (200, 200).
        outer->addChild(inner);
        scene->addChild(outer);
        // After the clips: drawn whole.
        scene->addChild(LayerColor::create(Color4B(255, 255, 0, 255), 480, 50));
        return true;
    });
    Application::Config config = fixedConfig(3);
    config.screenshotFile = folder.file("frame.png");
    Application app(config);
    ASSERT_EQ(app.run(game), 0);
    Picture frame = readPng(config.screenshotFile);
    struct Sample
    {
        const char* what;
        Vec2 point;
        Rgba expected;
    };
    // The point (250, 250) is the one that tells nesting from replacing: it lies in the inner
    // rectangle but outside the outer one, and would be green if the inner clip simply took over.
    const Sample samples[] = {
        {"outer clip only", {120, 120}, {255, 0, 0, 255}},
        {"both clips", {175, 175}, {0, 255, 0, 255}},
        {"inner clip outside the outer one", {250, 250}, BACKGROUND},
        {"outside both", {90, 300}, BACKGROUND},
        {"drawn after the clips ended", {400, 25}, {255, 255, 0, 255}},
    };
    for (const Sample& s : samples) {
        Rgba c = frame.atDesign(s.point);
        EXPECT_TRUE(near(c, s.expected.r, s.expected.g, s.expected.b))
            << s.what << " at (" << s.point.x << ", " << s.point.y << "): " << c << ", expected " << s.expected;
    }
}

} // namespace
} // namespace engine::test
