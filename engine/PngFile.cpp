/*
 * Reads the header, sizes the buffer from it, then decodes; `out` is written only once both libpng
 * steps succeed, so a failure leaves it unchanged.
 */
#include "engine/PngFile.h"

#include <png.h>

namespace engine {

bool readPngFile(const std::string& path, PngPixels& out, std::string& error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works out four bytes per pixel from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // finish_read frees the image's memory whatever the outcome.
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message;
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba = std::move(rgba);
    return true;
}

} // namespace engine
