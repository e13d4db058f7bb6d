#include "engine/Screenshot.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace engine {

std::vector<uint8_t> Screenshot::readFramebuffer(int width, int height)
{
    std::vector<uint8_t> out;
    readFramebuffer(width, height, out);
    return out;
}

void Screenshot::readFramebuffer(int width, int height, std::vector<uint8_t>& out)
{
    if (width <= 0 || height <= 0) {
        out.clear();
        return;
    }
    std::size_t row = std::size_t(width) * 4;
    out.resize(row * std::size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // GL rows run bottom up; flip in place.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* top = &out[std::size_t(y) * row];
        uint8_t* bottom = &out[std::size_t(height - 1 - y) * row];
        std::swap_ranges(top, top + row, bottom);
    }
}

bool Screenshot::savePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
{
    if (path.empty() || width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        std::fprintf(stderr, "Screenshot: %s\n", SDL_GetError());
        return false;
    }
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    bool ok = IMG_SavePNG(surface, temp.c_str()) == 0;
    SDL_FreeSurface(surface);
    std::error_code ec;
    if (ok) {
        std::filesystem::rename(temp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        std::fprintf(stderr, "Screenshot: cannot write %s\n", path.c_str());
    }
    return ok;
}

bool Screenshot::saveFramebuffer(const std::string& path, int width, int height)
{
    return savePng(path, readFramebuffer(width, height), width, height);
}

} // namespace engine
