/*
 * Checks how textures get their size from a PNG header, and how the cache finds, shares and drops
 * them. Files hold only a header and a few bytes, written to a temporary folder that the fixture
 * makes the resource root, with two search paths below it. Reference counts carry most of the
 * cache tests: a new texture is held by both the cache and the autorelease pool, so draining the
 * pool stands for the end of a frame and decides what counts as unused.
 */
#include "testing/PngHeader.h"

#include "engine/FileUtils.h"
#include "engine/AutoreleasePool.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A PNG header with a little trailing data.
std::string pngHeader(uint32_t width, uint32_t height)
{
    return ::testPngHeader(width, height, "IDATxxxx");
}

class TextureCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileUtils::getInstance()->setResourceRoot(folder.path());
        // Paths are searched in the order added, so a file in gfx/small hides one of the same name
        // in gfx/default.
        FileUtils::getInstance()->addSearchPath("gfx/small");
        FileUtils::getInstance()->addSearchPath("gfx/default");
        cache = TextureCache::getInstance();
    }
    void TearDown() override
    {
        // The cache gives up its references before the drain releases the pool's, and both
        // singletons with state from this test are gone before the next SetUp.
        TextureCache::destroyInstance();
        AutoreleasePool::getInstance()->drain();
        FileUtils::destroyInstance();
    }

    TempFolder folder;
    TextureCache* cache = nullptr;
};

TEST(Texture2DTest, ReadsTheSizeFromThePngHeader)
{
    struct Case
    {
        std::string bytes;
        bool ok;
        int width;
        int height;
    };
    std::string wrongType = pngHeader(4, 4);
    // After the 8 byte signature come the chunk length in bytes 8 to 11 and the type in 12 to 15,
    // so this spoils the first letter of IHDR.
    wrongType[12] = 'X';
    std::string wrongLength = pngHeader(4, 4);
    // Byte 11 is the low byte of the big-endian length, which is 13 for IHDR.
    wrongLength[11] = 12;
    // The length is given because the bytes contain zeros, where a plain string constructor would
    // stop. At 24 bytes it reaches as far as a PNG's size fields, so it is refused for its
    // content.
    std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\x00\x00\x00\x00", 24);
    // PNG limits each side to 2^31 - 1, which is also the largest int: 0x7FFFFFFF passes and
    // 0x80000000 does not. Width and height occupy bytes 16 to 23, so cutting to 23 bytes loses
    // the last byte of the height.
    const Case cases[] = {
        {pngHeader(480, 800), true, 480, 800},
        {pngHeader(1, 1), true, 1, 1},
        {pngHeader(0x7FFFFFFF, 3), true, 0x7FFFFFFF, 3},
        {pngHeader(0, 10), false, 0, 0},
        {pngHeader(10, 0), false, 0, 0},
        {pngHeader(0x80000000u, 1), false, 0, 0},
        {pngHeader(64, 64).substr(0, 23), false, 0, 0},
        {wrongType, false, 0, 0},
        {wrongLength, false, 0, 0},
        {jpeg, false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        int w = 0;
        int h = 0;
        EXPECT_EQ(Texture2D::readPngSize(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), w, h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
    }
}

TEST(Texture2DTest, SizeTexturesCheckTheirPixelBuffer)
{
    Texture2D* plain = Texture2D::createWithSize(480, 800);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getContentSize(), Size(480, 800));
    EXPECT_EQ(plain->getPath(), "");
    // A pixel takes 4 bytes, so 2 x 1 needs exactly 8; the buffer of 7 below is refused.
    Texture2D* pixels = Texture2D::createWithSize(2, 1, std::vector<uint8_t>(8, 255));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->getPixels().size(), 8u);
    EXPECT_EQ(Texture2D::createWithSize(2, 1, std::vector<uint8_t>(7, 255)), nullptr);
    EXPECT_EQ(Texture2D::createWithSize(0, 5), nullptr);
    EXPECT_EQ(Texture2D::createWithSize(5, -1), nullptr);
    // This test has no fixture to drain the pool for it.
    AutoreleasePool::getInstance()->drain();
}

