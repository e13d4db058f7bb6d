// Pictures of the frame: reading the GL framebuffer and saving PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot
{
public:
    // RGBA8 pixels of the current GL framebuffer, `width` x `height` from its
    // lower-left corner, returned top row first. Empty when the size is not
    // positive. Needs a current GL context.
    static std::vector<uint8_t> readFramebuffer(int width, int height);
    // The same into `out`, reusing its storage.
    static void readFramebuffer(int width, int height, std::vector<uint8_t>& out);
    // Writes RGBA8 pixels (top row first) as a PNG; the file appears whole or
    // not at all (written beside it, then renamed). False when it cannot be written.
    static bool savePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
    // Both of the above.
    static bool saveFramebuffer(const std::string& path, int width, int height);
};

} // namespace engine
