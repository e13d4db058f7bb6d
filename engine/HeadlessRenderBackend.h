// The backend without a window: draws nothing, counts what it was asked to draw.
#pragma once

#include "engine/RenderBackend.h"

#include <cstddef>
#include <cstdint>

namespace engine {

class HeadlessRenderBackend : public RenderBackend
{
public:
    void beginFrame(const Size& designSize, const Rect& viewport, const Color4F& clearColor) override;
    void endFrame() override;
    void drawQuads(const Texture2D* texture, const Quad* quads, std::size_t count, BlendMode blend) override;
    void drawLines(const Vec2* points, std::size_t count, const Color4F& color, float width) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    bool isHeadless() const override { return true; }

    // Frames ended so far.
    uint64_t getFrameCount() const { return m_frames; }
    // Quads drawn in the current (or last) frame.
    std::size_t getQuadCount() const { return m_quads; }
    // Clips pushed and not popped.
    int getClipDepth() const { return m_clipDepth; }

private:
    uint64_t m_frames = 0;
    std::size_t m_quads = 0;
    int m_clipDepth = 0;
};

} // namespace engine
