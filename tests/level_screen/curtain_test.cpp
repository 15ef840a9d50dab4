// The curtain: its movement by game time, its thresholds, what it loads and
// what it destroys; the kept canvases and virus pack; the loading caption.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "Scenes/GameLevelScene.h"
#include "Scenes/LevelScreen.h"
#include "Scripts/level_screen/CanvasDontDestroyOnLoad.h"
#include "Scripts/level_screen/CurtainsCanvasDontDestroyOnLoad.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/LoadingTextAnimation.h"
#include "Scripts/level_screen/VirusPackDontDestroyOnLoad.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace {

// One frame at 60 frames a second. Time moves only in these steps, so a measured duration can miss
// the exact figure by a frame or so, and the tolerances allow for that.
constexpr float kDt = 1.0f / 60;

// A bare engine with a kept curtain, a settings holder and two scenes.
struct Stage {
    engine::Engine e;
    int loads = 0;
    std::string lastScene;
    CurtainsController* curtain = nullptr;

    // Each scene's builder only counts the load and notes its name, so a load can be checked
    // without building a level. The builders hold this object's address, so a Stage must stay
    // where it was made.
    Stage() {
        for (const char* scene : {"GameLevel", "StartScene", "Other"})
            e.RegisterScene(scene, [this, scene](engine::Engine&) {
                ++loads;
                lastScene = scene;
            });
        Scenes::CreateLevelSettings(e, 0, 1, false);
        curtain = Scenes::BuildCurtain(e, Scenes::CurtainStart::Closed).GetComponent<CurtainsController>();
        e.Step(kDt);  // the curtain's first frame
    }
    float cut() const { return curtain->cutOff(); }
    // Returned by reference, so a test's SetFloat changes the material the image holds.
    engine::Material& material() { return curtain->gameObject().GetComponent<engine::ui::Image>()->material; }
    // Game seconds until `done`, stepping frames of kDt.
    float SecondsUntil(const std::function<bool()>& done, float bound = 20) {
        // The condition is checked before each step, so one that already holds gives 0. Running
        // out of time is not reported: the result is then about the bound.
        const double start = e.timePrecise();
        while (!done() && e.timePrecise() - start < bound) e.Step(kDt);
        return static_cast<float>(e.timePrecise() - start);
    }
};

}  // namespace

TEST(Curtain, MovesByGameTimeAndStopsAtItsThresholds) {
    struct Case {
        float speed, smoothing;
    };
    // The closings should take 1.3 / 0.2 = 6.5 s, 1.42 / 1.2 = 1.18 s and 1.6 / 2 = 0.8 s, all
    // well inside the 20 s bound.
    for (const Case& c : {Case{0.2f, 0}, Case{1.2f, 0.12f}, Case{2.0f, 0.3f}}) {
        Stage s;
        s.curtain->_transitionSpeed = c.speed;
        s.material().SetFloat("_Smoothing", c.smoothing);
        s.material().SetFloat("_CutOff", 1.2f);  // fully open
        s.curtain->FadeAndLoadLevel(0, 1, false, "Other");
        const float closing = s.SecondsUntil([&] { return !s.curtain->_start; });
        // From 1.2 down to the closed threshold -0.1 - smoothing.
        EXPECT_NEAR(closing, (1.3f + c.smoothing) / c.speed, 2 * kDt) << c.speed;
        EXPECT_LE(s.cut(), -0.1f - c.smoothing);
        // The last frame may carry the cut-off past its threshold, but by no more than a frame's
        // movement: 2.0 / 60 = 0.033 in the fastest case, so 0.1 is ample.
        EXPECT_GE(s.cut(), -0.2f - c.smoothing);
        EXPECT_TRUE(s.curtain->gameObject().activeSelf());  // closed, at rest, still shown
        s.e.Step(kDt);
        EXPECT_EQ(s.lastScene, "Other");

        // Measured rather than taken as the threshold, because the overshoot lengthens the way
        // back.
        const float from = s.cut();
        s.curtain->OpenCurtains();
        const float opening = s.SecondsUntil([&] { return !s.curtain->_start; });
        EXPECT_NEAR(opening, (1.1f - from) / c.speed, 2 * kDt);
        EXPECT_GE(s.cut(), 1.1f);
        EXPECT_LE(s.cut(), 1.2f);
        // Unlike a closed curtain, an open one switches its object off, so a later closing has to
        // activate it first.
        EXPECT_FALSE(s.curtain->gameObject().activeSelf());
    }
}

