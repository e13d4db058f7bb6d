// Decodes a PNG file into RGBA8 rows, top row first, through libpng's
// simplified reader: a damaged file gives a reason, and libpng itself prints
// nothing, so the caller's one message is all a bad picture logs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PngPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width × height × 4 bytes
};

// False with `error` set (libpng's reason) when the file cannot be decoded.
bool readPngFile(const std::string& path, PngPixels& out, std::string& error);

} // namespace engine
