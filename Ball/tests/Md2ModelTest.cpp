/*
 * Exercises loading, texturing, animating and turning an MD2 model, using small files built in
 * memory. A description becomes bytes, the bytes go into a temporary folder, and Load reads them
 * back by relative name together with a skin whose size scales the texture coordinates. Update
 * then moves only the animation state, and Render writes the blended triangles into the position
 * and texture buffers, so a buffer shows a new state only after another Render. A requested
 * animation waits until the running range wraps or CheckNextState is called. Corrupt inputs are
 * made by changing one thing in a good file, so each rejection has a single cause. The tests share
 * the engine's singletons, which are torn down after each one.
 */
#include "Ball/Md2Model.h"

#include "Md2TestFile.h"

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/HeadlessRenderBackend.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace balltest;

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// A tetrahedron-like pair of triangles over four vertices, two frames.
Md2Description smallModel()
{
    Md2Description d;
    // Texture coordinates are in pixels here; on the 256 x 128 skin (128, 64) becomes (0.5, 0.5).
    d.texCoords = {{0, 0}, {128, 64}, {256, 128}, {64, 32}};
    // Each triangle lists three vertex indices and then three texture indices. The second triangle
    // uses different orders for the two, so mixing them up shows in the tests.
    d.triangles = {{0, 1, 2, 0, 1, 2}, {0, 2, 3, 3, 2, 1}};
    Md2Frame first;
    first.scale = {0.5f, 0.25f, 1.0f};
    first.translate = {-1.0f, 2.0f, 0.5f};
    // The byte 255 is there to catch signed reading, which would turn it into -1.
    first.vertices = {{0, 0, 0}, {2, 4, 1}, {255, 8, 3}, {10, 20, 30}};
    Md2Frame second = first;
    // Only the x translation differs, by 2 units, so each vertex moves by 2 x 29.25 = 58.5 along x
    // between the frames.
    second.translate = {1.0f, 2.0f, 0.5f};
    d.frames = {first, second};
    return d;
}

// One vertex and one degenerate triangle per frame: enough for the animation.
Md2Description framesModel(int frames)
{
    Md2Description d;
    d.texCoords = {{0, 0}};
    d.triangles = {{0, 0, 0, 0, 0, 0}};
    for (int f = 0; f < frames; ++f) {
        Md2Frame frame;
        // The frame number is stored as the x byte, which keeps the frames distinct up to 256 of
        // them.
        frame.vertices = {{uint8_t(f), 0, 0}};
        d.frames.push_back(frame);
    }
    return d;
}

class Md2ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root has to be set before any load, because the tests pass names relative to the
        // temporary folder.
        engine::FileUtils::getInstance()->setResourceRoot(folder.path());
        folder.write("md/skin.png", pngHeader(256, 128));
        folder.write("md/other.png", pngHeader(64, 32));
        model = Md2Model::create();
        // A fatal failure here makes the test framework skip the test body, so no test runs with a
        // null model.
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        // The pool is drained while the texture cache and the file utilities still exist.
        // Destroying those two afterwards keeps cached textures and the old resource root out of
        // the next test. The folder itself outlives this call, as a member of the fixture.
        engine::AutoreleasePool::getInstance()->drain();
        engine::TextureCache::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    // The texture name is taken by value so that data() yields a writable char pointer for Load.
    // Each call overwrites md/model.md2, and the file stays there for later direct Load calls in
    // the same test.
    bool load(const std::string& bytes, std::string texture = "md/skin.png")
    {
        folder.write("md/model.md2", bytes);
        return model->Load("md/model.md2", texture.data());
    }

    TempFolder folder;
    Md2Model* model = nullptr;
};

} // namespace

