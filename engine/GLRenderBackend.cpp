/*
 * Collects quads and line segments into one CPU-side vertex list and hands it to OpenGL ES 2 in
 * flush(), the one place that issues draw calls. Between beginFrame() and endFrame(), drawQuads()
 * and drawLines() append corners while the texture, blend mode and textured flag stay the same,
 * and flush first when one differs. Clip changes, texture uploads and custom drawing also flush
 * first, because scissor, matrices and bindings take effect when a batch is drawn, not when it is
 * collected. GL texture names live in Texture objects owned by their Texture2D, with m_textures as
 * the backend's list of them for shutdown().
 */
#include "engine/GLRenderBackend.h"

#include "engine/GLProgram.h"
#include "engine/MatrixStack.h"
#include "engine/PngFile.h"
#include "engine/ShaderCache.h"
#include "engine/Texture2D.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace engine {

namespace {

// Quads per draw call; 16-bit indices reach 16384 quads, this stays well below.
constexpr std::size_t MAX_BATCH_QUADS = 4096;
// Depth range of the 2D projection, room for meshes drawn around z = 0.
constexpr float DEPTH_RANGE = 1024.0f;

// The source factor follows how the colour arrives: premultiplied colour already contains its
// alpha and goes in with GL_ONE, the other modes multiply by alpha here. ADDITIVE keeps the
// destination whole, so it only brightens.
void setBlend(BlendMode mode)
{
    switch (mode) {
    case BlendMode::ALPHA_PREMULTIPLIED:
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::ALPHA_NON_PREMULTIPLIED:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::ADDITIVE:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    }
}

// Rectangles that do not meet give a zero size, not a negative one: spans 0..10 and 20..30 give
// minX 20, maxX 10 and width max(0, -10) = 0, a scissor box that lets nothing through.
Rect intersect(const Rect& a, const Rect& b)
{
    float minX = std::max(a.getMinX(), b.getMinX());
    float minY = std::max(a.getMinY(), b.getMinY());
    float maxX = std::min(a.getMaxX(), b.getMaxX());
    float maxY = std::min(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY));
}

} // namespace

// The GL side of a Texture2D; the texture deletes it, which frees the GL name.
class GLRenderBackend::Texture : public Texture2D::BackendData
{
public:
    // Registers with the owner so that shutdown() can reach it; the destructor unregisters through
    // m_owner, which shutdown() sets to null for textures that outlive the backend.
    explicit Texture(GLRenderBackend* owner) : m_owner(owner) { owner->m_textures.insert(this); }
    ~Texture() override
    {
        if (m_owner)
            m_owner->forgetTexture(this);
    }

    GLuint name = 0;          // 0: the picture could not be loaded
    GLRenderBackend* m_owner; // null once the backend has shut down
};

GLRenderBackend::GLRenderBackend()
{
    // Room for a full batch of 16384 vertices. clear() keeps the capacity, so collecting a batch
    // does not reallocate.
    m_vertices.reserve(MAX_BATCH_QUADS * 4);
    m_clips.reserve(16);
}

GLRenderBackend::~GLRenderBackend()
{
    shutdown();
}

bool GLRenderBackend::init()
{
    if (m_ready)
        return true;
    ShaderCache* cache = ShaderCache::getInstance();
    // Default programs are loaded only if the cache lacks them. Failing here leaves no GL buffers
    // behind, as they are created further down.
    if (!cache->getProgram(ShaderCache::SHADER_POSITION_TEXTURE_COLOR) && !cache->loadDefaultPrograms()) {
        std::fputs("GLRenderBackend: the built-in shaders do not compile on this GL\n", stderr);
        return false;
    }
    m_textureProgram = cache->getProgram(ShaderCache::SHADER_POSITION_TEXTURE_COLOR);
    m_colorProgram = cache->getProgram(ShaderCache::SHADER_POSITION_COLOR);

    // The indices never change, so they are built once for the largest batch. Quad 1 has base 4
    // and gets 4, 5, 6, 5, 7, 6; the last vertex is 4096 * 4 - 1 = 16383, which fits a GLushort.
    std::vector<GLushort> indices(MAX_BATCH_QUADS * 6);
    for (std::size_t q = 0; q < MAX_BATCH_QUADS; ++q) {
        // Corners bl, br, tl, tr: two triangles bl-br-tl and br-tr-tl.
        auto base = GLushort(q * 4);
        GLushort* out = &indices[q * 6];
        out[0] = base;
        out[1] = GLushort(base + 1);
        out[2] = GLushort(base + 2);
        out[3] = GLushort(base + 1);
        out[4] = GLushort(base + 3);
        out[5] = GLushort(base + 2);
    }
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Reserves storage for a full batch without filling it; flush() overwrites the front part, so
    // a batch must never exceed MAX_BATCH_QUADS.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(MAX_BATCH_QUADS * 4 * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_ready = glGetError() == GL_NO_ERROR;
    if (!m_ready)
        std::fputs("GLRenderBackend: cannot create the vertex buffers\n", stderr);
    return m_ready;
}

