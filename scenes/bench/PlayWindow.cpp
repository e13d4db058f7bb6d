// The play scene's break in a real window (SDL offscreen works): frame times
// from one frame callback to the next (match step, HUD, drawing, swap) and a
// screenshot of the last frame.
// Usage: pocketpool-playwindow RESOURCE_DIR SCREENSHOT.png [FRAMES_AFTER_BREAK] [--check | --result]
// --result ends the match half a second before the last frame (player 1 wins)
// so that the picture shows the result screen.
// Or: pocketpool-playwindow --check-png FILE: the same pixel statistics on a
// screenshot of a break (exit code 3 when they fail, 1 when it cannot be read).
// With --check the last frame must show the felt, a drawn HUD column and the
// rack's places left empty by the break; the exit code is 3 otherwise.
#include "scenes/PlayScene.h"

#include "match/GameManager.h"

#include "app/AppManager.h"

#include "engine/Application.h"
#include "engine/ApplicationDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/Screenshot.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class PlayDelegate : public engine::ApplicationDelegate
{
public:
    PlayDelegate(std::string resources, std::string data) : m_resources(std::move(resources)), m_data(std::move(data))
    {
    }

    bool applicationDidFinishLaunching() override
    {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(m_data);
        files->setResourceRoot(m_resources);
        files->setSearchPaths({"gfx/pocket/en/", "gfx/pocket/small/", ""});
        AppManager::sharedAppManager()->setSoundOn(false);
        engine::Scene* scene = PlayScene::scene(MatchSetup::twoPlayer());
        if (!scene)
            return false;
        engine::Director::getInstance()->runWithScene(scene);
        scene->schedule([this, scene](float) { tick(scene); }, 0.0f, "benchTick");
        return true;
    }

    void tick(engine::Scene* scene)
    {
        auto* play = scene->getChildren().empty() ? nullptr : dynamic_cast<PlayScene*>(scene->getChildren().front());
        GameManager* manager = play ? play->getManager() : nullptr;
        if (!manager)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (m_timing && manager->state == GST_SHOT)
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
        if (m_timing && ++m_framesAfterBreak == resultAt) {
            manager->declareResult(true);
        }
        if (!m_timing && manager->state == GST_AIM) {
            manager->setPower(100);
            m_timing = true;
        }
    }

    std::vector<double> frameMs;
    int resultAt = -1; // frames after the break; -1 never

private:
    int m_framesAfterBreak = 0;
    std::string m_resources, m_data;
    bool m_timing = false;
    std::chrono::steady_clock::time_point m_last;
};

// The default rack (table px, balls 1-15).
constexpr float RACK[15][2] = {
    {205.0f, 563.5f}, {133.0f, 533.5f}, {181.0f, 473.5f}, {229.0f, 533.5f}, {253.0f, 503.5f},
    {301.0f, 563.5f}, {157.0f, 563.5f}, {205.0f, 503.5f}, {205.0f, 443.5f}, {157.0f, 503.5f},
    {181.0f, 533.5f}, {253.0f, 563.5f}, {229.0f, 473.5f}, {277.0f, 533.5f}, {107.5f, 563.5f},
};

bool felt(const uint8_t* p)
{
    return p[1] > p[0] + 30 && p[1] > p[2] + 10;
}

// Pixel statistics of the last frame; prints what it found.
bool checkFrame(const std::vector<uint8_t>& rgba, int w, int h)
{
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<std::size_t>(w) * h * 4)
        return false;
    const float sx = static_cast<float>(w) / 480.0f, sy = static_cast<float>(h) / 800.0f;
    auto at = [&](float x, float y) {
        const int px = std::clamp(static_cast<int>(x * sx), 0, w - 1);
        const int py = std::clamp(static_cast<int>((800.0f - y) * sy), 0, h - 1);
        return &rgba[(static_cast<std::size_t>(py) * w + px) * 4];
    };
    int feltCount = 0, samples = 0;
    for (float y = 110.0f; y < 690.0f; y += 4.0f)
        for (float x = 60.0f; x < 350.0f; x += 4.0f, ++samples)
            feltCount += felt(at(x, y)) ? 1 : 0;
    std::vector<int> colours;
    for (float y = 10.0f; y < 720.0f; y += 3.0f)
        for (float x = 420.0f; x < 470.0f; x += 3.0f) {
            const uint8_t* p = at(x, y);
            colours.push_back((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    std::sort(colours.begin(), colours.end());
    const long distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
    int emptied = 0;
    for (const auto& spot : RACK)
        emptied += felt(at(spot[0], spot[1])) ? 1 : 0;
    const float feltShare = static_cast<float>(feltCount) / static_cast<float>(samples);
    std::printf("{\"felt_share\": %.3f, \"hud_colours\": %ld, \"rack_places_emptied\": %d}\n", feltShare, distinct,
                emptied);
    return feltShare > 0.6f && distinct >= 20 && emptied >= 8;
}

} // namespace

// Reads a PNG as RGBA8, top row first.
bool readPng(const char* file, std::vector<uint8_t>& rgba, int& w, int& h)
{
    SDL_Surface* loaded = IMG_Load(file);
    if (!loaded)
        return false;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!surface)
        return false;
    w = surface->w;
    h = surface->h;
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&rgba[static_cast<std::size_t>(y) * w * 4],
                    static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, static_cast<std::size_t>(w) * 4);
    SDL_FreeSurface(surface);
    return true;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--check-png") {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!readPng(argv[2], rgba, w, h)) {
            // Say so, or a game that wrote no screenshot reads like a bad picture.
            std::fprintf(stderr, "pocketpool-playwindow: cannot read %s\n", argv[2]);
            return 1;
        }
        return checkFrame(rgba, w, h) ? 0 : 3;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RESOURCE_DIR SCREENSHOT.png [FRAMES_AFTER_BREAK]\n", argv[0]);
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "pocketpool-playwindow-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    engine::Application::Config config;
    config.fixedStep = true;
    config.sound = false;
    const int after = argc > 3 ? std::max(1, std::atoi(argv[3])) : 90;
    config.maxFrames = 120 + static_cast<uint64_t>(after);
    config.screenshotFile = argv[2];
    PlayDelegate delegate(argv[1], pattern);
    if (argc > 4 && std::string(argv[4]) == "--result")
        delegate.resultAt = std::max(1, after - 40);
    engine::Application app(config);
    const int rc = app.run(delegate);
    // The frame buffer keeps the alpha of translucent layers (the result
    // screen's dimmer); the picture on disk is the opaque screen.
    std::vector<uint8_t> opaque = app.getLastFramePixels();
    for (std::size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    if (rc == 0 && !opaque.empty() && !config.screenshotFile.empty())
        engine::Screenshot::savePng(config.screenshotFile, opaque, app.getLastFrameWidth(), app.getLastFrameHeight());
    std::vector<double>& ms = delegate.frameMs;
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))]; };
        std::printf("{\"frames\": %zu, \"median_ms\": %.3f, \"p99_ms\": %.3f, \"max_ms\": %.3f}\n", ms.size(), at(0.5),
                    at(0.99), ms.back());
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    const bool check = argc > 4 && std::string(argv[4]) == "--check";
    if (rc == 0 && check && !checkFrame(app.getLastFramePixels(), app.getLastFrameWidth(), app.getLastFrameHeight()))
        return 3;
    return rc;
}