TEST_F(Md2ModelTest, StartsWithoutAModelAndTheAnimationTable)
{
    EXPECT_FALSE(model->isLoaded());
    EXPECT_EQ(model->GetPolygonCount(), 0);
    // The active state -1 means no range has been taken yet; a successful load turns it into the
    // requested state 0.
    EXPECT_EQ(model->getActiveState(), -1);
    EXPECT_EQ(model->getRequestedState(), 0);
    EXPECT_FLOAT_EQ(model->getAnimationSpeed(), 6.0f);
    EXPECT_EQ(model->getOrientation(), Matrix4());
    const int ends[] = {39, 46, 60, 66, 73, 95, 112, 122, 135, 154, 161, 169, 177, 185, 190, 198};
    // Ranges are contiguous with inclusive ends: 0-39, 40-46, 47-60 and so on, up to 191-198 for
    // state 15.
    int start = 0;
    for (int i = 0; i < Md2Model::ANIMATION_COUNT; ++i) {
        EXPECT_EQ(model->getAnimation(i).startFrame, start) << i;
        EXPECT_EQ(model->getAnimation(i).endFrame, ends[i]) << i;
        start = ends[i] + 1;
    }
    // Without a model nothing is filled and nothing breaks.
    model->Update(10.0f);
    model->Render();
    model->Render(0);
    EXPECT_TRUE(model->getPositionBuffer().empty());
}

TEST_F(Md2ModelTest, LoadsCountsVerticesAndTextureCoordinates)
{
    ASSERT_TRUE(load(writeMd2(smallModel())));
    EXPECT_TRUE(model->isLoaded());
    EXPECT_EQ(model->GetPolygonCount(), 2);
    EXPECT_EQ(model->getFrameCount(), 2);
    EXPECT_EQ(model->getVertexCount(), 4);
    EXPECT_EQ(model->getTexCoordCount(), 4);
    EXPECT_FLOAT_EQ(model->getModelScale(), 29.25f);

    // (byte x scale + translate) x 29.25, bytes unsigned.
    const Vector3 v2 = model->getVertex(0, 2);
    EXPECT_FLOAT_EQ(v2.x, (255 * 0.5f - 1.0f) * 29.25f);
    EXPECT_FLOAT_EQ(v2.y, (8 * 0.25f + 2.0f) * 29.25f);
    EXPECT_FLOAT_EQ(v2.z, (3 * 1.0f + 0.5f) * 29.25f);
    // The x byte of this vertex is 0, so only the second frame's translation of 1 is left to
    // scale.
    EXPECT_FLOAT_EQ(model->getVertex(1, 0).x, 1.0f * 29.25f);

    // Divided by the loaded texture's size (256 x 128), not the header's skin size.
    EXPECT_FLOAT_EQ(model->getTexCoord(1).x, 0.5f);
    EXPECT_FLOAT_EQ(model->getTexCoord(1).y, 0.5f);
    EXPECT_FLOAT_EQ(model->getTexCoord(2).x, 1.0f);
    EXPECT_FLOAT_EQ(model->getTexCoord(3).y, 0.25f);

    ASSERT_EQ(model->getTriangles().size(), 2u);
    EXPECT_EQ(model->getTriangles()[1].vertex[2], 3);
    EXPECT_EQ(model->getTriangles()[1].texCoord[0], 3);

    // Frame state after loading: range 0 active, frames 0 and 1.
    EXPECT_EQ(model->getActiveState(), 0);
    EXPECT_EQ(model->getCurrentFrame(), 0);
    EXPECT_EQ(model->getNextFrame(), 1);
    // Two triangles of three corners give 2 x 3 x 3 = 18 position floats and 2 x 3 x 2 = 12
    // texture floats. Load already sizes the buffers, before any Render.
    EXPECT_EQ(model->getPositionBuffer().size(), 2u * 9);
    EXPECT_EQ(model->getTexCoordBuffer().size(), 2u * 6);
}

TEST_F(Md2ModelTest, ReloadTextureRescalesTheCoordinates)
{
    ASSERT_TRUE(load(writeMd2(smallModel())));
    engine::Texture2D* first = model->getTexture();
    EXPECT_FALSE(model->ReloadTexture("md/missing.png"));
    // A failed reload leaves the old texture in place.
    EXPECT_EQ(model->getTexture(), first);
    ASSERT_TRUE(model->ReloadTexture("md/other.png"));
    EXPECT_NE(model->getTexture(), first);
    // The pixel (128, 64) is now divided by 64 x 32, giving 2 on both axes; values above 1 are
    // kept, not clamped.
    EXPECT_FLOAT_EQ(model->getTexCoord(1).x, 2.0f);
    EXPECT_FLOAT_EQ(model->getTexCoord(1).y, 2.0f);
}

