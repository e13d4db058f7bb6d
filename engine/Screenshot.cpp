#include "engine/Screenshot.h"

#include "engine/FileUtils.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>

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

namespace {

// An SDL stream that appends to a byte vector: the PNG is made in memory and
// then written like every other file of the game.
size_t SDLCALL appendBytes(SDL_RWops* stream, const void* data, size_t size, size_t count)
{
    auto* out = static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size * count);
    return count;
}

Sint64 SDLCALL bytesSize(SDL_RWops* stream)
{
    return Sint64(static_cast<std::vector<uint8_t>*>(stream->hidden.unknown.data1)->size());
}

// Only "where am I" is answered: the encoder never moves back.
Sint64 SDLCALL tellOnly(SDL_RWops* stream, Sint64 offset, int whence)
{
    return offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END) ? bytesSize(stream) : -1;
}

int SDLCALL freeStream(SDL_RWops* stream)
{
    SDL_FreeRW(stream);
    return 0;
}

bool encodePng(SDL_Surface* surface, std::vector<uint8_t>& out)
{
    SDL_RWops* stream = SDL_AllocRW();
    if (!stream)
        return false;
    stream->size = bytesSize;
    stream->seek = tellOnly;
    stream->read = nullptr;
    stream->write = appendBytes;
    stream->close = freeStream;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &out;
    return IMG_SavePNG_RW(surface, stream, 1) == 0;
}

} // namespace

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
    std::vector<uint8_t> png;
    bool ok = encodePng(surface, png);
    SDL_FreeSurface(surface);
    // A private temporary file beside it, then renamed: never a guessable name
    // that a planted link could redirect.
    ok = ok && FileUtils::writeFileAtomic(path, png.data(), png.size());
    if (!ok)
        std::fprintf(stderr, "Screenshot: cannot write %s\n", path.c_str());
    return ok;
}

bool Screenshot::saveFramebuffer(const std::string& path, int width, int height)
{
    return savePng(path, readFramebuffer(width, height), width, height);
}

} // namespace engine
