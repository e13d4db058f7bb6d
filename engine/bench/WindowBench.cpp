// Drawing benchmark of the windowed backend: 200 turning sprites, 20 labels
// and 30 lines in an OpenGL ES 2 window (SDL_VIDEODRIVER=offscreen works
// without a display). Prints the median main-thread CPU time of a frame
// (update and drawing, the buffer swap excluded) and how many allocations
// the steady-state frames made, which should be none.
//
//   engine_window_bench [frames]
#include "engine/Director.h"
#include "engine/FontCache.h"
#include "engine/GLRenderBackend.h"
#include "engine/PresentFrame.h"
#include "engine/Label.h"
#include "engine/LayerColor.h"
#include "engine/RenderBackend.h"
#include "engine/Repeat.h"
#include "engine/RotateActions.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

// The replaced operator new and delete below pair malloc with free; GCC cannot
// see that once they are inlined into the callers.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Switched on just for the mainLoop call of a measured frame, so scene building, warm-up, event
// polling and the buffer swap stay out of the count. Atomic because operator new can be called
// from other threads too.
std::atomic<bool> g_counting{false};
std::atomic<unsigned long> g_allocations{0};

} // namespace

// Counts every C++ allocation made while g_counting is set.
void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for running out of memory here, so an empty
    // request asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace engine;

constexpr int SPRITES = 200;
constexpr int LABELS = 20;
constexpr int LINES = 30;
constexpr int WARM_UP_FRAMES = 30;

// CPU time of the calling thread in seconds; time spent asleep or blocked, and work done by other
// threads, does not show up in the difference of two calls.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One polyline of five points in world coordinates.
class LineNode : public Node
{
public:
    static LineNode* create(float y)
    {
        auto* node = new LineNode();
        node->init();
        // x runs from 20 to 460 in steps of 110 while y alternates, so y = 30 gives the heights
        // 30, 42, 30, 42, 30.
        for (int i = 0; i < 5; ++i)
            node->m_points[i] = Vec2(20.0f + 110.0f * float(i), y + float(i % 2) * 12.0f);
        node->autorelease();
        return node;
    }
    // The transform is ignored, so moving or turning this node would not move its line.
    void draw(RenderBackend& backend, const AffineTransform&) override
    {
        backend.drawLines(m_points, 5, Color4F(1.0f, 1.0f, 1.0f, 0.8f), 3.0f);
    }

private:
    Vec2 m_points[5];
};

Scene* buildScene()
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 60, 30, 255)));
    std::vector<uint8_t> rgba(32 * 32 * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // The cast keeps the low eight bits: at i = 40 the red value is 280 - 256 = 24.
        rgba[i] = uint8_t(i * 7);
        rgba[i + 1] = 200;
        rgba[i + 2] = uint8_t(i);
        rgba[i + 3] = 255;
    }
    Texture2D* texture = Texture2D::createWithSize(32, 32, std::move(rgba));
    for (int i = 0; i < SPRITES; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        // The remainders keep x within 20 to 459 and y within 20 to 779, inside the 480 by 800
        // window; sprite 12 lands at x = 20 + 444 % 440 = 24, y = 20 + 636 = 656.
        sprite->setPosition(float(20 + (i * 37) % 440), float(20 + (i * 53) % 760));
        sprite->setOpacity(uint8_t(128 + i % 128));
        sprite->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
        scene->addChild(sprite);
    }
    for (int i = 0; i < LABELS; ++i) {
        Label* label = Label::create("Label " + std::to_string(i) + " 8-ball", "", 20.0f);
        label->setPosition(240.0f, 40.0f + 36.0f * float(i));
        scene->addChild(label);
    }
    for (int i = 0; i < LINES; ++i)
        scene->addChild(LineNode::create(30.0f + 25.0f * float(i)));
    return scene;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    // atoi returns 0 for text that does not start with a number, so such an argument ends here as
    // well.
    if (frames <= 0) {
        std::fputs("usage: engine_window_bench [frames]\n", stderr);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "engine_window_bench: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when the window and the context are created, so they have to be
    // set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("engine_window_bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 480,
                                          800, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "engine_window_bench: no OpenGL ES 2 context: %s\n", SDL_GetError());
        return 1;
    }
    // An interval of 0 asks for swaps that do not wait for the display refresh, which keeps the
    // run short.
    SDL_GL_SetSwapInterval(0);
    int code = 0;
    {
        // Lives in its own block so that it is destroyed before the GL context is deleted below.
        GLRenderBackend backend;
        if (!backend.init())
            return 1;
        backend.setWindowSize(480, 800);
        Director* director = Director::getInstance();
        director->setFrameSize(480, 800);
        director->setRenderBackend(&backend);
        director->runWithScene(buildScene());

        std::vector<double> times;
        times.reserve(std::size_t(frames));
        unsigned long allocations = 0;
        std::size_t drawCalls = 0;
        for (int frame = 0; frame < WARM_UP_FRAMES + frames; ++frame) {
            bool measured = frame >= WARM_UP_FRAMES;
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
            }
            // Reset per frame because the count is added to the total after each measured one.
            g_allocations = 0;
            g_counting = measured;
            double start = threadSeconds();
            director->mainLoop(1.0f / 60.0f);
            double elapsed = threadSeconds() - start;
            g_counting = false;
            engine::presentFrame(window);
            if (measured) {
                times.push_back(elapsed);
                allocations += g_allocations;
                drawCalls = backend.getDrawCallCount();
            }
        }
        std::sort(times.begin(), times.end());
        // With an even count this is the upper of the two middle values: 600 frames give
        // times[300], the 301st smallest. frames is at least 1 here, so the list is not empty.
        double median = times[times.size() / 2];
        std::printf("scene: %d sprites, %d labels, %d lines; %d frames after %d warm-up frames\n", SPRITES, LABELS,
                    LINES, frames, WARM_UP_FRAMES);
        std::printf("median CPU time per frame: %.3f ms (fastest %.3f ms, slowest %.3f ms)\n", median * 1e3,
                    times.front() * 1e3, times.back() * 1e3);
        std::printf("draw calls per frame: %zu\n", drawCalls);
        std::printf("allocations in steady-state frames: %lu\n", allocations);
        // A separate exit code lets a script tell allocating frames from bad arguments (2) and
        // failed setup (1).
        if (allocations != 0)
            code = 3;
        // The director was given a pointer to the backend, so it goes first, then the caches, then
        // the backend, while the GL context still exists.
        Director::purge();
        TextureCache::destroyInstance();
        FontCache::destroyInstance();
        backend.shutdown();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return code;
}
