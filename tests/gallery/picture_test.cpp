// The gallery's comparison lets through what a player would not see and
// catches what they would: a word gone, a panel moved, another size.
#include <gtest/gtest.h>

#include "Picture.h"

namespace gallery {
namespace {

constexpr uint32_t kBack = 0xFF302050u, kInk = 0xFFFFFFFFu;

void Fill(engine::Image& img, int x0, int y0, int w, int h, uint32_t c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (img.contains(x, y)) img.at(x, y) = c;
}

// A 480 x 270 screen with a panel and a "word" (a few strokes) on it.
engine::Image Screen() {
    engine::Image img(480, 270, kBack);
    Fill(img, 140, 40, 200, 190, 0xFF4A3A80u);
    for (int i = 0; i < 4; ++i) Fill(img, 200 + i * 9, 100, 5, 12, kInk);  // a short name, 4 strokes
    return img;
}

TEST(GalleryPicture, TheComparisonToleratesEdgesButNotMissingInk) {
    struct Case {
        const char* what;
        std::function<void(engine::Image&)> change;
        bool same;
    };
    const Case cases[] = {
        {"the same picture", [](engine::Image&) {}, true},
        {"antialiasing a little lighter", [](engine::Image& i) { Fill(i, 200, 100, 5, 12, 0xFFE8E8E8u); }, true},
        {"a panel edge a pixel further", [](engine::Image& i) { Fill(i, 340, 40, 1, 190, 0xFF4A3A80u); }, true},
        {"a short name gone", [](engine::Image& i) { Fill(i, 200, 100, 32, 12, 0xFF4A3A80u); }, false},
        {"the panel moved 6 pixels", [](engine::Image& i) {
             Fill(i, 140, 40, 206, 190, kBack);
             Fill(i, 146, 40, 200, 190, 0xFF4A3A80u);
         }, false},
    };
    const engine::Image reference = Screen();
    for (const Case& c : cases) {
        engine::Image render = Screen();
        c.change(render);
        const Difference d = Compare(render, reference);
        EXPECT_EQ(d.ok(), c.same) << c.what << ": " << d.pixels << " pixels differ, " << d.allowed << " allowed";
    }
    const Difference other = Compare(engine::Image(480, 271, kBack), reference);
    EXPECT_FALSE(other.sameSize);
    EXPECT_FALSE(other.ok());
}

TEST(GalleryPicture, ShrinkAveragesToTheLongSide) {
    struct Case {
        int w, h, ww, wh;
    };
    const Case cases[] = {{1080, 1920, 270, 480}, {2560, 1080, 480, 203}, {390, 844, 222, 480}, {300, 200, 300, 200}};
    for (const Case& c : cases) {
        engine::Image img(c.w, c.h, kBack);
        // Alternate white and black columns: the average is a mid grey, not one or the other.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) img.at(x, y) = x % 2 ? 0xFF000000u : kInk;
        const engine::Image small = Shrink(img, 480);
        EXPECT_EQ(small.width, c.ww) << c.w << "x" << c.h;
        EXPECT_EQ(small.height, c.wh) << c.w << "x" << c.h;
        if (c.w > 480 || c.h > 480) {
            const int grey = static_cast<int>((small.at(small.width / 2, small.height / 2) >> 8) & 0xFF);
            EXPECT_NEAR(grey, 128, 40) << c.w << "x" << c.h;
        }
    }
}

}  // namespace
}  // namespace gallery
