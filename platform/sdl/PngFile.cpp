#include "platform/sdl/PngFile.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace sdl {
namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// libpng reports errors by longjmp; keep that inside this one function.
bool Encode(FILE* file, const engine::Image& image, const PngStyle& style) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const size_t channels = style.alpha ? 4 : 3;
    std::vector<png_byte> row(static_cast<size_t>(image.width) * channels);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Fast deflate by default: the default level spends several times as long
    // for a file a little smaller. No row filter: on the game's pictures
    // (gradients and flat fields) the fast deflate finds its matches in the
    // raw rows as well, and filtering them costs a fifth of the time for a
    // larger file. Smallest tries all five filters per row at the best level.
    png_set_compression_level(png, style.smallest ? 9 : 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, style.smallest ? PNG_ALL_FILTERS : PNG_FILTER_NONE);
    // Deflated output leaves in larger pieces: fewer calls into the file.
    png_set_compression_buffer_size(png, 1u << 16);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 style.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            png_byte* out = &row[static_cast<size_t>(x) * channels];
            out[0] = static_cast<png_byte>(p >> 16);
            out[1] = static_cast<png_byte>(p >> 8);
            out[2] = static_cast<png_byte>(p);
            if (style.alpha) out[3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const engine::Image& image, std::string* error, const PngStyle& style) {
    if (image.width <= 0 || image.height <= 0 || image.empty()) return Fail(error, "the picture is empty");
    const std::string temp = path + ".part";
    {
        std::unique_ptr<FILE, FileCloser> file(std::fopen(temp.c_str(), "wb"));
        if (!file) return Fail(error, "cannot write " + temp);
        const bool ok = Encode(file.get(), image, style);
        const bool flushed = std::fflush(file.get()) == 0;
        if (!ok || !flushed) {
            file.reset();
            std::remove(temp.c_str());
            return Fail(error, "cannot write the picture to " + temp + " (disk full?)");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return Fail(error, "cannot move the picture to " + path + ": " + ec.message());
    }
    return true;
}

}  // namespace sdl
