// Where a match's two fields go at every window shape: under the match's
// strip, tiling the rest of the window; stacked in a portrait window so that
// the fields fill its height, side by side in a landscape one; and no half
// shows room above or below its scene (the level's backdrop is one picture
// high, so room there would be a bar).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/pillfall/VersusWindow.h"
#include "platform/engine/ui/Canvas.h"

namespace windowtest {
namespace {

// The level's field frame, in canvas units.
constexpr engine::ui::Rect kFrame{94, 164, 352, 672};

struct Shape {
    int width, height;
    bool stacked;
};

TEST(VersusLayout, FieldsFillTheWindowAtEveryShape) {
    const Shape shapes[] = {{1080, 1920, true}, {390, 844, true},  {360, 800, true},  {1920, 1080, false},
                            {2560, 1080, false}, {800, 600, false}, {1280, 900, false}, {540, 960, true}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        const sdl::SplitLayout l = runner::MatchLayout(shape.width, shape.height);
        EXPECT_EQ(l.stacked, shape.stacked);
        // The halves tile the window under the strip: no gap, no overlap, no odd pixel left black.
        const SDL_Rect& a = l.halves[0];
        const SDL_Rect& b = l.halves[1];
        EXPECT_EQ(a.y, b.y - (l.stacked ? a.h : 0));
        EXPECT_EQ(a.x + (l.stacked ? 0 : a.w), b.x);
        EXPECT_EQ(b.x + b.w, shape.width);
        EXPECT_EQ(b.y + b.h, shape.height);
        EXPECT_EQ(l.stacked ? a.w : a.h, l.stacked ? b.w : b.h);
        EXPECT_GT(a.y, 0) << "the strip";
        EXPECT_LT(a.y, shape.height / 12) << "the strip";

        float top = static_cast<float>(shape.height), bottom = 0;
        for (size_t s = 0; s < 2; ++s) {
            const sdl::Viewport& v = l.views[s];
            const engine::ui::Rect frame = v.ToPixels(kFrame);
            const SDL_Rect& half = l.halves[s];
            // The whole frame shows, inside its half.
            EXPECT_GE(frame.x, 0) << "side " << s;
            EXPECT_GE(frame.y, 0) << "side " << s;
            EXPECT_LE(frame.right(), static_cast<float>(half.w) + 0.5f) << "side " << s;
            EXPECT_LE(frame.bottom(), static_cast<float>(half.h) + 0.5f) << "side " << s;
            // The backdrop reaches the half's top and bottom edges.
            const engine::ui::Rect seen = v.VisibleCanvas();
            EXPECT_GE(seen.y, -0.5f) << "side " << s << ": room above the scene";
            EXPECT_LE(seen.bottom(), engine::ui::Canvas::kHeight + 0.5f) << "side " << s << ": room under the scene";
            top = std::min(top, static_cast<float>(half.y) + frame.y);
            bottom = std::max(bottom, static_cast<float>(half.y) + frame.bottom());
        }
        // Stacked or side by side, the fields span most of the window's height.
        const float frames = l.stacked ? (l.views[0].ToPixels(kFrame).height + l.views[1].ToPixels(kFrame).height)
                                       : bottom - top;
        EXPECT_GE(frames, 0.7f * static_cast<float>(shape.height));
    }
}

}  // namespace
}  // namespace windowtest
