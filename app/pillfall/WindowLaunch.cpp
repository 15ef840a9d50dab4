#include "app/pillfall/LevelLaunch.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "Assets/SpriteNames.h"
#include "Scenes/GameLevelScene.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "Scripts/start_screen/VersusWait.h"
#include "app/pillfall/LaunchSupport.h"
#include "app/pillfall/MenuMatchmaker.h"
#include "app/pillfall/OnlineVersusWindow.h"
#include "app/pillfall/VersusLaunch.h"
#include "app/pillfall/WatchLaunch.h"
#include "app/pillfall/WatchSession.h"
#include "app/pillfall/WatchWindow.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/NullAudioDevice.h"
#include "platform/sdl/RunWindowed.h"
#include "platform/sdl/audio/SdlAudioDevice.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "runner/LevelState.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/web/RunInBrowser.h"
#endif

#ifdef __EMSCRIPTEN__
namespace {
// The page's test hook reads the game's state through this; set once the game runs.
engine::Engine* g_pageEngine = nullptr;
// The replay that has the page's frames, if any (the test hook reads how far it is).
runner::WatchSession* g_watching = nullptr;
}  // namespace

// For the page's tests: the state the headless runs print, as JSON text, valid
// until the next call. Empty before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pf_state_json() {
    static std::string text;
    text = g_pageEngine ? runner::AppStateJson(*g_pageEngine).dump() : std::string();
    return text.c_str();
}
extern "C" EMSCRIPTEN_KEEPALIVE long pf_frames_drawn() { return web::FramesDrawn(); }
// The frames the replay on the page has played of its level; -1 when none plays.
extern "C" EMSCRIPTEN_KEEPALIVE long pf_watch_frame() {
    return g_watching ? static_cast<long>(g_watching->player().frame()) : -1;
}
extern "C" EMSCRIPTEN_KEEPALIVE long pf_frames_painted() { return web::FramesPainted(); }
// When the page's loop last took a frame (ms, performance.now()'s clock): the moment the state is of.
extern "C" EMSCRIPTEN_KEEPALIVE double pf_last_frame_ms() { return web::LastFrameMs(); }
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

namespace {

// Frames a second an online match plays at: 60, or PF_VERSUS_FPS (tests play faster, against a service that does too).
double MatchPace() {
    const char* fps = std::getenv("PF_VERSUS_FPS");
    return fps ? std::clamp(std::atof(fps), 1.0, 6000.0) : 60.0;
}

// Everything the window's loop reads while it runs: the flags, the level's
// launch, the engine, the recorders, the sound device and the frame driver.
// On the desktop the loop returns before RunWindow does. In the page it runs
// on after main's steps have gone back to the browser; the exception that
// leaves them is caught by wrappers that hand each step's stack back, so the
// loop's state cannot live in any of their frames: there it is made once on
// the heap and kept for the page's life.
struct WindowGame {
    WindowGame(const AppFlags& f, LevelLaunch&& l) : flags(f), launch(std::move(l)) {}
    AppFlags flags;
    LevelLaunch launch;
    engine::Engine engine;
    runner::InputRecorder recorder;
    proof::ProofRecorder proofRecorder;
    std::unique_ptr<engine::AudioDevice> device;
    std::unique_ptr<runner::FrameDriver> driver;
    int64_t uiFrame = 0;  // the next frame of a UI script, when one drives the window
    // A game the scoreboard fetched to be watched, while it has the page's frames.
    std::unique_ptr<runner::WatchSession> watching;
    // Online versus from the Versus dialog: the search, then the match's session.
    MenuMatchmaker matchmaker{MenuMatchmaker::Options{
        [] {
            const CloudManager* online = CloudManager::_instance.get();
            return online ? online->Services() : nullptr;
        },
        [] {
            Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
            ro.audio = true;  // its music logic runs, unheard
            return std::shared_ptr<const Scenes::GameResources>(Scenes::LoadResources(ro));
        },
        MatchPace()}};
};

}  // namespace

