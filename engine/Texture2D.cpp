/*
 * Creates textures either from the size in a PNG header or from a given size with optional pixels.
 * No picture data is decoded here: a file texture keeps its path and dimensions only. Both ways
 * check their input before allocating, so a refused request creates nothing.
 */
#include "engine/Texture2D.h"

#include <cstdio>
#include <fstream>

namespace engine {

namespace {

uint32_t readBigEndian32(const uint8_t* p)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to signed int,
    // would not fit after << 24. Bytes 00 00 01 00 give 256.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace

bool Texture2D::readPngSize(const uint8_t* bytes, std::size_t size, int& width, int& height)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, IHDR length and type, width, height.
    if (!bytes || size < 24)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (bytes[i] != signature[i])
            return false;
    }
    if (readBigEndian32(bytes + 8) != 13 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' ||
        bytes[15] != 'R')
        return false;
    uint32_t w = readBigEndian32(bytes + 16);
    uint32_t h = readBigEndian32(bytes + 20);
    // PNG limits both to 2^31 - 1; zero is invalid.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    // The outputs are written only once every check has passed; on failure the caller's values
    // stay as they were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

Texture2D* Texture2D::createWithPngFile(const std::string& fullPath)
{
    std::ifstream in(fullPath, std::ios::binary);
    if (!in)
        return nullptr;
    uint8_t header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    int width = 0;
    int height = 0;
    // A file shorter than 24 bytes gives a smaller gcount() and is refused by the size check.
    if (!readPngSize(header, static_cast<std::size_t>(in.gcount()), width, height))
        return nullptr;
    Texture2D* texture = new Texture2D();
    texture->m_pixelsWide = width;
    texture->m_pixelsHigh = height;
    texture->m_path = fullPath;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithSize(int pixelsWide, int pixelsHigh, std::vector<uint8_t> rgba)
{
    if (pixelsWide <= 0 || pixelsHigh <= 0)
        return nullptr;
    // Multiplied as size_t, since the product could overflow int. A 2 x 2 texture needs 16 bytes.
    if (!rgba.empty() && rgba.size() != std::size_t(pixelsWide) * std::size_t(pixelsHigh) * 4)
        return nullptr;
    Texture2D* texture = new Texture2D();
    texture->m_pixelsWide = pixelsWide;
    texture->m_pixelsHigh = pixelsHigh;
    texture->m_pixels = std::move(rgba);
    texture->autorelease();
    return texture;
}

} // namespace engine