TEST(Curtain, ADefaultSpeedClosingTakesAboutSixSeconds) {
    Stage s;
    s.curtain->_transitionSpeed = 0.2f;
    s.material().SetFloat("_Smoothing", 0);
    s.material().SetFloat("_CutOff", 1.0f);
    s.curtain->FadeAndLoadLevel(0, 1, false, "Other");
    // From 1.0 down to -0.1 at 0.2 a second: 1.1 / 0.2 = 5.5 s.
    EXPECT_NEAR(s.SecondsUntil([&] { return !s.curtain->_start; }), 5.5f, 0.05f);
}

TEST(Curtain, ATransitionStartedWhilePausedRunsAndTheNextSceneIsUnpaused) {
    Stage s;
    s.curtain->OpenCurtains();
    s.SecondsUntil([&] { return !s.curtain->_start; });
    s.e.SetTimeScale(0);
    s.curtain->gameObject().SetActive(true);
    s.curtain->FadeAndLoadLevel(4, 3, true, "GameLevel");
    // The bound of this wait counts game time and cannot run out while the clock stands still, so
    // the wait relies on the transition getting under way despite the pause.
    s.SecondsUntil([&] { return s.loads > 0; });
    EXPECT_EQ(s.lastScene, "GameLevel");
    EXPECT_EQ(s.e.timeScale(), 1.0f);
    // The settings holder carries the stage settings into the level.
    const LevelSettingsManager& settings = *LevelSettingsManager::_instance;
    // All three values differ from the 0, 1 and false the holder was created with, so they can
    // only have come from the call.
    EXPECT_EQ(settings._virusLevel, 4);
    EXPECT_EQ(settings._speedLevel, 3);
    EXPECT_TRUE(settings._is6TypesEnabled);
}

TEST(Curtain, TurningDuringAMovementGoesOnFromWhereItIs) {
    Stage s;
    s.curtain->OpenCurtains();
    for (int i = 0; i < 20; ++i) s.e.Step(kDt);
    const float mid = s.cut();
    s.curtain->FadeAndLoadLevel(0, 1, false, "Other");
    s.e.Step(kDt);
    // Starting over from the open end would break the first check, and a sudden drop of 0.1 or
    // more the second.
    EXPECT_LT(s.cut(), mid);
    EXPECT_GT(s.cut(), mid - 0.1f);
}

TEST(Curtain, ASceneThatDoesNotExistEndsNothingAndOpensAgain) {
    ScreenLevel lv;
    lv.Run(1);
    CurtainsController& curtain = *CurtainsController::_instance;
    curtain.gameObject().SetActive(true);
    curtain.FadeAndLoadLevel(0, 1, false, "NoSuchScene");
    // The object goes inactive only after reopening, so this waits through the closing, the failed
    // load and the opening. The check is repeated below because RunUntil also returns at its
    // bound.
    lv.RunUntil([&] { return !curtain.gameObject().activeSelf(); }, 60 * 10);
    EXPECT_FALSE(curtain.gameObject().activeSelf());
    EXPECT_TRUE(InGameUIManager::_instance);
    EXPECT_TRUE(ScoreManager::_instance);
    EXPECT_TRUE(CanvasDontDestroyOnLoad::_instance);
    EXPECT_TRUE(VirusPackDontDestroyOnLoad::_instance);
    lv.Run(60);  // the playfield goes on with its screen
}

