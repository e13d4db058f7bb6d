// The start of a PNG of the given size for tests: the signature and the IHDR
// chunk (its CRC not checked), all that the headless texture cache reads,
// then `trailer` as it stands.
#pragma once

#include <cstdint>
#include <string>

inline std::string testPngHeader(uint32_t width, uint32_t height, const std::string& trailer = std::string())
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&bytes](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(13);
    bytes += "IHDR";
    be32(width);
    be32(height);
    bytes += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);
    return bytes + trailer;
}
