// A match asked for on the start screen plays in the menu's own window,
// between two of the menu's frames, and leaves the menu as it was: the
// menu's frame after the match is the frame it would have been without it.
#include <gtest/gtest.h>

#include "PngRead.h"
#include "Scenes/GameLevelScene.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "app/pillfall/VersusWindow.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/RunWindowed.h"
#include "tests/support/TempFolder.h"

namespace windowtest {
namespace {

struct MenuRun {
    int matches = 0;
    runner::VersusExit exit = runner::VersusExit::Failed;
};

// The menu for `frames` frames, its picture saved at the last; with `match`,
// the dialog's Start is pressed on frame 10 and a short match follows.
MenuRun RunMenu(const std::string& shot, int frames, bool match) {
    Scenes::ResourceOptions ro;
    ro.samples = false;
    auto resources = Scenes::LoadResources(ro);
    engine::Engine app;
    Scenes::RegisterScenes(app, resources);
    app.SeedRandom(3);
    app.LoadScene(Scenes::kStartScene);
    sdl::WindowOptions wo;
    wo.atlas = resources->atlas.get();
    wo.imageEffects = resources->imageEffects;
    wo.width = 540;
    wo.height = 960;
    wo.fixedStepSeconds = 1.0f / 60.0f;
    wo.screenshotPath = shot;
    wo.screenshotFrames = frames;
    MenuRun run;
    wo.beforeStep = [&](engine::Engine& e) {
        VersusDialog* dialog = VersusDialog::_instance.get();
        if (!match || e.frameCount() != 10 || !dialog) return;
        dialog->Open();
        dialog->StepLevel(1, 2);
        dialog->StartMatch();
    };
    wo.borrowWindow = [&](sdl::FrontEnd& fe) {
        app.MakeCurrent();
        VersusDialog* dialog = VersusDialog::_instance.get();
        const std::optional<VersusChoice> request = dialog ? dialog->TakeRequest() : std::nullopt;
        if (!request) return false;
        ++run.matches;
        runner::VersusPlay play;
        play.maxFrames = 30;
        std::array<std::shared_ptr<const Scenes::GameResources>, 2> sides;
        for (auto& side : sides) {
            Scenes::ResourceOptions headless = Scenes::ResourceOptions::Headless();
            headless.audio = true;
            side = Scenes::LoadResources(headless);
        }
        run.exit = runner::PlayVersus(fe, runner::OptionsForChoice(*request, 5), sides, play);
        app.MakeCurrent();
        return true;
    };
    EXPECT_EQ(sdl::RunWindowed(app, wo), 0);
    return run;
}

}  // namespace

TEST(VersusFromTheMenu, AMatchPlaysInTheMenusWindowAndTheMenuComesBackAsItWas) {
    testsupport::TempFolder dir;
    const MenuRun alone = RunMenu(dir / "alone.png", 40, false);
    EXPECT_EQ(alone.matches, 0);
    const MenuRun withMatch = RunMenu(dir / "after.png", 40, true);
    EXPECT_EQ(withMatch.matches, 1);
    EXPECT_EQ(withMatch.exit, runner::VersusExit::Quit);  // its frame limit
    std::string error;
    const engine::Image a = ReadPng(dir / "alone.png", &error), b = ReadPng(dir / "after.png", &error);
    ASSERT_FALSE(a.empty()) << error;
    ASSERT_EQ(a.width, b.width);
    int differ = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) differ += a.pixels[i] != b.pixels[i];
    EXPECT_EQ(differ, 0) << "the menu after the match is drawn whole, and only the menu";
}

}  // namespace windowtest
