// The reader on MD2 files made by other tools (Debian's gambas3-examples),
// and on truncated and corrupted copies of them.
#include "Ball/Md2Model.h"

#include "Md2TestFile.h"

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/TextureCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace balltest;

namespace {

const char* const MODEL_FOLDER = "/usr/share/doc/gambas3-examples/examples/OpenGL/Md2Model/";
const char* const MODEL_FILES[] = {"Weapon.md2", "knight.md2", "rhino.md2", "ogro.md2"};

std::string readFile(const std::string& path)
{
    // Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty string,
    // which the size check in SetUp() catches.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

float fileFloat(const std::string& bytes, std::size_t at)
{
    const int32_t bits = getInt32(bytes, at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

int16_t fileInt16(const std::string& bytes, std::size_t at)
{
    // Joined as unsigned bytes, low byte first, and only then made signed: 0xFF 0xFF gives -1.
    return int16_t(uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8)));
}

// Runs each test on one model file, named by the parameter. The tests leave `original` as it was
// read, change copies of it and pass those to load(), so expected values can still be taken from
// the untouched header.
class RealMd2Test : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        const std::string path = std::string(MODEL_FOLDER) + GetParam();
        // The skip returns from SetUp() and the test body does not run, so a machine without the
        // package reports skipped tests, not failures.
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << path << " is missing: install gambas3-examples (scripts/packages.txt)";
        original = readFile(path);
        // field() does no bounds check, so the whole header must be present before the reads
        // below.
        ASSERT_GE(original.size(), 68u);
        // load() passes bare file names, so the resource root has to be the folder that the files
        // are written to.
        engine::FileUtils::getInstance()->setResourceRoot(folder.path());
        // A skin of the header's size, so the coordinates come out divided by it.
        folder.write("skin.png",
                     pngHeader(uint32_t(field(original, SKIN_WIDTH)), uint32_t(field(original, SKIN_HEIGHT))));
    }
    void TearDown() override
    {
        // The pool is drained first, so that objects released by it still find the texture cache
        // and file utilities in place. Destroying those afterwards keeps one test's resource root
        // and textures from reaching the next.
        engine::AutoreleasePool::getInstance()->drain();
        engine::TextureCache::destroyInstance();
        engine::FileUtils::destroyInstance();
    }

    // Loads `bytes` into a fresh model; null when Load refuses it.
    Md2Model* load(const std::string& bytes)
    {
        // Each call overwrites the same file. The tests never release the returned model; draining
        // the pool takes care of it.
        folder.write("model.md2", bytes);
        Md2Model* model = Md2Model::create();
        // A non-const string, because its data() gives a writable char pointer, which a literal
        // does not.
        std::string texture = "skin.png";
        return model->Load("model.md2", texture.data()) ? model : nullptr;
    }

    // End of the last section the reader uses.
    std::size_t usedEnd() const
    {
        // Computed in 64 bits so that a count times a size cannot overflow. The largest end is
        // taken because the sections may come in any order; skins and GL commands are left out.
        const int64_t ends[] = {
            int64_t(field(original, OFS_TEXCOORDS)) + 4 * int64_t(field(original, NUM_TEXCOORDS)),
            int64_t(field(original, OFS_TRIANGLES)) + 12 * int64_t(field(original, NUM_TRIANGLES)),
            int64_t(field(original, OFS_FRAMES)) + int64_t(field(original, FRAME_SIZE)) * field(original, NUM_FRAMES),
        };
        int64_t end = 0;
        for (int64_t e : ends)
            end = std::max(end, e);
        return std::size_t(end);
    }

    TempFolder folder;
    std::string original;
};

} // namespace

