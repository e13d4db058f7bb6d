/*
 * Turns a node-space rectangle into a single untextured world-space quad for drawQuads,
 * transforming the four corners one by one so that a rotated node gives a turned quad and not an
 * upright box.
 */
#include "engine/RenderBackend.h"

namespace engine {

void RenderBackend::drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4B& color)
{
    Quad quad;
    quad.bl.position = nodeToWorld.apply({rect.getMinX(), rect.getMinY()});
    quad.br.position = nodeToWorld.apply({rect.getMaxX(), rect.getMinY()});
    quad.tl.position = nodeToWorld.apply({rect.getMinX(), rect.getMaxY()});
    quad.tr.position = nodeToWorld.apply({rect.getMaxX(), rect.getMaxY()});
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
    drawQuads(nullptr, &quad, 1, BlendMode::ALPHA_NON_PREMULTIPLIED);
}

} // namespace engine
