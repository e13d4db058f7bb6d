/*
 * Keeps counters in place of drawing: quads restart with each frame, while frame count and clip
 * depth carry over.
 */
#include "engine/HeadlessRenderBackend.h"

namespace engine {

void HeadlessRenderBackend::beginFrame(const Size& designSize, const Rect& viewport, const Color4F& clearColor)
{
    m_quads = 0;
}

void HeadlessRenderBackend::endFrame()
{
    ++m_frames;
}

void HeadlessRenderBackend::drawQuads(const Texture2D* texture, const Quad* quads, std::size_t count, BlendMode blend)
{
    m_quads += count;
}

void HeadlessRenderBackend::drawLines(const Vec2* points, std::size_t count, const Color4F& color, float width) {}

void HeadlessRenderBackend::pushClip(const Rect& worldRect)
{
    ++m_clipDepth;
}

void HeadlessRenderBackend::popClip()
{
    // An unmatched pop leaves the depth at 0, so it never goes negative.
    if (m_clipDepth > 0)
        --m_clipDepth;
}

} // namespace engine