TEST_F(Md2ModelTest, RenderExpandsTrianglesWithReversedWindingAndInterpolates)
{
    ASSERT_TRUE(load(writeMd2(smallModel())));
    model->Render();
    // These are references, not copies, so the later Render calls in this test show through them.
    const std::vector<float>& pos = model->getPositionBuffer();
    const std::vector<float>& tex = model->getTexCoordBuffer();
    // Triangle 1 is vertices (0, 2, 3) with texture indices (3, 2, 1): written as corners 0, 2, 1.
    const int corners[3] = {0, 3, 2};
    const int texIndex[3] = {3, 1, 2};
    for (int k = 0; k < 3; ++k) {
        const Vector3 v = model->getVertex(0, corners[k]);
        // Triangle 0 takes the first 3 x 3 = 9 position floats and the first 3 x 2 = 6 texture
        // floats, so triangle 1 starts at those offsets.
        EXPECT_FLOAT_EQ(pos[9 + 3 * std::size_t(k)], v.x) << k;
        EXPECT_FLOAT_EQ(pos[9 + 3 * std::size_t(k) + 1], v.y) << k;
        EXPECT_FLOAT_EQ(pos[9 + 3 * std::size_t(k) + 2], v.z) << k;
        EXPECT_FLOAT_EQ(tex[6 + 2 * std::size_t(k)], model->getTexCoord(texIndex[k]).x) << k;
        EXPECT_FLOAT_EQ(tex[6 + 2 * std::size_t(k) + 1], model->getTexCoord(texIndex[k]).y) << k;
    }

    // Half-way between frame 0 and frame 1 (x translated by 2 file units).
    model->SetAnimationSpeed(1.0f);
    model->Update(0.5f);
    EXPECT_FLOAT_EQ(model->getInterpolation(), 0.5f);
    model->Render();
    // Frame 0 has x = -29.25 and frame 1 has x = 29.25, so the half-way point is 0.
    EXPECT_FLOAT_EQ(pos[0], model->getVertex(0, 0).x + 0.5f * 2.0f * 29.25f);

    // One given frame, no interpolation.
    model->Render(1);
    // The interpolation is still 0.5 here, yet the position is exactly that of frame 1, because a
    // given frame index bypasses blending.
    EXPECT_FLOAT_EQ(pos[0], model->getVertex(1, 0).x);
    model->Render(2); // no such frame: nothing changes
    EXPECT_FLOAT_EQ(pos[0], model->getVertex(1, 0).x);
}