void GLRenderBackend::shutdown()
{
    // The Texture objects belong to their Texture2D and are not deleted here. They lose their GL
    // name and their owner, so their destructors later neither call back into this backend nor
    // touch GL.
    for (Texture* texture : m_textures) {
        if (texture->name && m_ready)
            glDeleteTextures(1, &texture->name);
        texture->name = 0;
        texture->m_owner = nullptr;
    }
    m_textures.clear();
    if (m_ready) {
        glDeleteBuffers(1, &m_vertexBuffer);
        glDeleteBuffers(1, &m_indexBuffer);
        ShaderCache::destroyInstance();
    }
    // The programs went with the shader cache, so the pointers are dropped too. m_ready is cleared
    // last because the steps above use it to decide whether there is anything in GL to free.
    m_vertexBuffer = m_indexBuffer = 0;
    m_textureProgram = m_colorProgram = nullptr;
    m_vertices.clear();
    m_ready = false;
}

void GLRenderBackend::setWindowSize(int width, int height)
{
    // glViewport rejects negative sizes, so they become 0.
    m_windowWidth = std::max(0, width);
    m_windowHeight = std::max(0, height);
}

GLRenderBackend* GLRenderBackend::fromBackend(RenderBackend& backend)
{
    return dynamic_cast<GLRenderBackend*>(&backend);
}

void GLRenderBackend::forgetTexture(Texture* texture)
{
    // A batch may still point at the name; draw it while the name is valid.
    if (!m_vertices.empty() && m_batchTextured && m_batchTexture == texture->name)
        flush();
    if (texture->name && m_ready)
        glDeleteTextures(1, &texture->name);
    // Must happen before the Texture is gone, or shutdown() would follow a dangling pointer.
    m_textures.erase(texture);
}

unsigned int GLRenderBackend::textureName(const Texture2D* texture)
{
    if (!texture || !m_ready)
        return 0;
    // Data made by an earlier call is reused, including data with name 0: a picture that failed to
    // load is not read from disk again for the same texture. Data of another type gives null and
    // is replaced below.
    if (auto* data = dynamic_cast<Texture*>(texture->getBackendData()))
        return data->name;

    int width = texture->getPixelsWide();
    int height = texture->getPixelsHigh();
    PngPixels decoded;
    bool loaded = false;
    const void* pixels = nullptr;
    // A path takes precedence over pixels held in memory, and the decoded file's size replaces the
    // size the texture states. With neither, `pixels` stays null and GL only allocates storage.
    if (!texture->getPath().empty()) {
        std::string error;
        loaded = readPngFile(texture->getPath(), decoded, error);
        if (!loaded) {
            // insert() reports true only for a new path, so several textures naming the same
            // missing file log it once.
            if (m_failedPaths.insert(texture->getPath()).second)
                std::fprintf(stderr, "GLRenderBackend: cannot load picture %s (%s)\n", texture->getPath().c_str(),
                             error.c_str());
        } else {
            width = decoded.width;
            height = decoded.height;
            pixels = decoded.rgba.data();
        }
    } else if (!texture->getPixels().empty()) {
        pixels = texture->getPixels().data();
    }

    // The texture owns its backend data; the data's destructor frees the GL name.
    auto data = std::make_unique<Texture>(this);
    // Skipped only when a path was given and did not load; the data then keeps name 0, which
    // drawQuads() takes as nothing to draw.
    if (loaded || texture->getPath().empty()) {
        flush();
        glGenTextures(1, &data->name);
        glBindTexture(GL_TEXTURE_2D, data->name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Pictures of any size: no mipmaps, clamped (what GL ES 2 allows for them).
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // RGBA rows of 4-byte pixels need no unpack alignment beyond the default.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (glGetError() != GL_NO_ERROR) {
            std::fprintf(stderr, "GLRenderBackend: cannot upload a %d x %d texture\n", width, height);
            // A failed upload ends like a failed load: name 0, remembered in the backend data.
            glDeleteTextures(1, &data->name);
            data->name = 0;
        }
    }
    // Read before the move below, after which `data` is null.
    GLuint name = data->name;
    // Backend data is a cache the texture carries; filling it does not change the picture.
    const_cast<Texture2D*>(texture)->setBackendData(std::move(data));
    return name;
}