TEST(Curtain, ReloadsKeepTheRunsObjectsAndCopiesInTheNewSceneRemoveThemselves) {
    ScreenLevel lv;
    lv.Run(1);
    // Plain addresses are kept because a replacement would be non-null too; only the same address
    // shows that the object survived.
    InGameUIManager* ui = InGameUIManager::_instance.get();
    auto* canvas = CanvasDontDestroyOnLoad::_instance.get();
    auto* pack = VirusPackDontDestroyOnLoad::_instance.get();
    auto* curtains = CurtainsCanvasDontDestroyOnLoad::_instance.get();
    auto* score = ScoreManager::_instance.get();
    // The second round starts from what the first reload left behind, so leftovers that add up
    // would show in the counts.
    for (int reload = 0; reload < 2; ++reload) {
        lv.ui().ReLoadLevel();
        lv.RunUntil([&] { return !CurtainsController::_instance->_start; }, 60 * 10);  // closed and loaded
        lv.Run(2);
        EXPECT_EQ(InGameUIManager::_instance.get(), ui);
        EXPECT_EQ(CanvasDontDestroyOnLoad::_instance.get(), canvas);
        EXPECT_EQ(VirusPackDontDestroyOnLoad::_instance.get(), pack);
        EXPECT_EQ(CurtainsCanvasDontDestroyOnLoad::_instance.get(), curtains);
        EXPECT_EQ(ScoreManager::_instance.get(), score);
        // Passing true counts inactive objects as well, so a copy that was merely hidden would
        // still be found.
        EXPECT_EQ(lv.engine->FindObjectsOfType<InGameUIManager>(true).size(), 1u);
        EXPECT_EQ(lv.engine->CountWithTag("VirusPack"), 1);
        EXPECT_EQ(lv.engine->CountWithTag("ScoreNumbersBlock"), 1);
        EXPECT_EQ(lv.engine->CountWithTag("Controls"), 1);
        EXPECT_EQ(lv.engine->CountWithTag("Curtains"), 1);
        EXPECT_EQ(lv.ui().ControlsUI.get(), lv.engine->FindWithTag("Controls"));  // the new scene's pad
    }
    // A second curtain canvas built by hand removes itself too.
    Scenes::BuildCurtain(*lv.engine);
    lv.Run(1);
    EXPECT_EQ(CurtainsCanvasDontDestroyOnLoad::_instance.get(), curtains);
    EXPECT_EQ(lv.engine->FindObjectsOfType<CurtainsController>(true).size(), 1u);
}

TEST(LoadingCaption, StepsEveryIntervalOfGameTimeAndLeavesOtherTextsAlone) {
    engine::Engine e;
    auto make = [&e](const char* text) -> engine::ui::Text& {
        engine::GameObject& o = e.CreateObject("Caption");
        auto& t = o.AddComponent<engine::ui::Text>(text);
        o.AddComponent<LoadingTextAnimation>()._amimationSpeed = 0.5f;
        return t;
    };
    engine::ui::Text& loading = make("Loading.");
    engine::ui::Text& other = make("Please wait");
    auto runSeconds = [&e](float s) {
        // Adding a half rounds to the nearest frame, so 0.5 s gives 30 steps even if the product
        // falls slightly short.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) e.Step(kDt);
    };
    // Checked half-way between the steps, at 0.25 s, 0.75 s, ...
    runSeconds(0.25f);
    EXPECT_EQ(loading.text, "Loading.");
    const char* expect[] = {"Loading..", "Loading...", "Loading.", "Loading.."};
    for (const char* want : expect) {
        runSeconds(0.5f);
        EXPECT_EQ(loading.text, want);
    }
    // This text carries the same animation component, so it is the wording that keeps it
    // unchanged.
    EXPECT_EQ(other.text, "Please wait");
    e.SetTimeScale(0);
    runSeconds(5);
    // Five seconds would be ten steps; in a cycle of three that ends on three dots, so an
    // animation that ignored the pause could not pass by chance.
    EXPECT_EQ(loading.text, "Loading..");
}
