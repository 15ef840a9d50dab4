/*
 * Downloads a provider's picture and turns it into a square JPEG of fixed size. PhotoFromPicture
 * picks the decoder by the leading bytes, both decoders give packed 8-bit RGB, and Square crops
 * and scales it before it is compressed again. Only pixels pass through, so metadata of the source
 * file is not carried over. Each failure ends in nullopt, which the sign-in takes as no photo.
 */
#include "cloud/oidc/ProfilePicture.h"

#include <png.h>
#include <turbojpeg.h>

#include <memory>
#include <vector>

#include "cloud/oidc/HttpFetch.h"

namespace cloud::oidc {
namespace {

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

struct Rgb {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
};

std::optional<Rgb> DecodeJpeg(const std::string& bytes) {
    std::unique_ptr<void, TjDeleter> tj(tjInitDecompress());
    if (!tj) return std::nullopt;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int w = 0, h = 0, sub = 0, space = 0;
    if (tjDecompressHeader3(tj.get(), data, bytes.size(), &w, &h, &sub, &space) != 0) return std::nullopt;
    // Checked from the header alone, before the buffer is allocated, so a small file that claims
    // huge dimensions costs no memory.
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return std::nullopt;
    Rgb img{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 3)};
    if (tjDecompress2(tj.get(), data, bytes.size(), img.px.data(), w, 0, h, TJPF_RGB, 0) != 0) return std::nullopt;
    return img;
}

std::optional<Rgb> DecodePng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (image.width < 1 || image.height < 1 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Has to be set between the two libpng calls: it decides both the buffer size computed below
    // and the layout the pixels are written in.
    image.format = PNG_FORMAT_RGB;
    Rgb img{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    img.px.resize(PNG_IMAGE_SIZE(image));
    // Transparent parts go over white, as the profile frame's background.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, img.px.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return img;
}

// The centre square, averaged down (or repeated up) to size x size.
std::vector<unsigned char> Square(const Rgb& in, int size) {
    const int side = std::min(in.w, in.h);
    const int x0 = (in.w - side) / 2, y0 = (in.h - side) / 2;
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        // Each output row averages the source rows sy0 up to but not including sy1. Shrinking 5 to
        // 2 gives rows 0-1 and 2-4. Enlarging 2 to 4 would give row 0 the empty range 0 to 0; the
        // max makes it one row, which also keeps n from being zero in the division.
        const int sy0 = y0 + y * side / size, sy1 = std::max(sy0 + 1, y0 + (y + 1) * side / size);
        for (int x = 0; x < size; ++x) {
            const int sx0 = x0 + x * side / size, sx1 = std::max(sx0 + 1, x0 + (x + 1) * side / size);
            unsigned long sum[3] = {0, 0, 0}, n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += in.px[(static_cast<size_t>(sy) * in.w + sx) * 3 + c];
            for (int c = 0; c < 3; ++c)
                out[(static_cast<size_t>(y) * size + x) * 3 + c] = static_cast<unsigned char>(sum[c] / n);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> PhotoFromPicture(const std::string& bytes) {
    // Eight bytes is the length of the PNG signature, the longer of the two compared below.
    if (bytes.size() < 8 || bytes.size() > kMaxPictureBytes) return std::nullopt;
    std::optional<Rgb> img;
    if (bytes.compare(0, 3, "\xff\xd8\xff") == 0) img = DecodeJpeg(bytes);
    else if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) img = DecodePng(bytes);
    if (!img) return std::nullopt;
    std::vector<unsigned char> px = Square(*img, kPhotoPixels);
    std::unique_ptr<void, TjDeleter> tj(tjInitCompress());
    if (!tj) return std::nullopt;
    // Starting from null lets TurboJPEG allocate the output itself, so it has to be released with
    // tjFree on both paths, after the copy into out on success.
    unsigned char* jpeg = nullptr;
    unsigned long len = 0;
    if (tjCompress2(tj.get(), px.data(), kPhotoPixels, 0, kPhotoPixels, TJPF_RGB, &jpeg, &len, TJSAMP_420, 88, 0) != 0) {
        tjFree(jpeg);
        return std::nullopt;
    }
    std::string out(reinterpret_cast<const char*>(jpeg), len);
    tjFree(jpeg);
    return out;
}

std::optional<std::string> FetchPhoto(const std::string& url, bool allowPlainLoopback) {
    // The size limit is the same one PhotoFromPicture applies.
    FetchAnswer a = Fetch({url, "", "", kMaxPictureBytes, 10000, allowPlainLoopback});
    if (!a.Ok()) return std::nullopt;
    return PhotoFromPicture(a.body);
}

}  // namespace cloud::oidc