TEST_F(TextureCacheTest, LoadsThroughTheSearchPathsAndCachesByFullPath)
{
    std::string small = folder.write("gfx/small/ball/b1.png", pngHeader(36, 37));
    // The 1 x 1 size tells the two files apart: seeing 36 x 37 below proves which folder won.
    folder.write("gfx/default/ball/b1.png", pngHeader(1, 1));
    folder.write("gfx/default/logo/logo_m.png", pngHeader(300, 120));

    Texture2D* ball = cache->addImage("ball/b1.png");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->getPixelsWide(), 36);
    EXPECT_EQ(ball->getPixelsHigh(), 37);
    EXPECT_EQ(ball->getContentSize(), Size(36, 37));
    EXPECT_EQ(ball->getPath(), small);
    // Same file by its relative or its full name: one texture.
    EXPECT_EQ(cache->addImage("ball/b1.png"), ball);
    EXPECT_EQ(cache->addImage(small), ball);
    EXPECT_EQ(cache->textureForKey("ball/b1.png"), ball);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    // After the frame only the cache holds it.
    AutoreleasePool::getInstance()->drain();
    EXPECT_EQ(ball->getReferenceCount(), 1u);

    Texture2D* logo = cache->addImage("logo/logo_m.png");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getContentSize(), Size(300, 120));
    EXPECT_EQ(cache->getTextureCount(), 2u);
}

TEST_F(TextureCacheTest, MissingAndNonPngFilesGiveNull)
{
    folder.write("gfx/default/fake.png", "GIF89a this is not a png at all");
    folder.write("gfx/default/empty.png", "");
    // The last two are an empty name and a directory, which exist as paths at best but not as
    // files.
    const char* const names[] = {"nothing.png", "fake.png", "empty.png", "", "gfx"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cache->addImage(name), nullptr);
        // Asking again still fails quietly.
        EXPECT_EQ(cache->addImage(name), nullptr);
    }
    // A failed load must not leave an entry behind.
    EXPECT_EQ(cache->getTextureCount(), 0u);

    // Once the file is there it loads.
    folder.write("gfx/default/nothing.png", pngHeader(8, 9));
    // This name failed twice above, so the cache must look at the disk again and not remember the
    // failure.
    Texture2D* texture = cache->addImage("nothing.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsHigh(), 9);
}

TEST_F(TextureCacheTest, RemovingTexturesRespectsOtherOwners)
{
    folder.write("gfx/default/a.png", pngHeader(1, 2));
    folder.write("gfx/default/b.png", pngHeader(3, 4));
    folder.write("gfx/default/c.png", pngHeader(5, 6));
    Texture2D* a = cache->addImage("a.png");
    Texture2D* b = cache->addImage("b.png");
    ASSERT_NE(cache->addImage("c.png"), nullptr);
    a->retain(); // a sprite still uses it
    // Until the frame ends every new texture is still held by the pool.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 3u);
    AutoreleasePool::getInstance()->drain();

    cache->removeUnusedTextures();
    // b and c were down to the cache's single reference and went; a has the test's as well.
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->textureForKey("a.png"), a);
    // The pointer b is dangling from here until it is assigned again, so only the key may be used.
    EXPECT_EQ(cache->textureForKey("b.png"), nullptr);
    EXPECT_EQ(a->getReferenceCount(), 2u);

    // Removed from the cache, the user's reference keeps it alive; a new
    // request loads a new texture.
    cache->removeTexture(a);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    EXPECT_EQ(a->getPixelsHigh(), 2);
    Texture2D* again = cache->addImage("a.png");
    ASSERT_NE(again, nullptr);
    // Destroys the old texture; the cache entry belongs to the new one and is not affected.
    a->release();

    cache->removeTextureForKey("a.png");
    EXPECT_EQ(cache->getTextureCount(), 0u);
    b = cache->addImage("b.png");
    ASSERT_NE(b, nullptr);
    // Unlike removeUnusedTextures, this drops b although the pool still holds it.
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, BackendDataIsOwnedByTheTexture)
{
    // Reports its own destruction through the pointer, so the flag must outlive the texture that
    // owns the marker.
    struct Marker : Texture2D::BackendData
    {
        explicit Marker(bool* gone) : deleted(gone) {}
        ~Marker() override { *deleted = true; }
        bool* deleted;
    };
    folder.write("gfx/default/a.png", pngHeader(2, 2));
    Texture2D* texture = cache->addImage("a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getBackendData(), nullptr);
    // Leaves the cache as sole owner; with the pool's reference still there, removeAllTextures
    // would not destroy the texture and the flag would stay false.
    AutoreleasePool::getInstance()->drain();
    bool deleted = false;
    texture->setBackendData(std::make_unique<Marker>(&deleted));
    EXPECT_NE(texture->getBackendData(), nullptr);
    cache->removeAllTextures();
    EXPECT_TRUE(deleted);
}

} // namespace
} // namespace engine
