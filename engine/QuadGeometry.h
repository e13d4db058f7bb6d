// Building textured quads for the sprite nodes. Private to the engine's node files.
#pragma once

#include "engine/RenderBackend.h"
#include "engine/Types.h"

namespace engine::detail {

// A quad covering `local` (node space, y up) that shows `pixels` of a texture
// of `textureSize` (pixels, origin top left, y down). Flips swap the texture
// coordinates, not the corners.
inline Quad makeQuad(const Rect& local, const Rect& pixels, const Size& textureSize, bool flipX, bool flipY,
                     const Color4B& color)
{
    float w = textureSize.width > 0.0f ? textureSize.width : 1.0f;
    float h = textureSize.height > 0.0f ? textureSize.height : 1.0f;
    float left = pixels.getMinX() / w;
    float right = pixels.getMaxX() / w;
    float top = pixels.getMinY() / h;
    float bottom = pixels.getMaxY() / h;
    if (flipX)
        std::swap(left, right);
    if (flipY)
        std::swap(top, bottom);
    Quad q;
    q.bl = {Vec2(local.getMinX(), local.getMinY()), color, left, bottom};
    q.br = {Vec2(local.getMaxX(), local.getMinY()), color, right, bottom};
    q.tl = {Vec2(local.getMinX(), local.getMaxY()), color, left, top};
    q.tr = {Vec2(local.getMaxX(), local.getMaxY()), color, right, top};
    return q;
}

// `q` with its corners moved through `transform` and its colour replaced.
inline Quad transformQuad(const Quad& q, const AffineTransform& transform, const Color4B& color)
{
    Quad out = q;
    for (QuadVertex* v : {&out.bl, &out.br, &out.tl, &out.tr}) {
        v->position = transform.apply(v->position);
        v->color = color;
    }
    return out;
}

} // namespace engine::detail