void GLRenderBackend::beginFrame(const Size& designSize, const Rect& viewport, const Color4F& clearColor)
{
    // Starts clean even if the last frame was abandoned: undrawn vertices and clips that were
    // never popped are dropped.
    m_drawCalls = 0;
    m_vertices.clear();
    m_clips.clear();
    m_designSize = designSize;
    m_viewport = viewport;
    if (!m_ready)
        return;

    // Borders outside the design area are black; the area itself gets the clear colour.
    glDisable(GL_SCISSOR_TEST);
    // glClear ignores the viewport but obeys the scissor. The first clear therefore runs with the
    // scissor off to reach the whole window, the second after applyScissor() to stay within the
    // design area.
    glViewport(0, 0, m_windowWidth, m_windowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(GLint(std::lround(viewport.origin.x)), GLint(std::lround(viewport.origin.y)),
               GLsizei(std::lround(viewport.size.width)), GLsizei(std::lround(viewport.size.height)));
    glEnable(GL_SCISSOR_TEST);
    applyScissor();
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClearDepthf(1.0f);
    // Depth clears obey the depth mask, so a node that left depth writes off would otherwise keep
    // last frame's depths.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);

    MatrixStack* stack = MatrixStack::getInstance();
    stack->reset();
    stack->load(MatrixStack::PROJECTION,
                Mat4::ortho(0.0f, designSize.width, 0.0f, designSize.height, -DEPTH_RANGE, DEPTH_RANGE));
}

void GLRenderBackend::endFrame()
{
    flush();
}

// Maps the innermost clip from design units to window pixels. With a 480 x 320 design on a 960 x
// 640 viewport at the origin the scale is 2, so a clip at (10, 20) sized 100 x 50 becomes scissor
// 20, 40, 200, 100.
void GLRenderBackend::applyScissor()
{
    Rect window(0.0f, 0.0f, m_designSize.width, m_designSize.height);
    Rect clip = m_clips.empty() ? window : intersect(window, m_clips.back());
    float scaleX = m_designSize.width > 0.0f ? m_viewport.size.width / m_designSize.width : 1.0f;
    float scaleY = m_designSize.height > 0.0f ? m_viewport.size.height / m_designSize.height : 1.0f;
    // Edges are rounded, not sizes, so neighbouring clips share a pixel edge. At scale 1.5, clips
    // 0..1 and 1..2 become 0..2 and 2..3, without gap or overlap.
    auto x0 = GLint(std::lround(m_viewport.origin.x + clip.getMinX() * scaleX));
    auto y0 = GLint(std::lround(m_viewport.origin.y + clip.getMinY() * scaleY));
    auto x1 = GLint(std::lround(m_viewport.origin.x + clip.getMaxX() * scaleX));
    auto y1 = GLint(std::lround(m_viewport.origin.y + clip.getMaxY() * scaleY));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GLRenderBackend::appendQuad(const Quad& quad, bool premultiply)
{
    // The corner order must match the index pattern built in init().
    for (const QuadVertex* corner : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        Color4B c = corner->color;
        if (premultiply) {
            // Integer maths that rounds down: red 200 at alpha 128 becomes 25600 / 255 = 100.
            // Alpha itself stays as it is.
            c.r = uint8_t(c.r * c.a / 255);
            c.g = uint8_t(c.g * c.a / 255);
            c.b = uint8_t(c.b * c.a / 255);
        }
        m_vertices.push_back({corner->position.x, corner->position.y, c.r, c.g, c.b, c.a, corner->u, corner->v});
    }
}

void GLRenderBackend::drawQuads(const Texture2D* texture, const Quad* quads, std::size_t count, BlendMode blend)
{
    if (!m_ready || !quads || count == 0)
        return;
    GLuint name = 0;
    if (texture) {
        // Resolved before the batch is compared and changed, because an upload may flush and the
        // waiting quads must still go out with their own state.
        name = textureName(texture);
        if (!name)
            return;
    }
    bool textured = texture != nullptr;
    if (!m_vertices.empty() && (textured != m_batchTextured || name != m_batchTexture || blend != m_batchBlend))
        flush();
    // Set before the loop, so a flush in the middle of a long list draws with this call's state.
    m_batchTextured = textured;
    m_batchTexture = name;
    m_batchBlend = blend;
    bool premultiply = blend == BlendMode::ALPHA_PREMULTIPLIED;
    for (std::size_t i = 0; i < count; ++i) {
        // The buffers hold 4096 quads; a list of 5000 goes out as a full batch, and the rest waits
        // for the next flush.
        if (m_vertices.size() >= MAX_BATCH_QUADS * 4)
            flush();
        appendQuad(quads[i], premultiply);
    }
}

void GLRenderBackend::drawLines(const Vec2* points, std::size_t count, const Color4F& color, float width)
{
    if (!m_ready || !points || count < 2)
        return;
    // At least one window pixel wide, so a thin line never vanishes.
    float scale = m_designSize.width > 0.0f ? m_viewport.size.width / m_designSize.width : 1.0f;
    // With a 960 wide design on a 480 pixel viewport the scale is 0.5, so one pixel is 2 design
    // units and a width of 1 is raised to 2, giving half = 1.
    float half = std::max(width, scale > 0.0f ? 1.0f / scale : 1.0f) * 0.5f;
    // Clamping comes first so that the byte cannot wrap; 0.5 gives 127.5 and rounds to 128.
    auto channel = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    Color4B c(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
    if (!m_vertices.empty() && (m_batchTextured || m_batchBlend != BlendMode::ALPHA_NON_PREMULTIPLIED))
        flush();
    m_batchTextured = false;
    m_batchTexture = 0;
    m_batchBlend = BlendMode::ALPHA_NON_PREMULTIPLIED;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        Vec2 a = points[i];
        Vec2 b = points[i + 1];
        Vec2 dir = (b - a).getNormalized();
        // Without a direction there is no side to widen the segment towards, so it is skipped.
        if (dir == Vec2())
            continue;
        // Each segment is a rectangle reaching half the width past its ends,
        // which also fills the corners where segments meet.
        Vec2 side(-dir.y * half, dir.x * half);
        // From (0, 0) to (10, 0) with half = 1, dir is (1, 0) and side (0, 1); the ends move to
        // (-1, 0) and (11, 0), and the rectangle spans (-1, -1) to (11, 1).
        a -= dir * half;
        b += dir * half;
        Quad quad;
        quad.bl = {a - side, c, 0.0f, 0.0f};
        quad.br = {b - side, c, 0.0f, 0.0f};
        quad.tl = {a + side, c, 0.0f, 0.0f};
        quad.tr = {b + side, c, 0.0f, 0.0f};
        if (m_vertices.size() >= MAX_BATCH_QUADS * 4)
            flush();
        appendQuad(quad, false);
    }
}

void GLRenderBackend::pushClip(const Rect& worldRect)
{
    // What is batched belongs to the previous clip and must be drawn before the scissor changes.
    flush();
    // Each entry is already cut by those outside it, so applyScissor() needs only the last one,
    // and popping restores the outer clip exactly.
    m_clips.push_back(m_clips.empty() ? worldRect : intersect(m_clips.back(), worldRect));
    if (m_ready)
        applyScissor();
}

void GLRenderBackend::popClip()
{
    flush();
    // A pop without a push is ignored; the scissor then stays at the full design area.
    if (!m_clips.empty())
        m_clips.pop_back();
    if (m_ready)
        applyScissor();
}

void GLRenderBackend::flush()
{
    if (!m_ready || m_vertices.empty())
        return;
    GLProgram* program = m_batchTextured ? m_textureProgram : m_colorProgram;
    // GL sets uniforms on the program in use, so use() has to come before the uniforms.
    program->use();
    program->setUniformsForBuiltins();
    // glVertexAttribPointer records the buffer bound at the time of the call, so this binding must
    // precede the pointers, whose last argument is then an offset into it.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    // GL_TRUE scales the bytes 0..255 to 0..1 for the shader.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    if (m_batchTextured) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORDS);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORDS, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_batchTexture);
    } else {
        // A textured batch may have left this array enabled, and the colour program does not use
        // it.
        glDisableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORDS);
    }
    setBlend(m_batchBlend);
    // Four vertices make six indices: 8 vertices draw 12. The null pointer is offset 0 in the
    // bound index buffer.
    glDrawElements(GL_TRIANGLES, GLsizei(m_vertices.size() / 4 * 6), GL_UNSIGNED_SHORT, nullptr);
    ++m_drawCalls;
    m_vertices.clear();
}

bool GLRenderBackend::beginCustomDraw(const AffineTransform& nodeToWorld)
{
    if (!m_ready)
        return false;
    // Drawn before the matrix is pushed, which keeps the painting order and keeps the node's
    // matrix off the batched vertices.
    flush();
    MatrixStack* stack = MatrixStack::getInstance();
    stack->push(MatrixStack::MODELVIEW);
    stack->load(MatrixStack::MODELVIEW, Mat4::fromAffine(nodeToWorld));
    // Nodes hand their vertices from client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

void GLRenderBackend::endCustomDraw()
{
    // Popped before the ready check, so call this only after beginCustomDraw() returned true and
    // pushed a matrix.
    MatrixStack::getInstance()->pop(MatrixStack::MODELVIEW);
    if (!m_ready)
        return;
    // The node may have changed any state the batches rely on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    applyScissor();
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
}

} // namespace engine
