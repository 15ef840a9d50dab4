/*
 * Decodes in the two steps of libpng's simplified API: the first reads the header, whose width and
 * height size the image, and the second fills that image's pixels in place.
 */
#include "PngRead.h"

#include <png.h>

#include <cstring>

namespace windowtest {

engine::Image ReadPng(const std::string& path, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error) *error = path + ": " + png.message;
        return {};
    }
    // 0xAARRGGBB words are B, G, R, A bytes on a little-endian machine.
    png.format = PNG_FORMAT_BGRA;
    engine::Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 means rows packed without gaps, as the image stores them.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        if (error) *error = path + ": " + png.message;
        png_image_free(&png);
        return {};
    }
    return image;
}

}  // namespace windowtest