TEST_P(RealMd2Test, LoadsTheFileAsItsHeaderDescribesIt)
{
    Md2Model* model = load(original);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getFrameCount(), field(original, NUM_FRAMES));
    EXPECT_EQ(model->getVertexCount(), field(original, NUM_VERTICES));
    EXPECT_EQ(model->getTexCoordCount(), field(original, NUM_TEXCOORDS));
    EXPECT_EQ(model->GetPolygonCount(), field(original, NUM_TRIANGLES));

    const float skinWidth = float(field(original, SKIN_WIDTH));
    const float skinHeight = float(field(original, SKIN_HEIGHT));
    const std::size_t st = std::size_t(field(original, OFS_TEXCOORDS));
    for (int i = 0; i < model->getTexCoordCount(); ++i) {
        const Vector2 c = model->getTexCoord(i);
        ASSERT_FLOAT_EQ(c.x, float(fileInt16(original, st + 4 * std::size_t(i))) / skinWidth) << i;
        ASSERT_FLOAT_EQ(c.y, float(fileInt16(original, st + 4 * std::size_t(i) + 2)) / skinHeight) << i;
    }

    const std::size_t tris = std::size_t(field(original, OFS_TRIANGLES));
    const auto& triangles = model->getTriangles();
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            // A triangle takes 12 bytes: vertex indices at 0, 2 and 4, texture indices at 6, 8 and
            // 10. For triangle 2, texCoord[1] is thus at tris + 32. The cast back to unsigned
            // keeps indices above 32767 positive.
            ASSERT_EQ(triangles[i].vertex[k], uint16_t(fileInt16(original, tris + 12 * i + 2 * std::size_t(k))));
            ASSERT_EQ(triangles[i].texCoord[k], uint16_t(fileInt16(original, tris + 12 * i + 6 + 2 * std::size_t(k))));
        }
    }

    // Frames: the 16-byte name is skipped, the bytes decoded with the frame's scale and translation.
    const std::size_t frames = std::size_t(field(original, OFS_FRAMES));
    const std::size_t frameSize = std::size_t(field(original, FRAME_SIZE));
    // The first, middle and last frames with the first and last vertices: a wrong frame or vertex
    // stride shows up at the far end. In a model with one frame, all three are frame 0.
    for (int f : {0, model->getFrameCount() / 2, model->getFrameCount() - 1}) {
        const std::size_t at = frames + frameSize * std::size_t(f);
        for (int v : {0, model->getVertexCount() - 1}) {
            const Vector3 p = model->getVertex(f, v);
            const float decoded[3] = {p.x, p.y, p.z};
            for (std::size_t k = 0; k < 3; ++k) {
                const float byte = float(uint8_t(original[at + 40 + 4 * std::size_t(v) + k]));
                // The factor applies after the translation: byte 10 with scale 0.5 and translation
                // 1 gives (5 + 1) * 29.25 = 175.5.
                const float expected =
                    (byte * fileFloat(original, at + 4 * k) + fileFloat(original, at + 12 + 4 * k)) * 29.25f;
                EXPECT_FLOAT_EQ(decoded[k], expected) << "frame " << f << " vertex " << v;
            }
        }
    }

    // Every range of the table runs on a model with that many frames.
    model->SetAnimationSpeed(1.0f);
    for (int state = 0; state < Md2Model::ANIMATION_COUNT; ++state) {
        model->SetState(state);
        for (int i = 0; i < 60; ++i) {
            model->Update(1.0f);
            model->Render();
        }
        // endFrame is an index, so with 40 frames a range ending at 39 fits and one ending at 40
        // does not. For a range that does not fit, the state is left unchecked and the loop above
        // only has to run through.
        if (model->getAnimation(state).endFrame < model->getFrameCount()) {
            EXPECT_EQ(model->getActiveState(), state);
        }
    }
}

TEST_P(RealMd2Test, FieldsTheReaderIgnoresDoNotMatter)
{
    std::string bytes = original;
    // The skin image keeps the size from the original header, since SetUp() wrote it before this
    // change. The negative offsets would point before the file if the reader followed them.
    for (HeaderField f : {SKIN_WIDTH, SKIN_HEIGHT, NUM_SKINS, NUM_GLCMDS, OFS_SKINS, OFS_GLCMDS, OFS_END})
        setField(bytes, f, -123456);
    Md2Model* model = load(bytes);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetPolygonCount(), field(original, NUM_TRIANGLES));
}

TEST_P(RealMd2Test, TruncatedCopiesAreRejectedUntilTheUsedSectionsAreWhole)
{
    const std::size_t end = usedEnd();
    ASSERT_LE(end, original.size());
    // The cuts lie around the header's end at 68 and around the end of the used data: end - 1 is
    // the longest copy that must be refused, end the shortest that must load.
    std::vector<std::size_t> cuts = {0, 1, 4, 40, 67, 68, 69, end - 1, end};
    // The step cannot be 0: the loop is entered only when end is above 100, which makes end / 37
    // at least 2.
    for (std::size_t cut = 100; cut < end; cut += end / 37)
        cuts.push_back(cut);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(load(original.substr(0, cut)) != nullptr, cut >= end);
    }
}

