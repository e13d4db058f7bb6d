// A texture: a picture's size in pixels. Headless, nothing else is kept; the
// windowed backend attaches its own data (the GL texture) through
// setBackendData, usually the first time it draws the texture, loading the
// pixels from getPath() or from the pixel buffer given at creation.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D : public Ref
{
public:
    // What a drawing backend keeps for one texture; deleted with the texture.
    class BackendData
    {
    public:
        virtual ~BackendData() = default;
    };

    // The size from the PNG header of the file at `fullPath` (no lookup), or
    // null when it cannot be read or is not a PNG. Autoreleased.
    static Texture2D* createWithPngFile(const std::string& fullPath);
    // A texture of the given size (pixels) with optional RGBA8 pixels
    // (row-major, top row first; empty or width*height*4 bytes). Autoreleased;
    // null when a size is not positive or the buffer has the wrong length.
    static Texture2D* createWithSize(int pixelsWide, int pixelsHigh, std::vector<uint8_t> rgba = {});

    // Reads the width and height of a PNG from its first bytes; false when
    // `bytes` does not start with a PNG signature and a valid IHDR chunk.
    static bool readPngSize(const uint8_t* bytes, std::size_t size, int& width, int& height);

    int getPixelsWide() const { return m_pixelsWide; }
    int getPixelsHigh() const { return m_pixelsHigh; }
    // Size in design units (pixels; the content scale factor is 1).
    Size getContentSize() const { return Size(float(m_pixelsWide), float(m_pixelsHigh)); }
    // Full path of the source file; "" for a texture made from a size.
    const std::string& getPath() const { return m_path; }
    // RGBA8 pixels given at creation; empty for file textures.
    const std::vector<uint8_t>& getPixels() const { return m_pixels; }

    // Backend data, owned by the texture; null until a backend sets it.
    BackendData* getBackendData() const { return m_backendData.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) { m_backendData = std::move(data); }

private:
    Texture2D() = default;
    ~Texture2D() override = default;

    int m_pixelsWide = 0;
    int m_pixelsHigh = 0;
    std::string m_path;
    std::vector<uint8_t> m_pixels;
    std::unique_ptr<BackendData> m_backendData;
};

} // namespace engine
