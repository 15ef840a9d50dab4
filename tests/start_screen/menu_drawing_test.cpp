// The menu as the front end draws it: SDL's software renderer into memory,
// with the game's own art and font, so no display is needed. Set
// PF_SCREENSHOT_DIR to keep the frame as start_menu.png.
#ifdef PF_HAVE_SDL
#include <cstdlib>

#include "DrawnScene.h"

namespace starttest {
namespace {

Rgb At(const engine::Image& img, float x, float y) { return PixelAt(img, static_cast<int>(x), static_cast<int>(y)); }

class MenuDrawingTest : public DrawnSceneTest {
protected:
    using DrawnSceneTest::RectOf;
    engine::ui::Rect RectOf(const std::string& name) { return RectOf(*Named(name)); }
};

TEST_F(MenuDrawingTest, TheMenuShowsItsTitleAndTealPlayButtonOverTheBackdrop) {
    Launch();
    const engine::Image loading = Frame();
    ui().EndLoading();
    ui().CloseHowToPlayUI();
    Step(2);
    const engine::Image menu = Frame();
    if (const char* dir = std::getenv("PF_SCREENSHOT_DIR")) sdl::WritePng(std::string(dir) + "/start_menu.png", menu);

    const engine::ui::Rect play = RectOf("OpenStageSettingsUI");
    // Left of the caption, on the button's face: the teal of the primary button.
    const Rgb face = At(menu, play.x + 24, play.y + play.height * 0.45f);
    EXPECT_GT(face.g, face.r + 60);
    EXPECT_GT(face.b, face.r + 40);
    // The caption is white on it.
    int white = 0;
    for (float x = play.x; x < play.x + play.width; x += 1) {
        const Rgb p = At(menu, x, play.y + play.height * 0.45f);
        white += p.r > 230 && p.g > 230 && p.b > 230;
    }
    EXPECT_GT(white, 6);
    // The loading overlay covered the same spot.
    const Rgb before = At(loading, play.x + 24, play.y + play.height * 0.45f);
    EXPECT_FALSE(before.g > before.r + 60 && before.b > before.r + 40);
    // The title logo's red letters sit at the top.
    int red = 0;
    for (float x = 30; x < 510; x += 2) {
        const Rgb p = At(menu, x, 130);
        red += p.r > 200 && p.g < 110 && p.b < 120;
    }
    EXPECT_GT(red, 5);
}

}  // namespace
}  // namespace starttest
#endif
