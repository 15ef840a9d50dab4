#include "Assets/Curtain.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Assets/SpriteNames.h"
#include "Assets/art/Paint.h"
#include "Assets/art/Sdf.h"

namespace Assets {
namespace {

using namespace art;

Color ClothAt(float x, float y, float w, float h) {
    const float cx = w / 2;
    const float ay = y / h;
    // Folds gather a little towards the rod at the top.
    const float period = 78.0f * (0.75f + 0.25f * ay);
    const float fold = std::cos(2.0f * sdf::kPi * (x - cx) / period + 0.9f * std::sin(x * 0.021f) + 0.5f * std::sin(y * 0.009f));
    const float light = 0.5f + 0.5f * fold;
    Color c = Mix(Rgb(0x2B0B33), Rgb(0x8E2A7E), 0.25f + 0.65f * light * light);
    // Velvet sheen along the crest of each fold.
    const float l2 = light * light, l4 = l2 * l2;
    c = Mix(c, Rgb(0xE07AC0), 0.25f * l4 * l4);
    // Small embroidered diamonds on a lattice.
    const float lu = std::fmod(x + y * 0.5f + 1000.0f, 36.0f) - 18.0f;
    const float lv = std::fmod(x - y * 0.5f + 1000.0f, 36.0f) - 18.0f;
    const float diamond = std::abs(lu) + std::abs(lv);
    if (diamond < 4.0f) c = Mix(c, Rgb(0xE8B84A), 0.35f * (0.4f + 0.6f * light) * Clamp01(4.0f - diamond));
    // Gold trim near the hem and a darker shadow just above it.
    const float hem = h - y;
    if (hem < 34.0f) c = Mix(Rgb(0x8A5A12), Rgb(0xF2C95A), 0.35f + 0.5f * light);
    if (hem >= 34.0f && hem < 44.0f) c = Shade(c, 0.6f + 0.04f * (hem - 34.0f));
    if (hem < 34.0f && std::fmod(x, 12.0f) < 2.0f && hem < 18.0f) c = Shade(c, 0.7f);
    // Darken towards the sides, as if lit from the front middle.
    const float side = (x - cx) / cx;
    c = Shade(c, 1.0f - 0.35f * side * side);
    return c;
}

// A large embroidered capsule in the middle, seen when the curtain is closed.
void PaintEmblem(Image& cloth) {
    const float cx = static_cast<float>(cloth.width) / 2, cy = static_cast<float>(cloth.height) * 0.45f;
    const float s = static_cast<float>(cloth.width) / 540.0f;
    const float ax = cx - 70 * s, ay = cy + 40 * s, bx = cx + 70 * s, by = cy - 40 * s;
    const Box box = Around(cx, cy, 140 * s);
    FillSdf(cloth, box, [&](float x, float y) { return sdf::Capsule(x, y, ax, ay, bx, by, 50 * s); }, Rgb(0xE8B84A));
    FillSdf(cloth, box, [&](float x, float y) { return sdf::Capsule(x, y, ax, ay, bx, by, 43 * s); },
            [&](float x, float y) {
                // Split along the capsule's middle: one half deep red, one deep blue.
                const float side = (x - cx) * (bx - ax) + (y - cy) * (by - ay);
                return side < 0 ? Rgb(0x9E1E35) : Rgb(0x1E4C9E);
            });
    FillSdf(cloth, box, [&](float x, float y) {
        return std::max(sdf::Capsule(x, y, ax, ay, bx, by, 43 * s),
                        std::abs((x - cx) * (bx - ax) + (y - cy) * (by - ay)) / sdf::Length(bx - ax, by - ay) - 3 * s);
    }, Rgb(0xE8B84A));
    FillSdf(cloth, box, [&](float x, float y) {
        return sdf::Capsule(x, y, ax + 10 * s, ay - 32 * s, bx - 30 * s, by - 12 * s, 7 * s);
    }, Rgb(0xFFFFFF, 0.25f));
}

}  // namespace

CurtainPainter::CurtainPainter(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)),
      order_(static_cast<size_t>(width_) * height_), cloth_(static_cast<size_t>(width_) * height_) {
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    Image cloth(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            cloth.at(x, y) = Pack(ClothAt(px, py, w, h));
            // 0 (covered last) at the bottom middle, 1 (covered first) at the top corners;
            // the wavy term lets the edge follow the folds.
            const float ax = std::abs(px - w / 2) / (w / 2);
            const float ay = py / h;
            const float wave = 0.015f * std::sin(py * 0.05f) + 0.01f * std::cos(px * 0.143f);
            const float g = std::clamp(0.72f * ax + 0.24f * (1.0f - ay) + wave, 0.0f, 1.0f);
            const float inset = 0.03f + 0.94f * g;  // stay clear of the thresholds
            order_[static_cast<size_t>(y) * width_ + x] = static_cast<uint16_t>(inset * (kLevels - 1) + 0.5f);
        }
    }
    PaintEmblem(cloth);
    for (size_t i = 0; i < cloth_.size(); ++i) cloth_[i] = cloth.pixels[i] & 0x00FFFFFFu;
}

void CurtainPainter::Draw(engine::Image& target, float cutOff, float smoothing) const {
    std::array<uint32_t, kLevels> alpha{};
    for (int i = 0; i < kLevels; ++i) {
        const float g = static_cast<float>(i) / (kLevels - 1);
        const float a = smoothing > 0.0f ? Clamp01((g - cutOff) / smoothing) : (g > cutOff ? 1.0f : 0.0f);
        alpha[static_cast<size_t>(i)] = static_cast<uint32_t>(a * 255.0f + 0.5f) << 24;
    }
    if (target.width == width_ && target.height == height_) {
        for (size_t i = 0; i < cloth_.size(); ++i) target.pixels[i] = alpha[order_[i]] | cloth_[i];
        return;
    }
    std::vector<int> columns(static_cast<size_t>(std::max(target.width, 0)));
    for (int x = 0; x < target.width; ++x) columns[static_cast<size_t>(x)] = x * width_ / target.width;
    for (int y = 0; y < target.height; ++y) {
        const size_t row = static_cast<size_t>(y * height_ / target.height) * width_;
        for (int x = 0; x < target.width; ++x) {
            const size_t i = row + columns[static_cast<size_t>(x)];
            target.at(x, y) = alpha[order_[i]] | cloth_[i];
        }
    }
}

void DrawCurtain(engine::Image& target, float cutOff, float smoothing) {
    // Immutable once built; shared by every caller for the life of the program.
    static const CurtainPainter painter(kBackdropWidth, kBackdropHeight);
    painter.Draw(target, cutOff, smoothing);
}

}  // namespace Assets
