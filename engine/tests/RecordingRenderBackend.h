// A drawing backend for tests that keeps what it was asked to draw.
#pragma once

#include "engine/RenderBackend.h"

#include <vector>

namespace engine::test {

// Keeps draws and clips in separate lists, each in call order, for a test to read after visiting a
// scene. Frame and line calls leave no trace.
class RecordingRenderBackend : public RenderBackend
{
public:
    struct Draw
    {
        // Not owned or retained, so follow it only while the texture is known to be alive.
        const Texture2D* texture = nullptr;
        std::vector<Quad> quads;
        BlendMode blend = BlendMode::ALPHA_PREMULTIPLIED;
    };

    void beginFrame(const Size&, const Rect&, const Color4F&) override {}
    void endFrame() override {}
    void drawQuads(const Texture2D* texture, const Quad* quads, std::size_t count, BlendMode blend) override
    {
        // Copies the quads, because the caller's array need not outlive this call.
        draws.push_back({texture, std::vector<Quad>(quads, quads + count), blend});
    }
    void drawLines(const Vec2*, std::size_t, const Color4F&, float) override {}
    void pushClip(const Rect& worldRect) override
    {
        clips.push_back(worldRect);
        ++depth;
    }
    void popClip() override { --depth; }
    bool isHeadless() const override { return headless; }

    std::vector<Draw> draws;
    std::vector<Rect> clips;
    // Pushes minus pops: 0 after a balanced visit, negative after one pop too many.
    int depth = 0;
    bool headless = false;
};

} // namespace engine::test