TEST_F(Md2ModelTest, ASingleFrameModelShowsThatFrame)
{
    Md2Description d = smallModel();
    d.frames.resize(1);
    ASSERT_TRUE(load(writeMd2(d)));
    EXPECT_EQ(model->getNextFrame(), 1); // past the last frame: not used
    model->SetAnimationSpeed(1.0f);
    model->Update(0.5f);
    model->Render();
    // Although the interpolation is 0.5, there is no second frame to blend with, so the position
    // must stay that of frame 0.
    EXPECT_FLOAT_EQ(model->getPositionBuffer()[0], model->getVertex(0, 0).x);
    // Range 0 ends past the only frame: the animation does not step.
    model->Update(5.0f);
    EXPECT_EQ(model->getCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(model->getInterpolation(), 0.0f);
}

TEST_F(Md2ModelTest, UpdateStepsOneFrameWhenTheInterpolationReachesOne)
{
    // 64 frames cover the ranges of states 0 to 2 in full, the last ending at frame 60, but not
    // state 15.
    ASSERT_TRUE(load(writeMd2(framesModel(64))));
    model->Update(0.1f);
    // The default speed of 6 times 0.1 seconds gives 0.6. A second such update reaches 1.2, which
    // steps the frame and resets the fraction to 0 instead of keeping 0.2.
    EXPECT_NEAR(model->getInterpolation(), 0.6f, 1e-6f);
    EXPECT_EQ(model->getCurrentFrame(), 0);
    model->Update(0.1f);
    EXPECT_EQ(model->getCurrentFrame(), 1);
    EXPECT_EQ(model->getNextFrame(), 2);
    EXPECT_FLOAT_EQ(model->getInterpolation(), 0.0f);
    // The excess is dropped: a long step advances one frame only.
    model->Update(1.0f);
    EXPECT_EQ(model->getCurrentFrame(), 2);
    EXPECT_FLOAT_EQ(model->getInterpolation(), 0.0f);
}

TEST_F(Md2ModelTest, ARequestedStateStartsWhenTheRangeWraps)
{
    ASSERT_TRUE(load(writeMd2(framesModel(64))));
    model->SetAnimationSpeed(1.0f);
    // SetState only records the request; the running range goes on until it wraps.
    model->SetState(2);
    EXPECT_EQ(model->getActiveState(), 0);
    int seen = 0;
    // Range 0 is 0-39; the end frame is never shown as current frame.
    for (int step = 1; step <= 37; ++step) {
        model->Update(1.0f);
        EXPECT_EQ(model->getCurrentFrame(), step);
        seen = model->getCurrentFrame();
    }
    EXPECT_EQ(seen, 37);
    EXPECT_EQ(model->getNextFrame(), 38);
    model->Update(1.0f); // next frame reaches 39 = the end: wraps and takes range 2
    EXPECT_EQ(model->getActiveState(), 2);
    // The pending state replaces both frames at once, so frame 38 is never current here. Without a
    // pending state the frame before the end is shown, as 59 is below.
    EXPECT_EQ(model->getCurrentFrame(), 47);
    EXPECT_EQ(model->getNextFrame(), 48);

    // Staying in range 2 (47-60): the current frame wraps from 59 to 47.
    for (int i = 0; i < 12; ++i)
        model->Update(1.0f);
    EXPECT_EQ(model->getCurrentFrame(), 59);
    model->Update(1.0f);
    EXPECT_EQ(model->getCurrentFrame(), 47);

    // A range past the model's last frame does not step.
    model->SetState(15);
    // This takes the request at once instead of waiting for a wrap. The current frame becomes 191,
    // the start of range 15, even though the model has only 64 frames.
    model->CheckNextState();
    EXPECT_EQ(model->getCurrentFrame(), 191);
    model->Update(1.0f);
    EXPECT_EQ(model->getCurrentFrame(), 191);
    // States outside 0-15 are not taken.
    model->SetState(16);
    model->SetState(-1);
    EXPECT_EQ(model->getRequestedState(), 15);
}

TEST_F(Md2ModelTest, OrientationAccumulatesRotations)
{
    std::array<float, 16> identity{};
    identity[0] = identity[5] = identity[10] = identity[15] = 1.0f;
    EXPECT_EQ(model->getModelMatrix(), identity);

    model->SetRotate(0, 0, 1, PI);
    model->SetRotate(0, 0, 1, PI);
    // The angle is a running sum that is not reduced to one turn, while the matrix after two half
    // turns is back at the identity within rounding.
    EXPECT_FLOAT_EQ(model->getRotateAngle(), 2 * PI);
    const std::array<float, 16> m = model->getModelMatrix();
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], identity[i], 1e-5f) << i;

    // A quarter turn about z: the model matrix (column-major) maps x to y, as
    // the orientation does.
    model->SetRotate(0, 0, 1, PI / 2);
    const Vector3 turned = model->getOrientation() * Vector3(1, 0, 0);
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
    const std::array<float, 16> q = model->getModelMatrix();
    EXPECT_NEAR(q[1], 1.0f, 1e-5f); // column 0, row 1
    // This is column 1, row 0. A transposed matrix would swap the signs of elements 1 and 4, so
    // checking both pins down the layout.
    EXPECT_NEAR(q[4], -1.0f, 1e-5f);
    EXPECT_EQ(model->getRotateAxis(), Vector3(0, 0, 1));
}

// A plain function pointer is enough because the table's lambdas capture nothing. The bytes are
// made when the test calls it, not during static initialisation.
struct CorruptCase
{
    const char* name;
    std::string (*make)();
};

