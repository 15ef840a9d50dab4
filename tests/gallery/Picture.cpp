/*
 * Works on packed ARGB pixels in whole-number arithmetic, dropping fractions, and ignores source
 * alpha wherever it averages. Compare decides each pixel from the blurred pictures, and that one
 * decision drives both the count and the map, so the two agree. The gallery tests pass frames
 * through Shrink both when writing references and when checking against them, so a change to its
 * rounding or boxes shifts new renders against references already written.
 */
#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sdl/PngFile.h"

namespace gallery {
namespace {

int Ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

uint32_t Argb(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// Reads from one picture and writes to another, so no pixel averages neighbours that are already
// blurred. Neighbours outside the picture are skipped and the sum is divided by those found (9
// inside, 6 on an edge, 4 in a corner of a larger picture), which keeps borders from darkening.
engine::Image Blur(const engine::Image& in) {
    engine::Image out(in.width, in.height, 0);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int sum[3] = {0, 0, 0}, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height) continue;
                    const uint32_t p = in.at(sx, sy);
                    sum[0] += Ch(p, 16);
                    sum[1] += Ch(p, 8);
                    sum[2] += Ch(p, 0);
                    ++n;
                }
            }
            out.at(x, y) = Argb(255, sum[0] / n, sum[1] / n, sum[2] / n);
        }
    }
    return out;
}

}  // namespace

// RGB at the best compression: the references live in the repository.
bool WriteReference(const std::string& path, const engine::Image& image, std::string* error) {
    return sdl::WritePng(path, image, error, {.alpha = false, .smallest = true});
}

engine::Image Shrink(const engine::Image& image, int longSide) {
    const int longest = std::max(image.width, image.height);
    if (longest <= longSide || longest == 0) return image;
    const double f = static_cast<double>(longest) / longSide;
    // 1080 x 1920 to 480 gives f = 4 and 270 x 480. The floor of 1 keeps a very thin picture from
    // losing a side: 2000 x 1 would round to a height of 0.
    const int w = std::max(1, static_cast<int>(std::lround(image.width / f)));
    const int h = std::max(1, static_cast<int>(std::lround(image.height / f)));
    engine::Image out(w, h, 0);
    for (int y = 0; y < h; ++y) {
        // Every source pixel the target pixel touches, edges included: with a
        // factor that is not whole, a box of one source pixel would be point sampling.
        const int y0 = y * image.height / h, y1 = ((y + 1) * image.height + h - 1) / h;
        for (int x = 0; x < w; ++x) {
            // The start rounds down and the end up, so neighbouring boxes may share a column: 390
            // to 222 gives columns 0-1, then 1-3. The last box ends exactly at the source width.
            const int x0 = x * image.width / w, x1 = ((x + 1) * image.width + w - 1) / w;
            long sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint32_t p = image.at(sx, sy);
                    sum[0] += Ch(p, 16);
                    sum[1] += Ch(p, 8);
                    sum[2] += Ch(p, 0);
                }
            const long n = static_cast<long>(y1 - y0) * (x1 - x0);
            out.at(x, y) = Argb(255, static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                                static_cast<int>(sum[2] / n));
        }
    }
    return out;
}

Difference Compare(const engine::Image& render, const engine::Image& reference, int threshold, double share) {
    Difference d;
    if (render.width != reference.width || render.height != reference.height) {
        d.sameSize = false;
        return d;
    }
    // Inside the picture, one pixel turned from black to white moves each blurred value by about
    // 255 / 9 = 28, under the default threshold of 32.
    const engine::Image a = Blur(render), b = Blur(reference);
    // Rounded down: 480 x 270 at 0.0005 is 64.8, so 64 pixels may differ.
    d.allowed = static_cast<long>(share * render.width * render.height);
    d.map = engine::Image(render.width, render.height, 0);
    for (int y = 0; y < render.height; ++y) {
        for (int x = 0; x < render.width; ++x) {
            const uint32_t p = a.at(x, y), q = b.at(x, y);
            int most = 0;
            for (int shift : {16, 8, 0}) most = std::max(most, std::abs(Ch(p, shift) - Ch(q, shift)));
            const uint32_t ref = reference.at(x, y);
            const int grey = (Ch(ref, 16) + Ch(ref, 8) + Ch(ref, 0)) / 6;  // dim, so the red stands out
            if (most > threshold) {
                ++d.pixels;
                d.map.at(x, y) = Argb(255, 255, 0, 0);
            } else {
                d.map.at(x, y) = Argb(255, grey, grey, grey);
            }
        }
    }
    return d;
}

}  // namespace gallery
