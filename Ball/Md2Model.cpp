/*
 * Loads an MD2 mesh, plays its frame animation and keeps the orientation with which it is drawn.
 * Load checks the file, decodes it into a ModelData and puts that in place only when everything
 * has worked, so a failed load leaves the earlier mesh. Update then moves the current and next
 * frame forward, and Render blends the two into flat buffers and calls drawBuffers. SetState only
 * notes the wanted animation; CheckNextState, called from Load, Update and Render, switches to it.
 * The orientation is separate from all this: SetRotate collects turns, and getModelMatrix converts
 * them for the engine.
 */
#include "Ball/Md2Model.h"

#include "engine/FileUtils.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Last frame of each animation range; each range starts after the previous one.
constexpr int32_t ANIMATION_END_FRAMES[Md2Model::ANIMATION_COUNT] = {39,  46,  60,  66,  73,  95,  112, 122,
                                                                     135, 154, 161, 169, 177, 185, 190, 198};

// The header is 17 int32 values, 68 bytes.
constexpr int64_t HEADER_SIZE = 68;
// The file starts with the letters IDP2; read as a little-endian number, the first letter is the
// lowest byte.
constexpr int32_t MD2_IDENT = 'I' | ('D' << 8) | ('P' << 16) | ('2' << 24);
constexpr int32_t MD2_VERSION = 8;
constexpr int64_t TEXCOORD_SIZE = 4;      // two int16
constexpr int64_t TRIANGLE_SIZE = 12;     // six uint16
constexpr int64_t FRAME_HEADER_SIZE = 40; // scale, translate, name
constexpr int64_t FRAME_VERTEX_SIZE = 4;  // three uint8 and a normal index

