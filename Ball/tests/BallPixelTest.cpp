// The ball mesh drawn in an offscreen GL window: its texture shows at the
// centre at rest, and rolling turns another part of it towards the viewer.
#include "Ball/Md2Model.h"

#include "Md2TestFile.h"

#include "engine/Application.h"
#include "engine/ApplicationDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FontCache.h"
#include "engine/LayerColor.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"
#include "engine/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

using namespace balltest;

// Closing the offscreen GL window in this program leaves 240 bytes per
// window allocated inside a driver module that is unloaded by then (no
// symbols); the same happens with a scene of one colour layer and no mesh.
// Leak checks stay on in the headless suite.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr int SKIN = 64;

// A UV sphere of radius 0.5 around the origin: latitude from the +z pole
// (the side that faces the viewer), texture v following the latitude.
Md2Description sphere(int rings, int segments)
{
    Md2Description d;
    d.skinWidth = SKIN;
    d.skinHeight = SKIN;
    Md2Frame frame;
    frame.scale = {1.0f / 255, 1.0f / 255, 1.0f / 255};
    frame.translate = {-0.5f, -0.5f, -0.5f};
    for (int r = 0; r <= rings; ++r) {
        const float theta = PI * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * PI * float(s) / float(segments);
            auto byte = [](float c) { return uint8_t(std::lround((c + 0.5f) * 255.0f)); };
            frame.vertices.push_back({byte(0.5f * std::sin(theta) * std::cos(phi)),
                                      byte(0.5f * std::sin(theta) * std::sin(phi)), byte(0.5f * std::cos(theta))});
            d.texCoords.push_back({int16_t(std::lround(float(SKIN * s) / float(segments))),
                                   int16_t(std::lround(float(SKIN * r) / float(rings)))});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = uint16_t(r * row + s), b = uint16_t(a + 1), c = uint16_t(a + row), e = uint16_t(c + 1);
            d.triangles.push_back({a, c, b, a, c, b});
            d.triangles.push_back({b, c, e, b, c, e});
        }
    }
    d.frames = {frame};
    return d;
}

// Red around the pole that faces the viewer (latitude below 45 degrees), blue elsewhere.
std::vector<uint8_t> poleSkin()
{
    std::vector<uint8_t> rgba(std::size_t(SKIN) * SKIN * 4);
    for (int y = 0; y < SKIN; ++y) {
        for (int x = 0; x < SKIN; ++x) {
            uint8_t* p = &rgba[(std::size_t(y) * SKIN + std::size_t(x)) * 4];
            const bool pole = y < SKIN / 4;
            p[0] = pole ? 255 : 0;
            p[1] = 0;
            p[2] = pole ? 0 : 255;
            p[3] = 255;
        }
    }
    return rgba;
}

class OneScene : public engine::ApplicationDelegate
{
public:
    explicit OneScene(std::function<bool(engine::Scene*)> build) : m_build(std::move(build)) {}
    bool applicationDidFinishLaunching() override
    {
        engine::Scene* scene = engine::Scene::create();
        if (!scene || !m_build(scene))
            return false;
        engine::Director::getInstance()->runWithScene(scene);
        return true;
    }

private:
    std::function<bool(engine::Scene*)> m_build;
};

struct Rgb
{
    int r, g, b;
};

class BallPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tearDownEngine();
        folder.write("md/ball.md2", writeMd2(sphere(24, 32)));
        ASSERT_TRUE(engine::Screenshot::savePng(folder.path() + "md/skin.png", poleSkin(), SKIN, SKIN));
    }
    void TearDown() override { tearDownEngine(); }
    static void tearDownEngine()
    {
        engine::Director::purge();
        engine::TextureCache::destroyInstance();
        engine::FontCache::destroyInstance();
        engine::AudioEngine::end();
    }

    // Draws the ball, turned by `turn` before the first frame, at (240, 400)
    // four times its size over grey; the colour of design point `at`.
    Rgb drawBall(const std::function<void(Md2Model*)>& turn, engine::Vec2 at)
    {
        tearDownEngine(); // one window per drawing, with fresh caches
        const std::string shot = folder.path() + "frame.png";
        std::remove(shot.c_str());
        OneScene game([&](engine::Scene* scene) {
            scene->addChild(engine::LayerColor::create(engine::Color4B(128, 128, 128, 255)));
            Md2Model* model = Md2Model::create();
            std::string texture = folder.path() + "md/skin.png";
            const std::string mesh = folder.path() + "md/ball.md2";
            if (!model || !model->Load(mesh.c_str(), texture.data()))
                return false;
            model->setPosition(240, 400);
            model->setScale(4.0f);
            turn(model);
            scene->addChild(model);
            return true;
        });
        engine::Application::Config config;
        config.maxFrames = 2;
        config.fixedStep = true;
        config.sound = false;
        config.screenshotFile = shot;
        engine::Application app(config);
        EXPECT_EQ(app.run(game), 0);

        SDL_Surface* loaded = IMG_Load(shot.c_str());
        if (!loaded)
            return {-1, -1, -1};
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!surface)
            return {-1, -1, -1};
        // The window is the design area itself: y runs down from the top.
        const int x = int(at.x);
        const int y = surface->h - 1 - int(at.y);
        Rgb c{-1, -1, -1};
        if (x >= 0 && y >= 0 && x < surface->w && y < surface->h) {
            const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch + 4 * x;
            c = {p[0], p[1], p[2]};
        }
        SDL_FreeSurface(surface);
        return c;
    }

    TempFolder folder;
};

bool near(const Rgb& c, int r, int g, int b)
{
    return std::abs(c.r - r) <= 8 && std::abs(c.g - g) <= 8 && std::abs(c.b - b) <= 8;
}

} // namespace

TEST_F(BallPixelTest, AtRestTheCentreShowsTheFaceTowardsTheViewer)
{
    const Rgb centre = drawBall([](Md2Model*) {}, {240, 400});
    EXPECT_TRUE(near(centre, 255, 0, 0)) << centre.r << ", " << centre.g << ", " << centre.b;
    // Beside the ball: the background.
    const Rgb outside = drawBall([](Md2Model*) {}, {240 + 70, 400});
    EXPECT_TRUE(near(outside, 128, 128, 128)) << outside.r << ", " << outside.g << ", " << outside.b;
}

TEST_F(BallPixelTest, RollingAlongXTurnsAnotherFaceTowardsTheViewer)
{
    // Three ticks at 1 m/s along +x, as the ball node turns it: 91.5 degrees.
    const Rgb centre = drawBall(
        [](Md2Model* model) {
            for (int i = 0; i < 3; ++i)
                model->SetRotate(0.0f, -1.0f, 0.0f, -30.5f * 0.017453292f);
        },
        {240, 400});
    EXPECT_TRUE(near(centre, 0, 0, 255)) << centre.r << ", " << centre.g << ", " << centre.b;
    // The red pole has rolled to the +x side of the ball (4 x 14.6 px radius).
    const Rgb side = drawBall(
        [](Md2Model* model) {
            for (int i = 0; i < 3; ++i)
                model->SetRotate(0.0f, -1.0f, 0.0f, -30.5f * 0.017453292f);
        },
        {240 + 55, 400});
    EXPECT_TRUE(near(side, 255, 0, 0)) << side.r << ", " << side.g << ", " << side.b;
}
