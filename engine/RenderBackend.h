// What the scene graph draws through. The director begins and ends each frame;
// nodes call the draw operations from Node::draw with world coordinates
// (design units, y up). The windowed backend maps them to OpenGL ES 2; the
// headless one does nothing.
#pragma once

#include "engine/Types.h"

#include <cstddef>

namespace engine {

class Texture2D;

// One corner of a quad: world position, colour, texture coordinates (0..1, v down).
struct QuadVertex
{
    Vec2 position;
    Color4B color;
    float u = 0.0f;
    float v = 0.0f;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad
{
    QuadVertex bl, br, tl, tr;
};

enum class BlendMode
{
    ALPHA_PREMULTIPLIED,     // one, one-minus-source-alpha
    ALPHA_NON_PREMULTIPLIED, // source-alpha, one-minus-source-alpha
    ADDITIVE,                // source-alpha, one
};

class RenderBackend
{
public:
    virtual ~RenderBackend() = default;

    // Starts a frame: the design area (design units) maps to `viewport`
    // (window pixels, origin lower left); the window is cleared to `clearColor`.
    virtual void beginFrame(const Size& designSize, const Rect& viewport, const Color4F& clearColor) = 0;
    // Ends the frame (the windowed backend presents it).
    virtual void endFrame() = 0;

    // Draws `count` quads with `texture` (not owned; null: plain colour).
    virtual void drawQuads(const Texture2D* texture, const Quad* quads, std::size_t count, BlendMode blend) = 0;
    // Draws a polyline through `count` points, `width` in design units.
    virtual void drawLines(const Vec2* points, std::size_t count, const Color4F& color, float width) = 0;
    // Restricts drawing to `worldRect` (intersected with the current clip) until popClip.
    virtual void pushClip(const Rect& worldRect) = 0;
    virtual void popClip() = 0;

    // True when nothing reaches a screen (tests, --headless).
    virtual bool isHeadless() const = 0;

    // A plain-colour rectangle `rect` in node space, through `nodeToWorld`.
    void drawSolidRect(const AffineTransform& nodeToWorld, const Rect& rect, const Color4B& color);
};

} // namespace engine