int32_t readInt32(const unsigned char* p)
{
    // Put together byte by byte, so neither the byte order of the machine nor the alignment of p
    // matters.
    const uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

uint16_t readUint16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

int16_t readInt16(const unsigned char* p)
{
    const uint16_t u = readUint16(p);
    int16_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

float readFloat(const unsigned char* p)
{
    const int32_t bits = readInt32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// True when `count` records of `recordSize` bytes at `offset` lie inside a file of `fileSize` bytes.
bool sectionFits(int64_t offset, int64_t count, int64_t recordSize, int64_t fileSize)
{
    // Compares with the bytes left after the offset, in 64 bits so that the product of two int32
    // values cannot overflow. At offset 100 of a 200 byte file, 8 triangles (96 bytes) fit and 9
    // (108) do not.
    return offset >= HEADER_SIZE && offset <= fileSize && count * recordSize <= fileSize - offset;
}

} // namespace

// Everything that belongs to one loaded mesh. Held in one object so that Load can fill it aside
// and replace the old one in a single move, and so that an abandoned load frees what it had taken.
struct Md2Model::ModelData
{
    int32_t frameCount = 0;
    int32_t vertexCount = 0;
    int32_t triangleCount = 0;
    int32_t texCoordCount = 0;
    int32_t frameSize = 0;
    int32_t currentFrame = 0;
    // Frame after currentFrame; interpolation says how far the drawn shape is on the way to it,
    // from 0 to below 1.
    int32_t nextFrame = 1;
    float interpolation = 0.0f;
    std::vector<Triangle> triangles;
    std::vector<float> texCoords;         // s, t per coordinate, divided by the texture size
    std::vector<float> vertices;          // x, y, z per vertex, frame after frame
    std::vector<int16_t> rawTexCoords;    // as in the file, kept for ReloadTexture
    engine::Texture2D* texture = nullptr; // retained

    ~ModelData()
    {
        if (texture)
            texture->release();
    }
};

// The new node has no mesh yet; until Load succeeds, Update and Render do nothing.
Md2Model* Md2Model::create()
{
    return engine::autoreleaseIfInit(new Md2Model());
}

Md2Model::Md2Model()
{
    // Turns the table of last frames into ranges without gaps: 0-39, 40-46, 47-60 and so on up to
    // 191-198.
    int32_t start = 0;
    for (int i = 0; i < ANIMATION_COUNT; ++i) {
        m_animations[i].startFrame = start;
        m_animations[i].endFrame = ANIMATION_END_FRAMES[i];
        start = ANIMATION_END_FRAMES[i] + 1;
    }
}

Md2Model::~Md2Model() = default;

bool Md2Model::init()
{
    if (!Node::init())
        return false;
    m_translateX = m_translateY = m_translateZ = 0.0f;
    m_axisX = m_axisY = m_axisZ = 0.0f;
    m_angle = 0.0f;
    return true;
}

// Reads in the order header, triangles, frames, texture. On false the previous mesh, its texture
// and its animation position are unchanged; only the scale has gone back to the default.
bool Md2Model::Load(const char* modelPath, char* texturePath)
{
    m_modelScale = DEFAULT_SCALE;
    if (!modelPath || !texturePath)
        return false;

    std::vector<unsigned char> file = engine::FileUtils::getInstance()->getFileData(modelPath);
    const int64_t fileSize = int64_t(file.size());
    // The 17 header values are read without further tests, so a shorter file must be turned away
    // first.
    if (fileSize < HEADER_SIZE) {
        std::fprintf(stderr, "Md2Model: %s is not an MD2 file\n", modelPath);
        return false;
    }

    const unsigned char* bytes = file.data();
    int32_t header[17];
    for (int i = 0; i < 17; ++i)
        header[i] = readInt32(bytes + 4 * i);
    const int32_t ident = header[0];
    const int32_t version = header[1];
    // Bytes from one frame to the next. The skin size in slots 2 and 3 is not used; texture
    // coordinates are divided by the size of the loaded texture.
    const int32_t frameSize = header[4];
    const int32_t vertexCount = header[6];
    const int32_t texCoordCount = header[7];
    const int32_t triangleCount = header[8];
    const int32_t frameCount = header[10];
    const int32_t texCoordOffset = header[12];
    const int32_t triangleOffset = header[13];
    const int32_t frameOffset = header[14];

    // Every count and offset comes from the file: check that each section lies
    // inside it before anything is read from there.
    const bool headerFits = ident == MD2_IDENT && version == MD2_VERSION && vertexCount > 0 && texCoordCount > 0 &&
                            triangleCount > 0 && frameCount > 0 &&
                            int64_t(frameSize) >= FRAME_HEADER_SIZE + FRAME_VERTEX_SIZE * vertexCount &&
                            sectionFits(texCoordOffset, texCoordCount, TEXCOORD_SIZE, fileSize) &&
                            sectionFits(triangleOffset, triangleCount, TRIANGLE_SIZE, fileSize) &&
                            sectionFits(frameOffset, frameCount, frameSize, fileSize);
    // Past this point the sections can be read without checking each access. A frame must have
    // room for its header and all vertices, at least 440 bytes for 100 vertices, and the counts
    // are limited by the file's size.
    if (!headerFits) {
        std::fprintf(stderr, "Md2Model: %s has a bad header\n", modelPath);
        return false;
    }

    auto model = std::make_unique<ModelData>();
    model->frameCount = frameCount;
    model->vertexCount = vertexCount;
    model->triangleCount = triangleCount;
    model->texCoordCount = texCoordCount;
    model->frameSize = frameSize;

    model->triangles.resize(std::size_t(triangleCount));
    for (int32_t i = 0; i < triangleCount; ++i) {
        const unsigned char* p = bytes + triangleOffset + TRIANGLE_SIZE * i;
        Triangle& tri = model->triangles[std::size_t(i)];
        // A record holds three vertex indices and then, from byte 6, three texture coordinate
        // indices.
        for (int k = 0; k < 3; ++k) {
            tri.vertex[k] = readUint16(p + 2 * k);
            tri.texCoord[k] = readUint16(p + 6 + 2 * k);
            // Checked once here because fillBuffers uses these indices without a test each time it
            // runs.
            if (tri.vertex[k] >= vertexCount || tri.texCoord[k] >= texCoordCount) {
                std::fprintf(stderr, "Md2Model: %s has a triangle index out of range\n", modelPath);
                return false;
            }
        }
    }

    model->vertices.resize(std::size_t(frameCount) * std::size_t(vertexCount) * 3);
    float* out = model->vertices.data();
    for (int32_t f = 0; f < frameCount; ++f) {
        const unsigned char* frame = bytes + frameOffset + int64_t(frameSize) * f;
        float scale[3];
        float translate[3];
        for (int k = 0; k < 3; ++k) {
            scale[k] = readFloat(frame + 4 * k);
            // The scale takes bytes 0-11 and the translation 12-23; the 16 bytes of the name after
            // them are skipped.
            translate[k] = readFloat(frame + 12 + 4 * k);
            if (!std::isfinite(scale[k]) || !std::isfinite(translate[k])) {
                std::fprintf(stderr, "Md2Model: %s has a frame that is not a number\n", modelPath);
                return false;
            }
        }
        const unsigned char* v = frame + FRAME_HEADER_SIZE;
        for (int32_t i = 0; i < vertexCount; ++i, v += FRAME_VERTEX_SIZE) {
            // A coordinate is a byte stretched by the frame's scale and moved by its translation.
            // With scale 0.1 and translation -12.8, byte 128 gives 0 and 255 gives 12.7, before
            // the model scale. The fourth byte, the normal index, is passed over.
            for (int k = 0; k < 3; ++k)
                *out++ = (float(v[k]) * scale[k] + translate[k]) * m_modelScale;
        }
    }

    // Comes after the mesh checks, so a damaged model file does not load a texture.
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(texturePath);
    if (!texture)
        return false;
    // Released by the ModelData destructor.
    texture->retain();
    model->texture = texture;

    model->rawTexCoords.resize(std::size_t(texCoordCount) * 2);
    for (int32_t i = 0; i < texCoordCount * 2; ++i)
        model->rawTexCoords[std::size_t(i)] = readInt16(bytes + texCoordOffset + 2 * i);
    model->texCoords.resize(model->rawTexCoords.size());
    const float width = float(texture->getPixelsWide());
    const float height = float(texture->getPixelsHigh());
    // Turns texels into fractions of the texture: 64 in a picture 256 wide gives 0.25.
    for (std::size_t i = 0; i < model->rawTexCoords.size(); i += 2) {
        model->texCoords[i] = float(model->rawTexCoords[i]) / width;
        model->texCoords[i + 1] = float(model->rawTexCoords[i + 1]) / height;
    }

    model->currentFrame = 0;
    model->nextFrame = 1;
    model->interpolation = 0.0f;
    m_model = std::move(model);
    // No animation has the number -1, so CheckNextState below sees a change and sets the frames
    // even when m_state is the same as before. It needs m_model, hence the move first.
    m_activeState = -1;
    // Three corners per triangle, with two texture values and three position values each.
    // fillBuffers writes through plain pointers and relies on these sizes.
    m_texCoordBuffer.assign(std::size_t(triangleCount) * 6, 0.0f);
    m_positionBuffer.assign(std::size_t(triangleCount) * 9, 0.0f);
    CheckNextState();
    return true;
}

bool Md2Model::ReloadTexture(const char* texturePath)
{
    if (!texturePath)
        return false;
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(texturePath);
    if (!texture)
        return false;
    // Without a mesh the picture has only been put in the cache; this counts as success.
    if (!m_model)
        return true;
    engine::assignRetained(m_model->texture, texture);
    const float width = float(texture->getPixelsWide());
    const float height = float(texture->getPixelsHigh());
    // The new picture may have another size, so the fractions are worked out again from the file's
    // values and not from the old fractions.
    for (std::size_t i = 0; i < m_model->rawTexCoords.size(); i += 2) {
        m_model->texCoords[i] = float(m_model->rawTexCoords[i]) / width;
        m_model->texCoords[i + 1] = float(m_model->rawTexCoords[i + 1]) / height;
    }
    return true;
}

void Md2Model::SetState(int state)
{
    // An unknown number is ignored and the earlier request stays, so m_state can be used as an
    // index into m_animations.
    if (state >= 0 && state < ANIMATION_COUNT)
        m_state = state;
}

void Md2Model::CheckNextState()
{
    // Does nothing while the wanted animation is already running, so calling it for each drawing
    // does not restart it. A change starts at the first frame of the new range.
    if (m_state == m_activeState || !m_model)
        return;
    m_activeState = m_state;
    m_model->currentFrame = m_animations[m_state].startFrame;
    m_model->nextFrame = m_animations[m_state].startFrame + 1;
    m_model->interpolation = 0.0f;
}

void Md2Model::Update(float dt)
{
    if (!m_model)
        return;
    // m_speed is in frames per unit of dt: at 10, two calls with 0.05 complete one frame.
    m_model->interpolation += dt * m_speed;
    if (m_model->interpolation < 1.0f)
        return;
    // What goes beyond 1 is dropped, so one call moves on by at most one frame, however large dt
    // is.
    m_model->interpolation = 0.0f;
    if (m_activeState < 0)
        return;
    const MD2Animation& range = m_animations[m_activeState];
    // An animation that is not wholly inside the mesh does not advance. With a single frame, for
    // example, the range 0-39 stays where it is.
    if (range.startFrame < 0 || range.endFrame < 0 || range.startFrame >= m_model->frameCount ||
        range.endFrame >= m_model->frameCount)
        return;
    if (++m_model->currentFrame >= range.endFrame)
        m_model->currentFrame = range.startFrame;
    // The next frame wraps one step before the current one. In the range 0-39, current 38 is
    // paired with next 0, which blends the end of the loop into its start.
    if (++m_model->nextFrame >= range.endFrame) {
        m_model->nextFrame = range.startFrame;
        CheckNextState();
    }
}

int Md2Model::GetPolygonCount() const
{
    return m_model ? m_model->triangleCount : 0;
}

// Adds a turn to the orientation instead of setting it. The product is from the left, so the axis
// is given in the fixed directions of the surroundings, not in those of the already turned mesh.
// m_angle is merely the sum of the angles and does not enter the matrix.
void Md2Model::SetRotate(float x, float y, float z, float angle)
{
    m_axisX = x;
    m_axisY = y;
    m_axisZ = z;
    m_angle += angle;
    m_orientation.rotate(angle, x, y, z);
}

std::array<float, 16> Md2Model::getModelMatrix() const
{
    Matrix4 inverse = m_orientation;
    // The inverse of a rotation is its transpose, and reading row-major values as column-major
    // transposes once more. The result is therefore the collected orientation itself, in the
    // engine's layout.
    inverse.invertGeneral();
    // The 16 values read column-major; keep the upper-left 3 x 3 and set the
    // translation to the model's (always 0).
    std::array<float, 16> result{};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            result[std::size_t(4 * c + r)] = inverse[4 * c + r];
    }
    result[12] = m_translateX;
    result[13] = m_translateY;
    result[14] = m_translateZ;
    result[15] = 1.0f;
    return result;
}

void Md2Model::Render()
{
    if (!m_model)
        return;
    // Before the frames are read, so that a newly requested animation is drawn from its first
    // frame at once.
    CheckNextState();
    fillBuffers(m_model->currentFrame, m_model->nextFrame, m_model->interpolation);
    drawBuffers();
}

void Md2Model::Render(int frame)
{
    if (!m_model || frame < 0 || frame >= m_model->frameCount)
        return;
    CheckNextState();
    // The same frame twice with no blending gives a still picture; the given frame does not become
    // the current one.
    fillBuffers(frame, frame, 0.0f);
    drawBuffers();
}

void Md2Model::fillBuffers(int frame, int nextFrame, float interpolation)
{
    const ModelData& model = *m_model;
    // An animation range may lie beyond the mesh, so frames are brought into range before they are
    // used as offsets. frame goes first because nextFrame falls back on it.
    if (frame < 0 || frame >= model.frameCount)
        frame = 0;
    if (nextFrame < 0 || nextFrame >= model.frameCount)
        nextFrame = frame;
    const float* a = model.vertices.data() + std::size_t(frame) * std::size_t(model.vertexCount) * 3;
    const float* b = model.vertices.data() + std::size_t(nextFrame) * std::size_t(model.vertexCount) * 3;
    float* pos = m_positionBuffer.data();
    float* tex = m_texCoordBuffer.data();
    // The MD2 winding reversed: corners 0, 2, 1.
    static constexpr int CORNERS[3] = {0, 2, 1};
    // Writes each corner out in full, without sharing: positions and texture coordinates have
    // separate indices in MD2, so one vertex can occur with several texture coordinates.
    for (const Triangle& tri : model.triangles) {
        for (int corner : CORNERS) {
            const std::size_t v = std::size_t(tri.vertex[corner]) * 3;
            // Linear blend of the two frames: from 2 to 4 at 0.25 gives 2.5.
            for (int k = 0; k < 3; ++k)
                *pos++ = a[v + std::size_t(k)] + interpolation * (b[v + std::size_t(k)] - a[v + std::size_t(k)]);
            const std::size_t t = std::size_t(tri.texCoord[corner]) * 2;
            *tex++ = model.texCoords[t];
            *tex++ = model.texCoords[t + 1];
        }
    }
}

int Md2Model::getFrameCount() const
{
    return m_model ? m_model->frameCount : 0;
}

int Md2Model::getVertexCount() const
{
    return m_model ? m_model->vertexCount : 0;
}

int Md2Model::getTexCoordCount() const
{
    return m_model ? m_model->texCoordCount : 0;
}

int Md2Model::getCurrentFrame() const
{
    return m_model ? m_model->currentFrame : 0;
}

int Md2Model::getNextFrame() const
{
    return m_model ? m_model->nextFrame : 0;
}

float Md2Model::getInterpolation() const
{
    return m_model ? m_model->interpolation : 0.0f;
}

Vector3 Md2Model::getVertex(int frame, int vertex) const
{
    if (!m_model || frame < 0 || frame >= m_model->frameCount || vertex < 0 || vertex >= m_model->vertexCount)
        return {};
    // Frames lie one after another: vertex 5 of frame 2 in a mesh of 100 vertices starts at float
    // (200 + 5) * 3 = 615.
    const float* p =
        m_model->vertices.data() + (std::size_t(frame) * std::size_t(m_model->vertexCount) + std::size_t(vertex)) * 3;
    return {p[0], p[1], p[2]};
}

Vector2 Md2Model::getTexCoord(int index) const
{
    if (!m_model || index < 0 || index >= m_model->texCoordCount)
        return {};
    return {m_model->texCoords[std::size_t(index) * 2], m_model->texCoords[std::size_t(index) * 2 + 1]};
}

const std::vector<Md2Model::Triangle>& Md2Model::getTriangles() const
{
    // Static, so that the reference returned without a mesh stays valid. With a mesh it refers
    // into m_model and ends at the next successful Load.
    static const std::vector<Triangle> none;
    return m_model ? m_model->triangles : none;
}

engine::Texture2D* Md2Model::getTexture() const
{
    // No reference is added for the caller; the mesh keeps its own until it is replaced or
    // ReloadTexture changes the picture.
    return m_model ? m_model->texture : nullptr;
}
