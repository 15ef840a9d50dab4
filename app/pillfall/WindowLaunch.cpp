#include "app/pillfall/LevelLaunch.h"

#include <memory>
#include <optional>
#include <string_view>

#include "Assets/SpriteNames.h"
#include "Scenes/GameLevelScene.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "app/pillfall/LaunchSupport.h"
#include "app/pillfall/VersusLaunch.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/NullAudioDevice.h"
#include "platform/sdl/RunWindowed.h"
#include "platform/sdl/audio/SdlAudioDevice.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "app/pillfall/LevelState.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/web/RunInBrowser.h"
#endif

#ifdef __EMSCRIPTEN__
namespace {
// The page's test hook reads the game's state through this; set once the game runs.
engine::Engine* g_pageEngine = nullptr;
}  // namespace

// For the page's tests: the state the headless runs print, as JSON text, valid
// until the next call. Empty before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pf_state_json() {
    static std::string text;
    text = g_pageEngine ? runner::AppStateJson(*g_pageEngine).dump() : std::string();
    return text.c_str();
}
extern "C" EMSCRIPTEN_KEEPALIVE long pf_frames_drawn() { return web::FramesDrawn(); }
extern "C" EMSCRIPTEN_KEEPALIVE long pf_frames_painted() { return web::FramesPainted(); }
// Where the active widget of that name is, in canvas units of the 540 x 960 layout, as
// {"x","y","width","height"} text; "null" when there is none. Tests click there for real.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pf_ui_rect(const char* name) {
    static std::string text;
    text = "null";
    engine::GameObject* obj = g_pageEngine && name ? g_pageEngine->Find(name) : nullptr;
    if (const auto* rect = obj ? obj->GetComponent<engine::ui::RectTransform>() : nullptr) {
        const engine::ui::Rect r = rect->CanvasRect();
        text = nlohmann::json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}.dump();
    }
    return text.c_str();
}
#endif

namespace launch {

int RunWindow(const AppFlags& f, LevelLaunch& launch) {
    engine::Engine engine;
    runner::InputRecorder recorder;
    proof::ProofRecorder proofRecorder;
    runner::RunOptions run = RunOptionsFor(f, launch, recorder, proofRecorder);
    const std::shared_ptr<const Scenes::GameResources>& resources = launch.resources;
    int status = 0;
    Scenes::RegisterScenes(engine, resources);
    if (f.directLevel || !engine.HasScene(Scenes::kStartScene)) {
        run.framesBeforeLevel = runner::PrepareLevel(engine, launch.level, resources);
    } else {
        engine.SeedRandom(launch.level.seed);
        engine.LoadScene(Scenes::kStartScene);
    }
    // Opened once the window is up: with no display there is nothing to play to, and the sound
    // card is left alone.
    std::unique_ptr<engine::AudioDevice> device;
    const auto openAudio = [&]() -> engine::AudioDevice* {
        if (!f.mute) {
            auto opened = sdl::SdlAudioDevice::Open(*resources->mixer);
            if (opened.device) {
                device = std::move(opened.device);
            } else {
                engine::Debug::LogWarning("no sound: no audio device could be opened (" + opened.error +
                                          "); playing silent, connect one or pass --mute");
            }
        }
        if (!device) device = std::make_unique<engine::NullAudioDevice>(*resources->mixer);
        return device.get();
    };
#ifndef __EMSCRIPTEN__
    // The largest pictures of the first screen are painted on other cores
    // while this one opens the window and its font.
    if (resources->atlas) {
        namespace N = Assets::SpriteNames;
        if (f.directLevel || !engine.HasScene(Scenes::kStartScene))
            resources->atlas->PaintAhead({N::LevelBackdrop, N::FieldFrame, N::FieldBackground});
        else
            resources->atlas->PaintAhead({N::StartBackdrop, N::TitleLogo});
    }
#endif
    runner::FrameDriver driver(run);
    sdl::WindowOptions wo;
    wo.atlas = resources->atlas.get();
    wo.imageEffects = resources->imageEffects;
    wo.beforeStep = [&driver](engine::Engine& e) { driver.BeforeStep(e); };
    wo.width = f.windowWidth;
    wo.height = f.windowHeight;
    // The player's last choice, unless the flags set the window (a screenshot looks the same on every machine).
    const std::shared_ptr<engine::Preferences> prefs = resources->preferences;
    const bool remembered = prefs && f.screenshot.empty() && f.windowSize.empty() && prefs->GetInt(PreferenceKeys::kFullscreen, 0) == 1;
    wo.fullscreen = f.fullscreen || remembered;
    wo.renderer = f.rendererKind;
    wo.reportFirstFrame = f.firstFrameTime;
    wo.fullscreenChanged = [prefs](bool on) {
        if (prefs) prefs->SetInt(PreferenceKeys::kFullscreen, on ? 1 : 0);
    };
    // Players' photos, decoded by the online controller.
    wo.extraSprites = [](std::string_view name) -> const engine::Image* {
        const CloudManager* online = CloudManager::_instance.get();
        return online ? online->PhotoImage(name) : nullptr;
    };
    // Scripted, recorded or bot play steps exactly, so that it replays headless frame for frame.
    // A screenshot of frame N shows the same game time on every machine.
    if (run.script || run.recorder || run.autoplay || !f.screenshot.empty()) wo.fixedStepSeconds = f.dt;
#ifndef __EMSCRIPTEN__
    // A match the start screen asked for plays in this window, between two of the menu's frames.
    wo.borrowWindow = [&](sdl::FrontEnd& fe) {
        engine.MakeCurrent();
        VersusDialog* dialog = VersusDialog::_instance.get();
        const std::optional<VersusChoice> request = dialog ? dialog->TakeRequest() : std::nullopt;
        if (!request) return false;
        const runner::VersusExit how = PlayVersusFromMenu(f, *request, *resources, engine, fe);
        engine.MakeCurrent();
        engine.input().Reset();  // what the players held in the match is not the menu's
        if (how == runner::VersusExit::Quit) engine.Quit();
        return true;
    };
#endif
    // Played by a person: steps of the standard length at the clock's pace, which a proof replays.
    if (launch.recordRuns) wo.realTimeStepSeconds = kStandardStep;
    wo.screenshotPath = f.screenshot;
    if (!f.screenshot.empty() && !f.given.screenshotFrames && f.frames >= 0) {
        wo.screenshotFrames = WindowFrames(f.frames);
    } else {
        wo.screenshotFrames = f.screenshotFrames;
        if (f.frames >= 0) wo.maxFrames = WindowFrames(f.frames);
    }
#ifdef __EMSCRIPTEN__
    g_pageEngine = &engine;
    status = web::RunInBrowser(engine, wo, openAudio);
#else
    status = sdl::RunWindowed(engine, wo, openAudio);
#endif
    if (!f.recordFile.empty() && !WriteFile(f.recordFile, recorder.Text()))
        return Fail("cannot write '" + f.recordFile + "'");
    return status;
}

}  // namespace launch
