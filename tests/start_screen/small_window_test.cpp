// The menu, its screens and dialogs, and the level in the windows that draw
// the canvas small or leave room beside it: phones held upright (390 x 844
// and 360 x 800 points), a small desktop window (800 x 600) and a 21:9 one. Every text is
// drawn at 16 points or as large as its rect holds, and fits its rect; the
// picture reaches every edge of the window.
#ifdef PF_HAVE_SDL
#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Assets/SpriteAtlas.h"
#include "DrawnScene.h"
#include "Scenes/GameLevelScene.h"
#include "Scenes/LevelScreen.h"
#include "StartSceneFixture.h"
#include "Scripts/controls/ControlsScreen.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"

namespace starttest {
namespace {

struct Shape {
    int width, height;
};

class SmallWindowTest : public DrawnSceneTest, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override { OpenScreen(GetParam().width, GetParam().height); }

    // Every text showing now: its size and its extent against its rect.
    void Check(const std::string& where) {
        const sdl::Viewport view = sdl::Viewport::Fit(GetParam().width, GetParam().height, 540, 960);
        draw_->Draw(e(), view);
        const int legible = static_cast<int>(sdl::SceneRenderer::kMinTextPoints);
        for (const engine::ui::Text* t : e().FindObjectsOfType<engine::ui::Text>()) {
            if (!t->enabled || !t->gameObject().activeInHierarchy() || t->DrawnColor().a <= 0.01f) continue;
            if (t->text.find_first_not_of(" .") == std::string::npos || t->clipToRect) continue;
            const engine::ui::Rect rect = t->gameObject().GetComponent<engine::ui::RectTransform>()->CanvasRect();
            const engine::ui::Rect px = view.ToPixels(rect);
            const int size = draw_->TextPixelSize(*t, rect);
            const auto extent = [&](int s) {
                return draw_->texts().Get(t->text, s, t->bold, t->wrap ? std::max(1, static_cast<int>(px.width)) : 0,
                                          sdl::TextAlign::Left);
            };
            const auto fits = [&](const sdl::TextTexture& x, float sides) {
                return x.width <= static_cast<int>(px.width) - static_cast<int>(std::lround(sides * view.scale)) &&
                       x.height <= static_cast<int>(px.height);
            };
            const std::string what = where + "/" + t->gameObject().name + " \"" + t->text + "\"";
            if (!fits(extent(size), 0)) overflowing.push_back(what + " at " + std::to_string(size) + " px");
            // Grown, a text keeps a little clear of its rect's sides.
            if (size < legible && fits(extent(size + 1), 2 * sdl::SceneRenderer::kGrowRoom))
                small.push_back(what + " at " + std::to_string(size) + " px");
        }
    }
    // Pixels of the window's edges where only the clear colour (the camera's)
    // or black shows: nothing drawn reaches there (a bar, or a hairline
    // between two copies of the backdrop).
    void CheckEdges(const std::string& where) {
        const sdl::Viewport view = sdl::Viewport::Fit(GetParam().width, GetParam().height, 540, 960);
        draw_->Draw(e(), view);
        const engine::Image frame = sdl::ReadRendererPixels(*renderer_);
        const engine::Camera* cam = engine::Camera::main(e());
        ASSERT_NE(cam, nullptr);
        const engine::Color c = cam->backgroundColor;
        const auto channel = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
        const uint32_t clear = (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
        const auto bare = [&](int x, int y) {
            const uint32_t p = frame.at(x, y) & 0xFFFFFF;
            return p == clear || p == 0;
        };
        int found = 0;
        for (int x = 0; x < frame.width; ++x) found += bare(x, 0) + bare(x, frame.height - 1);
        for (int y = 0; y < frame.height; ++y) found += bare(0, y) + bare(frame.width - 1, y);
        EXPECT_EQ(found, 0) << where << ": bare pixels on the window's edges";
    }
    void ShowOnly(engine::GameObject& screen) {
        for (const auto& [name, ref] : ui().Screens())
            if (engine::GameObject* o = ref->get(); o && o != &screen && o != ui().StartUI.get()) o->SetActive(false);
        for (engine::GameObject* o = &screen; o; o = o->transform().parent()) o->SetActive(true);
        Step();
    }

    std::vector<std::string> overflowing;  // runs past its rect
    std::vector<std::string> small;        // below the legible size with room to grow
};

TEST_P(SmallWindowTest, EveryTextIsLegibleAndInsideItsRectAndThePictureReachesTheEdges) {
    LaunchToMenu();
    e().SetViewArea(sdl::Viewport::Fit(GetParam().width, GetParam().height, 540, 960).VisibleCanvas());
    ui().ResumeButton->SetActive(true);
    ui().ScoreboardButton->SetActive(true);
    Step();
    Check("menu");
    CheckEdges("menu");
    for (const auto& [name, ref] : ui().Screens()) {
        engine::GameObject* screen = ref->get();
        if (!screen || screen == ui().StartUI.get()) continue;
        ShowOnly(*screen);
        Check(std::string(name));
        CheckEdges(std::string(name));
        screen->SetActive(false);
    }
    // The Controls screen opens from Settings and is none of the controller's own screens.
    ControlsScreen* controls = e().FindObjectOfType<ControlsScreen>(true);
    ASSERT_NE(controls, nullptr);
    ShowOnly(controls->gameObject());
    controls->Open();
    Step();
    Check("ControlsUI");
    CheckEdges("ControlsUI");
    controls->gameObject().SetActive(false);
    Step();
    ui().GetSettingsAndLoadLevel();
    for (int i = 0; i < 900; ++i) {
        Step();
        const CurtainsController* c = CurtainsController::_instance.get();
        if (e().activeScene() == Scenes::kGameLevel && c && !c->gameObject().activeSelf()) break;
    }
    ASSERT_TRUE(InGameUIManager::_instance);
    InGameUIManager& level = *InGameUIManager::_instance;
    // The level lays itself out for the window's shape, as the front end tells it.
    e().SetViewArea(sdl::Viewport::Fit(GetParam().width, GetParam().height, 540, 960).VisibleCanvas());
    Step(2);
    Check("level");
    CheckEdges("level");
    for (engine::ObjectRef* dialog : {&level.SettingsUI, &level.LevelCompleteUI, &level.LevelFailedUI}) {
        (*dialog)->SetActive(true);
        Step();
        Check((*dialog)->name);
        CheckEdges((*dialog)->name);
        (*dialog)->SetActive(false);
    }
    EXPECT_EQ(overflowing, std::vector<std::string>{});
    EXPECT_EQ(small, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Windows, SmallWindowTest, ::testing::Values(Shape{390, 844}, Shape{360, 800}, Shape{800, 600}, Shape{2560, 1080}),
                         [](const auto& param_info) {
                             return std::to_string(param_info.param.width) + "x" + std::to_string(param_info.param.height);
                         });

}  // namespace
}  // namespace starttest
#endif
