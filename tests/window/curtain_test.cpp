// The scene-change curtain as the window draws it: wide open it leaves every
// pixel of the level as it was; closed it covers the whole screen with cloth.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Assets/Curtain.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "WindowLevel.h"
#include "platform/engine/ui/Image.h"

namespace windowtest {
namespace {

struct Difference {
    int pixels = 0;
    int worst = 0;  // the largest channel difference
};

Difference Compare(const engine::Image& a, const engine::Image& b) {
    Difference d;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int ca = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            const int cb = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(ca - cb));
        }
        if (worst > 0) ++d.pixels;
        d.worst = std::max(d.worst, worst);
    }
    return d;
}

class CurtainDrawn : public ::testing::Test {
protected:
    void SetUp() override {
        PF_REQUIRE_WINDOW(w);
        w.Frames(2);
        ASSERT_TRUE(CurtainsController::_instance);
        // Once open, the controller switches the curtain off; these draw it whatever its state.
        engine::GameObject& curtain = CurtainsController::_instance->gameObject();
        curtain.SetActive(true);
        ASSERT_TRUE(curtain.activeInHierarchy());
        image = curtain.GetComponent<engine::ui::Image>();
        ASSERT_NE(image, nullptr);
        image->enabled = false;
        level = w.Drawn();
        ASSERT_EQ(level.width, 540);
        ASSERT_EQ(level.height, 960);
        image->enabled = true;
    }
    engine::Image DrawnAt(float cutOff) {
        image->material.SetFloat("_CutOff", cutOff);
        return w.Drawn();
    }
    float smoothing() const { return image->material.GetFloat("_Smoothing"); }

    WindowLevel w;
    engine::ui::Image* image = nullptr;
    engine::Image level;  // the frame with no curtain at all
};

}  // namespace

TEST_F(CurtainDrawn, WideOpenDrawsNothing) {
    const Difference d = Compare(DrawnAt(1.2f), level);
    EXPECT_EQ(d.pixels, 0) << "worst channel difference " << d.worst;
}

TEST_F(CurtainDrawn, ClosedCoversTheWholeScreenWithCloth) {
    // Where closing stops, and the value a scene starts behind a closed curtain at.
    for (float cutOff : {-CurtainsController::kClosedAt - smoothing(), -CurtainsController::kClosedAt - 0.1f - smoothing()}) {
        const engine::Image shown = DrawnAt(cutOff);
        engine::Image cloth(540, 960);
        Assets::DrawCurtain(cloth, cutOff, smoothing());
        for (uint32_t p : cloth.pixels) ASSERT_EQ(p >> 24, 0xFFu) << "the painter leaves a gap at cut-off " << cutOff;
        const Difference fromCloth = Compare(shown, cloth);
        EXPECT_EQ(fromCloth.pixels, 0) << "cut-off " << cutOff << ": worst channel difference " << fromCloth.worst;
        // The cloth is not a picture of the level: nothing of the level shows through.
        EXPECT_GT(Compare(shown, level).pixels, 540 * 960 * 9 / 10) << "cut-off " << cutOff;
    }
}

TEST_F(CurtainDrawn, HalfWayCoversPartOfTheScreen) {
    const engine::Image shown = DrawnAt(0.5f);
    const Difference d = Compare(shown, level);
    EXPECT_GT(d.pixels, 540 * 960 / 10);
    EXPECT_LT(d.pixels, 540 * 960 * 9 / 10);
}

}  // namespace windowtest
