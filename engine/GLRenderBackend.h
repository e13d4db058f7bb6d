// The drawing backend on OpenGL ES 2. Quads and lines are collected into
// one vertex buffer and drawn in as few calls as texture, blend mode and
// clip changes allow; the projection is a 2D view of the design area (see
// MatrixStack). Textures are uploaded on first use and their GL names freed
// when the texture goes. A picture that cannot be loaded draws nothing; its
// path is logged once.
//
// Construct and use it with the GL context current; main thread only. Call
// shutdown() (or destroy the backend) before the context goes.
#pragma once

#include "engine/RenderBackend.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine {

class GLProgram;

class GLRenderBackend : public RenderBackend
{
public:
    GLRenderBackend();
    ~GLRenderBackend() override;
    GLRenderBackend(const GLRenderBackend&) = delete;
    GLRenderBackend& operator=(const GLRenderBackend&) = delete;

    // Compiles the built-in shaders and creates the buffers; false (logged) when
    // the context cannot run them.
    bool init();
    // Frees every GL object the backend and its textures hold; later texture
    // deletions touch no GL. Safe to call twice.
    void shutdown();

    // The drawable size in pixels; the parts outside the viewport are cleared black.
    void setWindowSize(int width, int height);

    void beginFrame(const Size& designSize, const Rect& viewport, const Color4F& clearColor) override;
    void endFrame() override;
    void drawQuads(const Texture2D* texture, const Quad* quads, std::size_t count, BlendMode blend) override;
    void drawLines(const Vec2* points, std::size_t count, const Color4F& color, float width) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    bool isHeadless() const override { return false; }

    // For a node that draws with its own GL calls from Node::draw: draws what is
    // batched, pushes the model-view matrix `nodeToWorld` (design units) on the
    // matrix stack, unbinds the vertex buffers (vertices come from client memory)
    // and returns true. Depth testing may be switched on between the two calls;
    // endCustomDraw pops the matrix and puts the backend's state back.
    bool beginCustomDraw(const AffineTransform& nodeToWorld);
    void endCustomDraw();
    // The GL backend behind `backend`, or null (headless, other backends).
    static GLRenderBackend* fromBackend(RenderBackend& backend);

    // The GL texture name for `texture`, uploading it first; 0 when it cannot be loaded.
    unsigned int textureName(const Texture2D* texture);
    // Draws what is batched.
    void flush();

    // Draw calls issued in the current (or last) frame.
    std::size_t getDrawCallCount() const { return m_drawCalls; }
    // GL textures alive.
    std::size_t getTextureCount() const { return m_textures.size(); }

    struct Vertex
    {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    class Texture;

private:
    friend class Texture;
    void forgetTexture(Texture* texture);
    void applyScissor();
    void appendQuad(const Quad& quad, bool premultiply);

    bool m_ready = false;
    unsigned int m_vertexBuffer = 0;
    unsigned int m_indexBuffer = 0;
    GLProgram* m_textureProgram = nullptr; // retained by the shader cache
    GLProgram* m_colorProgram = nullptr;

    std::vector<Vertex> m_vertices; // the batch
    unsigned int m_batchTexture = 0;
    bool m_batchTextured = false;
    BlendMode m_batchBlend = BlendMode::ALPHA_NON_PREMULTIPLIED;

    int m_windowWidth = 0;
    int m_windowHeight = 0;
    Size m_designSize;
    Rect m_viewport;
    std::vector<Rect> m_clips; // world rectangles, innermost last
    std::size_t m_drawCalls = 0;
    std::set<Texture*> m_textures;
    std::set<std::string> m_failedPaths;
};

} // namespace engine
