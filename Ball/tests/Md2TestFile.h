// Writes small MD2 files for the tests.
#pragma once

#include "testing/PngHeader.h"
#include "testing/TempFolder.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace balltest {

// Index of each int32 of the 68-byte MD2 header.
enum HeaderField
{
    // The order is the layout: setField() and field() multiply an enumerator by 4 to get its byte
    // offset. IDENT is at 0, OFS_END at 64, and HEADER_FIELDS is 17, giving 17 * 4 = 68 bytes.
    IDENT,
    VERSION,
    SKIN_WIDTH,
    SKIN_HEIGHT,
    FRAME_SIZE,
    NUM_SKINS,
    NUM_VERTICES,
    NUM_TEXCOORDS,
    NUM_TRIANGLES,
    NUM_GLCMDS,
    NUM_FRAMES,
    OFS_SKINS,
    OFS_TEXCOORDS,
    OFS_TRIANGLES,
    OFS_FRAMES,
    OFS_GLCMDS,
    OFS_END,
    HEADER_FIELDS
};

struct Md2Frame
{
    std::array<float, 3> scale{1, 1, 1};
    std::array<float, 3> translate{0, 0, 0};
    // Must be as long in each frame as in the first: writeMd2() sizes every frame from frame 0, so
    // a longer list would run into the next frame.
    std::vector<std::array<uint8_t, 3>> vertices;
};

struct Md2Description
{
    std::vector<std::array<int16_t, 2>> texCoords;
    std::vector<std::array<uint16_t, 6>> triangles; // three vertex, three texture indices
    std::vector<Md2Frame> frames;
    int skinWidth = 64;
    int skinHeight = 64;
};

inline void putInt32(std::string& bytes, std::size_t at, int32_t v)
{
    // Copied to an unsigned value so that the shifts write the low byte first on any host. The
    // four bytes must already exist in the string.
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((u >> (8 * i)) & 0xFF);
}

inline int32_t getInt32(const std::string& bytes, std::size_t at)
{
    uint32_t u = 0;
    // The uint8_t cast keeps a byte such as 0xFF from being sign-extended and filling the higher
    // bits.
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(uint8_t(bytes[at + std::size_t(i)])) << (8 * i);
    int32_t v;
    std::memcpy(&v, &u, 4);
    return v;
}

inline void setField(std::string& bytes, HeaderField field, int32_t v)
{
    putInt32(bytes, std::size_t(field) * 4, v);
}

inline int32_t field(const std::string& bytes, HeaderField f)
{
    return getInt32(bytes, std::size_t(f) * 4);
}

// The published layout: header, texture coordinates, triangles, frames; no skins, no GL commands.
inline std::string writeMd2(const Md2Description& d)
{
    const int32_t vertexCount = d.frames.empty() ? 0 : int32_t(d.frames[0].vertices.size());
    // A frame is 12 bytes of scale, 12 of translation, 16 of name and 4 for each vertex: 52 bytes
    // for three vertices.
    const int32_t frameSize = 40 + 4 * vertexCount;
    const int32_t ofsTexCoords = 68;
    const int32_t ofsTriangles = ofsTexCoords + 4 * int32_t(d.texCoords.size());
    const int32_t ofsFrames = ofsTriangles + 12 * int32_t(d.triangles.size());
    // With three texture coordinates, one triangle and one frame of three vertices, the offsets
    // are 68, 80 and 92 and the file ends at 144.
    const int32_t ofsEnd = ofsFrames + frameSize * int32_t(d.frames.size());

    // Zero-filled, so the skin and GL command counts, which are not set below, read as 0.
    std::string bytes(std::size_t(ofsEnd), '\0');
    // The low byte is stored first, so the file starts with the letters IDP2.
    setField(bytes, IDENT, 'I' | ('D' << 8) | ('P' << 16) | ('2' << 24));
    setField(bytes, VERSION, 8);
    setField(bytes, SKIN_WIDTH, d.skinWidth);
    setField(bytes, SKIN_HEIGHT, d.skinHeight);
    setField(bytes, FRAME_SIZE, frameSize);
    setField(bytes, NUM_VERTICES, vertexCount);
    setField(bytes, NUM_TEXCOORDS, int32_t(d.texCoords.size()));
    setField(bytes, NUM_TRIANGLES, int32_t(d.triangles.size()));
    setField(bytes, NUM_FRAMES, int32_t(d.frames.size()));
    setField(bytes, OFS_SKINS, ofsTexCoords);
    setField(bytes, OFS_TEXCOORDS, ofsTexCoords);
    setField(bytes, OFS_TRIANGLES, ofsTriangles);
    setField(bytes, OFS_FRAMES, ofsFrames);
    setField(bytes, OFS_GLCMDS, ofsEnd);
    setField(bytes, OFS_END, ofsEnd);

    // One cursor runs through all the sections, so the loops must keep the order in which the
    // offsets were computed.
    std::size_t at = std::size_t(ofsTexCoords);
    auto put16 = [&](uint16_t v) {
        bytes[at++] = char(v & 0xFF);
        bytes[at++] = char(v >> 8);
    };
    for (const auto& st : d.texCoords) {
        put16(uint16_t(st[0]));
        put16(uint16_t(st[1]));
    }
    for (const auto& tri : d.triangles) {
        for (uint16_t i : tri)
            put16(i);
    }
    for (const Md2Frame& f : d.frames) {
        for (float v : f.scale) {
            int32_t bits;
            std::memcpy(&bits, &v, 4);
            putInt32(bytes, at, bits);
            at += 4;
        }
        for (float v : f.translate) {
            int32_t bits;
            std::memcpy(&bits, &v, 4);
            putInt32(bytes, at, bits);
            at += 4;
        }
        // Five characters are copied and the cursor moves 16; the other 11 bytes of the name stay
        // zero.
        std::memcpy(&bytes[at], "frame", 5);
        at += 16;
        for (const auto& v : f.vertices) {
            bytes[at++] = char(v[0]);
            bytes[at++] = char(v[1]);
            bytes[at++] = char(v[2]);
            bytes[at++] = 0; // normal index
        }
    }
    return bytes;
}

// The start of a PNG of the given size, with a little data after its header.
inline std::string pngHeader(uint32_t width, uint32_t height)
{
    return ::testPngHeader(width, height, "IDATxxxx");
}

} // namespace balltest