TEST_P(RealMd2Test, HeaderFieldsOutOfRangeAreRejected)
{
    const int32_t size = int32_t(original.size());
    const int32_t vertices = field(original, NUM_VERTICES);
    struct Case
    {
        HeaderField field;
        int32_t value;
    };
    // Each case changes one field of an otherwise good file, and many values sit just past a
    // limit. A frame size one byte short cannot hold its vertices; size / 12 + 1 triangles need
    // more than the whole file (for 1000 bytes, 84 * 12 = 1008); an offset of size - 11 leaves
    // less than one triangle. Frames starting one frame size before the end leave room for a
    // single frame, so that case needs a model with more than one.
    const Case cases[] = {
        {IDENT, 0},
        {VERSION, 9},
        {FRAME_SIZE, 0},
        {FRAME_SIZE, -1},
        {FRAME_SIZE, 40 + 4 * vertices - 1},
        {FRAME_SIZE, INT32_MAX},
        {NUM_VERTICES, 0},
        {NUM_VERTICES, -1},
        {NUM_VERTICES, vertices + 1},
        {NUM_VERTICES, INT32_MAX},
        {NUM_TEXCOORDS, 0},
        {NUM_TEXCOORDS, -1},
        {NUM_TEXCOORDS, size},
        {NUM_TEXCOORDS, INT32_MIN},
        {NUM_TRIANGLES, 0},
        {NUM_TRIANGLES, -1},
        {NUM_TRIANGLES, size / 12 + 1},
        {NUM_TRIANGLES, INT32_MAX},
        {NUM_FRAMES, 0},
        {NUM_FRAMES, -1},
        {NUM_FRAMES, field(original, NUM_FRAMES) + 1000},
        {NUM_FRAMES, INT32_MAX},
        {OFS_TEXCOORDS, -1},
        {OFS_TEXCOORDS, size + 1},
        {OFS_TEXCOORDS, size - 2},
        {OFS_TEXCOORDS, INT32_MIN},
        {OFS_TRIANGLES, -1},
        {OFS_TRIANGLES, size},
        {OFS_TRIANGLES, size - 11},
        {OFS_TRIANGLES, INT32_MAX},
        {OFS_FRAMES, 0},
        {OFS_FRAMES, size + 1},
        {OFS_FRAMES, size - field(original, FRAME_SIZE)},
        {OFS_FRAMES, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "field " << int(c.field) << " = " << c.value);
        std::string bytes = original;
        setField(bytes, c.field, c.value);
        EXPECT_EQ(load(bytes), nullptr);
    }
}

TEST_P(RealMd2Test, AnyHeaderByteChangedIsEitherReadSafelyOrRejected)
{
    // Under the sanitizers: no read outside the file whatever a header byte says.
    for (std::size_t at = 0; at < 68; ++at) {
        // In the top byte of a field, either value sets the sign bit and makes the number
        // negative; in the lower bytes it shifts a count or offset by a smaller amount.
        for (uint8_t value : {uint8_t(0x80), uint8_t(0xFF)}) {
            std::string bytes = original;
            bytes[at] = char(value);
            // Either outcome passes. A model that loads is also rendered, so that its indices and
            // frames are really used.
            if (Md2Model* model = load(bytes))
                model->Render();
        }
        // Drained for each byte, so the models of up to 136 loads do not pile up until TearDown().
        engine::AutoreleasePool::getInstance()->drain();
    }
}

TEST_P(RealMd2Test, TriangleIndicesOutOfRangeAreRejected)
{
    const std::size_t tris = std::size_t(field(original, OFS_TRIANGLES));
    const std::size_t last = std::size_t(field(original, NUM_TRIANGLES)) - 1;
    // Slots 0 and 2 are the first and last vertex index, 3 and 5 the first and last texture index.
    // The count itself is written as the index, being the smallest value out of range.
    const struct
    {
        std::size_t slot;
        int32_t count;
    } cases[] = {{0, field(original, NUM_VERTICES)},
                 {2, field(original, NUM_VERTICES)},
                 {3, field(original, NUM_TEXCOORDS)},
                 {5, field(original, NUM_TEXCOORDS)}};
    for (const auto& c : cases) {
        // The last triangle shows that the check covers the whole list, not just its start.
        for (std::size_t triangle : {std::size_t(0), last}) {
            std::string bytes = original;
            const std::size_t at = tris + 12 * triangle + 2 * c.slot;
            // Low byte first: a count of 300 is stored as 0x2C, 0x01.
            bytes[at] = char(c.count & 0xFF);
            bytes[at + 1] = char((c.count >> 8) & 0xFF);
            EXPECT_EQ(load(bytes), nullptr) << "slot " << c.slot << " triangle " << triangle;
        }
    }
}

// Every TEST_P above runs once for each file name.
INSTANTIATE_TEST_SUITE_P(Gambas, RealMd2Test, ::testing::ValuesIn(MODEL_FILES));