int RunWindow(const AppFlags& flags, LevelLaunch& level) {
    auto owned = std::make_unique<WindowGame>(flags, std::move(level));
    WindowGame* game = owned.get();
    const AppFlags& f = game->flags;
    engine::Engine& engine = game->engine;
    runner::RunOptions run = RunOptionsFor(f, game->launch, game->recorder, game->proofRecorder);
    const std::shared_ptr<const Scenes::GameResources> resources = game->launch.resources;
    int status = 0;
    Scenes::RegisterScenes(engine, resources);
    if (f.directLevel || !engine.HasScene(Scenes::kStartScene)) {
        run.framesBeforeLevel = runner::PrepareLevel(engine, game->launch.level, resources);
    } else {
        engine.SeedRandom(game->launch.level.seed);
        engine.LoadScene(Scenes::kStartScene);
    }
    // Opened once the window is up: with no display there is nothing to play to, and the sound
    // card is left alone.
    const auto openAudio = [game]() -> engine::AudioDevice* {
        const Scenes::GameResources& res = *game->launch.resources;
        if (!game->flags.mute) {
            auto opened = sdl::SdlAudioDevice::Open(*res.mixer);
            if (opened.device) {
                game->device = std::move(opened.device);
            } else {
                engine::Debug::LogWarning("no sound: no audio device could be opened (" + opened.error +
                                          "); playing silent, connect one or pass --mute");
            }
        }
        if (!game->device) game->device = std::make_unique<engine::NullAudioDevice>(*res.mixer);
        return game->device.get();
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
    game->driver = std::make_unique<runner::FrameDriver>(run);
    sdl::WindowOptions wo;
    wo.atlas = resources->atlas.get();
    wo.imageEffects = resources->imageEffects;
    // A UI script drives the window too (a screenshot of a dialog several presses deep).
    wo.beforeStep = [game, ui = run.ui](engine::Engine& e) {
        if (ui) ui->Apply(game->uiFrame++, e);
        game->driver->BeforeStep(e);
    };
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
        // A game the scoreboard fetched to be watched: played back here, then the board again.
        if (CloudManager* online = CloudManager::_instance.get()) {
            if (std::optional<proof::WatchedRun> watched = online->TakeWatchRequest()) {
                runner::WatchPlay play;
                // A capture of the app that opens a replay is of the replay's frame --frames.
                if (!f.screenshot.empty() && f.frames > 0) {
                    play.screenshotPath = f.screenshot;
                    play.screenshotFrames = WindowFrames(f.frames);
                }
                auto watch = WatchResources(!f.mute);
                // Its own device while it plays (the menu's music pauses: nothing pumps its device meanwhile).
                const std::unique_ptr<engine::AudioDevice> sound = WatchSound(f.mute, *watch, resources->mixer.get());
                play.heard = sound.get();
                const runner::WatchExit how = runner::PlayWatch(fe, std::move(*watched), watch, play);
                engine.MakeCurrent();
                engine.input().Reset();  // what the watcher pressed is not the menu's
                if (how == runner::WatchExit::Quit) engine.Quit();
                return true;
            }
        }
        VersusDialog* dialog = VersusDialog::_instance.get();
        if (dialog) dialog->matchmaker = &game->matchmaker;
        // An online match the wait found: played here at the match's pace, then the menu again.
        if (VersusWait* wait = VersusWait::_instance.get(); wait && wait->TakeMatch()) {
            if (std::unique_ptr<runner::OnlineSession> session = game->matchmaker.TakeSession()) {
                runner::OnlineWindowPlay play;
                play.bindings[0] = engine.input().bindings();
                play.keys = game->matchmaker.keys();
                play.fps = game->matchmaker.fps();
                // A capture of the app that finds a match is of the match's frame --frames.
                if (!f.screenshot.empty() && f.frames > 0) {
                    play.screenshotPath = f.screenshot;
                    play.screenshotFrames = WindowFrames(f.frames);
                }
                const runner::VersusExit how = runner::PlayOnlineVersus(fe, *session, play);
                session.reset();
                engine.MakeCurrent();
                engine.input().Reset();
                if (how == runner::VersusExit::Quit) engine.Quit();
                return true;
            }
        }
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
    if (game->launch.recordRuns) wo.realTimeStepSeconds = kStandardStep;
    wo.screenshotPath = f.screenshot;
    if (!f.screenshot.empty() && !f.given.screenshotFrames && f.frames >= 0) {
        wo.screenshotFrames = WindowFrames(f.frames);
    } else {
        wo.screenshotFrames = f.screenshotFrames;
        if (f.frames >= 0) wo.maxFrames = WindowFrames(f.frames);
    }
#ifdef __EMSCRIPTEN__
    // A game the scoreboard fetched to be watched has the page's frames until the watcher leaves it.
    wo.takeFrame = [game](sdl::FrontEnd& fe, double elapsed) {
        engine::Engine& e = game->engine;
        e.MakeCurrent();
        if (!game->watching) {
            CloudManager* online = CloudManager::_instance.get();
            std::optional<proof::WatchedRun> watched = online ? online->TakeWatchRequest() : std::nullopt;
            if (!watched) return false;
            game->watching = std::make_unique<runner::WatchSession>(std::move(*watched), WatchResources());
            g_watching = game->watching.get();
        }
        const std::optional<runner::WatchExit> left = game->watching->Frame(fe, elapsed);
        if (!left) return true;
        g_watching = nullptr;
        game->watching.reset();
        e.MakeCurrent();
        e.input().Reset();  // what the watcher pressed is not the menu's
        if (*left == runner::WatchExit::Quit) e.Quit();
        return true;
    };
    WindowGame* kept = owned.release();  // the page's loop keeps it
    g_pageEngine = &kept->engine;
    status = web::RunInBrowser(engine, wo, openAudio);
#else
    status = sdl::RunWindowed(engine, wo, openAudio);
#endif
    if (!f.recordFile.empty() && !WriteFile(f.recordFile, game->recorder.Text()))
        return Fail("cannot write '" + f.recordFile + "'");
    return status;
}

}  // namespace launch