namespace {

std::string valid()
{
    return writeMd2(smallModel());
}

// Overwrites one header field of a good file and leaves the data unchanged, so header and contents
// disagree in that field alone.
std::string withField(HeaderField f, int32_t value)
{
    std::string bytes = valid();
    setField(bytes, f, value);
    return bytes;
}

std::string withTriangleIndex(int triangle, int slot, uint16_t value)
{
    std::string bytes = valid();
    // A triangle is six 16-bit indices, 12 bytes in all; slots 0-2 are vertices and 3-5 texture
    // coordinates. Triangle 1, slot 5 lies 12 + 10 = 22 bytes into the table. The low byte is
    // written first.
    const std::size_t at = std::size_t(field(bytes, OFS_TRIANGLES)) + std::size_t(12 * triangle + 2 * slot);
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
    return bytes;
}

std::string withFrameFloat(int index, float value)
{
    std::string bytes = valid();
    int32_t bits;
    // Copying the bits keeps a NaN or infinity exactly as it is. Counted from the start of the
    // first frame, floats 0-2 are the scale and 3-5 the translation, so index 4 is the y
    // translation.
    std::memcpy(&bits, &value, 4);
    putInt32(bytes, std::size_t(field(bytes, OFS_FRAMES)) + std::size_t(4 * index), bits);
    return bytes;
}

// Many cases sit right at a limit: the header is 68 bytes, so 67 is too short, and a frame of four
// vertices needs 40 + 4 x 4 = 56 bytes, so 55 is too few. The huge counts guard against overflow
// in size checks: 0x40000000 triangles of 12 bytes wrap to 0 in 32-bit arithmetic and would seem
// to fit. Indices equal to the count are the first ones out of range.
const CorruptCase CORRUPT_CASES[] = {
    {"empty file", [] { return std::string(); }},
    {"header cut short", [] { return valid().substr(0, 67); }},
    {"last frame cut short",
     [] {
         std::string b = valid();
         b.pop_back();
         return b;
     }},
    {"only the header", [] { return valid().substr(0, 68); }},
    {"bad magic", [] { return withField(IDENT, 0x32504449 + 1); }},
    {"bad version", [] { return withField(VERSION, 7); }},
    {"no vertices", [] { return withField(NUM_VERTICES, 0); }},
    {"negative vertices", [] { return withField(NUM_VERTICES, -4); }},
    {"more vertices than a frame holds", [] { return withField(NUM_VERTICES, 5); }},
    {"huge vertex count", [] { return withField(NUM_VERTICES, 0x7FFFFFFF); }},
    {"no texture coordinates", [] { return withField(NUM_TEXCOORDS, 0); }},
    {"negative texture coordinates", [] { return withField(NUM_TEXCOORDS, -1); }},
    {"huge texture coordinate count", [] { return withField(NUM_TEXCOORDS, 0x7FFFFFFF); }},
    {"no triangles", [] { return withField(NUM_TRIANGLES, 0); }},
    {"negative triangles", [] { return withField(NUM_TRIANGLES, INT32_MIN); }},
    {"huge triangle count", [] { return withField(NUM_TRIANGLES, 0x40000000); }},
    {"no frames", [] { return withField(NUM_FRAMES, 0); }},
    {"negative frames", [] { return withField(NUM_FRAMES, -2); }},
    {"one frame too many", [] { return withField(NUM_FRAMES, 3); }},
    {"huge frame count", [] { return withField(NUM_FRAMES, 0x7FFFFFFF); }},
    {"frame size below its vertices", [] { return withField(FRAME_SIZE, 40 + 4 * 4 - 1); }},
    {"negative frame size", [] { return withField(FRAME_SIZE, -56); }},
    {"huge frame size", [] { return withField(FRAME_SIZE, 0x7FFFFFFF); }},
    {"texture coordinates past the end", [] { return withField(OFS_TEXCOORDS, 100000); }},
    {"texture coordinates overrunning",
     [] {
         std::string b = valid();
         // Four texture coordinates of 4 bytes need 16 bytes, but only 8 remain from this offset.
         return withField(OFS_TEXCOORDS, int32_t(b.size()) - 8);
     }},
    {"texture coordinates inside the header", [] { return withField(OFS_TEXCOORDS, 4); }},
    {"negative texture coordinate offset", [] { return withField(OFS_TEXCOORDS, -68); }},
    {"triangles past the end", [] { return withField(OFS_TRIANGLES, INT32_MAX); }},
    {"triangles overrunning",
     [] {
         std::string b = valid();
         // Two triangles need 24 bytes and only 12 remain, so the first would fit and the second
         // would not.
         return withField(OFS_TRIANGLES, int32_t(b.size()) - 12);
     }},
    {"negative triangle offset", [] { return withField(OFS_TRIANGLES, INT32_MIN); }},
    {"frames past the end",
     [] {
         std::string b = valid();
         return withField(OFS_FRAMES, int32_t(b.size()) + 1);
     }},
    {"frames overrunning",
     [] {
         std::string b = valid();
         // The frames end exactly at the end of the file, so moving them by one byte is enough to
         // overrun it.
         return withField(OFS_FRAMES, field(b, OFS_FRAMES) + 1);
     }},
    {"negative frame offset", [] { return withField(OFS_FRAMES, -1); }},
    {"vertex index at the count", [] { return withTriangleIndex(0, 1, 4); }},
    {"vertex index far out", [] { return withTriangleIndex(1, 2, 0xFFFF); }},
    {"texture index at the count", [] { return withTriangleIndex(0, 3, 4); }},
    {"texture index far out", [] { return withTriangleIndex(1, 5, 0x8000); }},
    {"scale not a number", [] { return withFrameFloat(1, std::numeric_limits<float>::quiet_NaN()); }},
    {"translate infinite", [] { return withFrameFloat(4, std::numeric_limits<float>::infinity()); }},
};

} // namespace

