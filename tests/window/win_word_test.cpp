// The word over a cleared field sits in the middle of the field and inside
// its frame at every window shape, as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Scripts/playfield/ClearEffects.h"
#include "WindowLevel.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace windowtest {
namespace {

// The last virus goes with the pill's first clearing.
const char* kOneClearing =
    "........\n........\n........\n........\n........\n........\n........\n........\n"
    "........\n........\n........\n........\n........\n........\n........\n..b..b..\n";

// Returns the popup that holds the word, not the word itself, so its RectTransform can be
// measured. The result is null until such a popup exists, which the test's waiting loop relies on;
// condemned popups don't count.
engine::GameObject* WinWord(engine::Engine& e) {
    for (engine::GameObject* o : e.objects()) {
        if (o->name != "Popup" || o->condemned()) continue;
        engine::GameObject* word = o->transform().Find("Word");
        if (word && word->GetComponent<engine::ui::Text>()->text == "ALL CLEAR!") return o;
    }
    return nullptr;
}

// The word's own gold, in its glyphs' solid middles.
bool Gold(uint32_t argb) {
    // Alpha is ignored. A pixel of 250, 208, 96 is off by 5, 6 and 6 and passes; a glyph's edge
    // blended far into the background does not.
    const int r = static_cast<int>(argb >> 16 & 0xFF), g = static_cast<int>(argb >> 8 & 0xFF), b = static_cast<int>(argb & 0xFF);
    return std::abs(r - 255) <= 8 && std::abs(g - 214) <= 10 && std::abs(b - 102) <= 14;
}

}  // namespace

TEST(WinWord, SitsInTheMiddleOfTheFieldAndInsideItsFrame) {
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{390, 844}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        WindowLevelOptions o = WindowLevelOptions::Sized(width, height);
        o.layout = kOneClearing;
        o.pills = "BB";
        WindowLevel w(o);
        PF_REQUIRE_WINDOW(w);
        w.PushKey(SDLK_DOWN, true);
        // Down stays held so the pill lands sooner, in the gap between the two cells of the bottom
        // row. The wait ends after 600 frames at most.
        for (int i = 0; i < 60 * 10 && !WinWord(w.engine()); ++i) w.Frame();
        ASSERT_TRUE(WinWord(w.engine()));
        w.Frames(30);  // its pop-in is over
        const engine::ui::Rect r = WinWord(w.engine())->GetComponent<engine::ui::RectTransform>()->CanvasRect();
        const engine::Image shot = w.Drawn();

        GameFieldController& f = w.field();
        const engine::Vector2 leftCell = ClearEffects::CanvasPoint(w.engine(), f.CellCentre(0, 8));
        const engine::Vector2 rightCell = ClearEffects::CanvasPoint(w.engine(), f.CellCentre(f._width - 1, 8));
        // The outer columns' centres are _width - 1 cells apart: with 8 columns, 280 units over 14
        // half cells gives 20. Centres alone would put the field's edges half a cell too far in.
        const float halfCell = (rightCell.x - leftCell.x) / static_cast<float>(2 * (f._width - 1));
        const SDL_FPoint left = w.WindowPoint(leftCell.x - halfCell, r.y);
        const SDL_FPoint right = w.WindowPoint(rightCell.x + halfCell, r.y + r.height);
        const float density = static_cast<float>(shot.width) / static_cast<float>(width);
        // Reversed extremes: with no gold found, minX stays above maxX and the assertion below
        // fails.
        int minX = INT_MAX, maxX = INT_MIN;
        // Rows are limited to the popup's height, but columns span the whole picture, so gold
        // outside the field is caught too.
        for (int y = std::max(0, static_cast<int>(left.y * density)); y < std::min(shot.height, static_cast<int>(right.y * density)); ++y)
            for (int x = 0; x < shot.width; ++x)
                if (Gold(shot.at(x, y))) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_LT(minX, maxX) << "no gold drawn";
        const float fieldLeft = left.x * density, fieldRight = right.x * density;
        EXPECT_GT(static_cast<float>(minX), fieldLeft) << "the word runs over the frame on the left";
        EXPECT_LT(static_cast<float>(maxX), fieldRight) << "the word runs over the frame on the right";
        EXPECT_NEAR((minX + maxX) / 2.0f, (fieldLeft + fieldRight) / 2, 3.0f * density) << "not in the middle";
    }
}

}  // namespace windowtest
