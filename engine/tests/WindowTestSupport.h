// Helpers for the windowed-backend tests: a game that builds its scene from a
// function, runs in an offscreen window at a fixed step, and pixel reads from
// the last frame in design units.
#pragma once

#include "engine/Application.h"
#include "engine/ApplicationDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FontCache.h"
#include "engine/Scene.h"
#include "engine/TextureCache.h"
#include "engine/Types.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <functional>
#include <ostream>
#include <vector>

namespace engine::test {

struct Rgba
{
    int r = 0, g = 0, b = 0, a = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// True when every channel but alpha is within `tolerance` (the software
// renderer rounds blending differently from one version to the next).
inline bool near(const Rgba& c, int r, int g, int b, int tolerance = 6)
{
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// Builds the scene on launch from `build`, which returns false to fail the launch.
class SceneGame : public ApplicationDelegate
{
public:
    explicit SceneGame(std::function<bool(Scene*)> build) : m_build(std::move(build)) {}

    bool applicationDidFinishLaunching() override
    {
        Scene* scene = Scene::create();
        if (!scene || !m_build(scene))
            return false;
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    void applicationWillEnterForeground() override { ++foregrounds; }

    int backgrounds = 0;
    int foregrounds = 0;

private:
    std::function<bool(Scene*)> m_build;
};

// Every test gets a fresh director and caches, and leaves none behind.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override { tearDownEngine(); }
    void TearDown() override { tearDownEngine(); }

    static void tearDownEngine()
    {
        Director::purge();
        TextureCache::destroyInstance();
        FontCache::destroyInstance();
        AudioEngine::end();
    }

    static Application::Config fixedConfig(uint64_t frames, int width = 480, int height = 800)
    {
        Application::Config config;
        config.maxFrames = frames;
        config.fixedStep = true;
        config.windowWidth = width;
        config.windowHeight = height;
        config.sound = false;
        return config;
    }

    // A PNG read back: RGBA8, top row first; empty when it cannot be read.
    struct Picture
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;

        // Colour at pixel (x, y), y down from the top; -1s outside.
        Rgba at(int x, int y) const
        {
            if (x < 0 || y < 0 || x >= width || y >= height || rgba.empty())
                return {-1, -1, -1, -1};
            const uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            return {p[0], p[1], p[2], p[3]};
        }
        // Colour at design point `point` (y up), through the director's view.
        Rgba atDesign(const Vec2& point) const
        {
            Vec2 view = Director::getInstance()->convertToUI(point);
            return at(int(view.x), int(view.y));
        }
    };

    static Picture readPng(const std::string& path)
    {
        Picture picture;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (!loaded)
            return picture;
        SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        if (!surface)
            return picture;
        picture.width = surface->w;
        picture.height = surface->h;
        picture.rgba.resize(std::size_t(surface->w) * surface->h * 4);
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(&picture.rgba[std::size_t(y) * surface->w * 4],
                        static_cast<const uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch,
                        std::size_t(surface->w) * 4);
        SDL_FreeSurface(surface);
        return picture;
    }
};

} // namespace engine::test