TEST_F(Md2ModelTest, RejectsCorruptFilesWithNothingLoaded)
{
    ASSERT_TRUE(load(valid())); // the writer's file itself is good
    for (const CorruptCase& c : CORRUPT_CASES) {
        SCOPED_TRACE(c.name);
        // Each case gets a new model, because a failed load keeps what was loaded before and would
        // hide the empty state checked below.
        Md2Model* fresh = Md2Model::create();
        folder.write("md/bad.md2", c.make());
        std::string texture = "md/skin.png";
        EXPECT_FALSE(fresh->Load("md/bad.md2", texture.data()));
        EXPECT_FALSE(fresh->isLoaded());
        EXPECT_EQ(fresh->GetPolygonCount(), 0);
        // Render and Update must do nothing on a model whose load failed.
        fresh->Render();
        fresh->Update(1.0f);
        EXPECT_TRUE(fresh->getPositionBuffer().empty());
    }
}

TEST_F(Md2ModelTest, MissingFilesAreRejected)
{
    std::string texture = "md/skin.png";
    EXPECT_FALSE(model->Load("md/none.md2", texture.data()));
    // The model bytes are good here; a missing skin alone makes the whole load fail and leaves
    // nothing loaded.
    EXPECT_FALSE(load(valid(), "md/none.png"));
    EXPECT_FALSE(model->isLoaded());
    EXPECT_FALSE(model->Load(nullptr, texture.data()));
    // The file exists, written by the load helper above, so only the null texture name can cause
    // this rejection.
    EXPECT_FALSE(model->Load("md/model.md2", nullptr));
}

TEST_F(Md2ModelTest, AFailedLoadKeepsTheModelLoadedBefore)
{
    ASSERT_TRUE(load(valid()));
    // The header claims nine frames where the file holds two, so the load must be refused before
    // the old model is replaced.
    EXPECT_FALSE(load(withField(NUM_FRAMES, 9)));
    EXPECT_TRUE(model->isLoaded());
    EXPECT_EQ(model->GetPolygonCount(), 2);
}

TEST_F(Md2ModelTest, HeadlessDrawingDrawsNothingAndKeepsTheState)
{
    ASSERT_TRUE(load(valid()));
    model->Render();
    // This is a copy, unlike a reference, so it still holds the earlier values if drawing changes
    // the buffer.
    const std::vector<float> filled = model->getPositionBuffer();
    model->SetAnimationSpeed(1.0f);
    model->Update(0.5f);
    engine::HeadlessRenderBackend backend;
    backend.beginFrame(engine::Size(480, 800), engine::Rect(0, 0, 480, 800), engine::Color4F());
    // The visit has to stand between beginFrame and endFrame. The pending half step from Update
    // would change the positions if drawing refilled the buffer.
    model->visit(backend, engine::AffineTransform::IDENTITY());
    backend.endFrame();
    // The buffers are only filled by Render; the animation state is untouched.
    EXPECT_EQ(model->getPositionBuffer(), filled);
    EXPECT_FLOAT_EQ(model->getInterpolation(), 0.5f);
}
