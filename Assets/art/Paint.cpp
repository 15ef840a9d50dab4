/*
 * Copies, turns, scales and fades whole images pixel by pixel. Blit is the one that composites,
 * through BlendPixel, and BlitCentered only works out a corner for it. RotateQuarter and Resize
 * build new images and leave the source alone, while Fade edits in place.
 */
#include "Assets/art/Paint.h"

namespace Assets::art {

void Blit(Image& dst, const Image& src, int x, int y, float opacity) {
    for (int sy = 0; sy < src.height; ++sy) {
        const int dy = y + sy;
        // Rows and columns outside the destination are skipped, so a sprite may hang over any
        // edge.
        if (dy < 0 || dy >= dst.height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dst.width) continue;
            const uint32_t p = src.at(sx, sy);
            if ((p >> 24) == 0) continue;
            BlendPixel(dst, dx, dy, Unpack(p), opacity);
        }
    }
}

void BlitCentered(Image& dst, const Image& src, float cx, float cy, float opacity) {
    // Rounds to whole pixels: a 40 wide sprite centred at 60 starts at x 40.
    Blit(dst, src, static_cast<int>(std::lround(cx - static_cast<float>(src.width) / 2)),
         static_cast<int>(std::lround(cy - static_cast<float>(src.height) / 2)), opacity);
}

Image RotateQuarter(const Image& src, int turns) {
    // Brings negative turns into 0..3 as well, so -1 becomes 3.
    turns = ((turns % 4) + 4) % 4;
    if (turns == 0) return src;
    const bool swap = turns % 2 == 1;
    Image out(swap ? src.height : src.width, swap ? src.width : src.height);
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            int ox = x, oy = y;
            // One clockwise turn sends the top-left pixel to the top-right corner.
            if (turns == 1) { ox = src.height - 1 - y; oy = x; }
            if (turns == 2) { ox = src.width - 1 - x; oy = src.height - 1 - y; }
            if (turns == 3) { ox = y; oy = src.width - 1 - x; }
            out.at(ox, oy) = src.at(x, y);
        }
    }
    return out;
}

Image Resize(const Image& src, int width, int height) {
    Image out(width, height);
    const float fx = static_cast<float>(src.width) / static_cast<float>(width);
    const float fy = static_cast<float>(src.height) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        const int y0 = static_cast<int>(static_cast<float>(y) * fy);
        // Takes at least one source row even when enlarging. Halving 40 rows to 20 makes output
        // row 3 average rows 6 and 7.
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<float>(y + 1) * fy));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(static_cast<float>(x) * fx);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<float>(x + 1) * fx));
            // Average in premultiplied form so transparent pixels do not darken edges.
            float r = 0, g = 0, b = 0, a = 0;
            int n = 0;
            for (int sy = y0; sy < std::min(y1, src.height); ++sy) {
                for (int sx = x0; sx < std::min(x1, src.width); ++sx) {
                    const Color c = Unpack(src.at(sx, sy));
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                    ++n;
                }
            }
            // Skipping here also avoids dividing by a zero alpha sum. Colour is divided by summed
            // alpha, but alpha by the sample count.
            if (n == 0 || a <= 0.0f) continue;
            out.at(x, y) = Pack({r / a, g / a, b / a, a / static_cast<float>(n)});
        }
    }
    return out;
}

void Fade(Image& img, float opacity) {
    for (uint32_t& p : img.pixels) {
        // The clamp keeps alpha within its byte; adding 0.5 rounds, so 255 at full opacity stays
        // 255.
        const uint32_t a = static_cast<uint32_t>(static_cast<float>(p >> 24) * Clamp01(opacity) + 0.5f);
        p = (p & 0x00FFFFFFu) | (a << 24);
    }
}

}  // namespace Assets::art
