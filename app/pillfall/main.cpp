// pillfall: the game. In a window by default; --headless runs the level
// scene with a fixed step and prints its state as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string_view>

#include "Assets/SpriteNames.h"
#include "Scenes/GameLevelScene.h"
#include "Scenes/GameResources.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/playfield/ControlPreferences.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "app/pillfall/HeadlessRunner.h"
#include "app/pillfall/LevelState.h"
#include "app/pillfall/OnlineVersusRunner.h"
#include "app/pillfall/ProofReplay.h"
#include "app/pillfall/UiScript.h"
#include "app/pillfall/VersusMatch.h"
#include "app/pillfall/VersusWindow.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/TextFile.h"
#include "platform/engine/audio/NullAudioDevice.h"
#include "platform/sdl/RendererChoice.h"
#include "platform/sdl/RunWindowed.h"
#include "platform/sdl/audio/SdlAudioDevice.h"
#include "platform/services/CloudServices.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include "platform/engine/ui/RectTransform.h"
#include "platform/web/RunInBrowser.h"
#endif

namespace {

constexpr int kUsageError = 2;

constexpr int kMinWindowSide = 100;
constexpr int kMaxWindowSide = 16384;

// "1920x1080": two whole numbers in range, nothing else.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const auto number = [](std::string_view s, int& out) {
        if (s.empty() || s.size() > 5) return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size() && out >= kMinWindowSide && out <= kMaxWindowSide;
    };
    const std::string_view all(text);
    return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "pillfall: %s\n", message.c_str());
    return kUsageError;
}

bool ReadFile(const std::string& path, std::string& out, std::string& error) {
    engine::TextFileRead read = engine::ReadTextFile(path);
    if (!read.text) {
        error = "cannot read '" + path + "': " + read.reason;
        return false;
    }
    out = std::move(*read.text);
    return true;
}

// A number from lo to hi. NaN and the infinities are in no range, and a value
// too big for a float (1e300) is refused before it turns into one.
CLI::Validator NumberFromTo(double lo, double hi, const std::string& what) {
    return CLI::Validator(
        [lo, hi, what](std::string& text) -> std::string {
            double value = 0;
            if (CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value >= lo && value <= hi) return {};
            return "must be " + what + ", not '" + text + "'";
        },
        what);
}

// A whole number, 0 or more.
CLI::Validator Count() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int64_t value = 0;
            if (CLI::detail::lexical_cast(text, value) && value >= 0) return {};
            return "must be a whole number, 0 or more, not '" + text + "'";
        },
        "0 or more");
}

// The window counts frames in an int; a larger count is as good as for ever, not cut to a small one.
int WindowFrames(int64_t frames) { return static_cast<int>(std::min<int64_t>(frames, std::numeric_limits<int>::max())); }

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

struct Flags {
    bool headless = false;
    float level = 0;
    int speed = 1;
    bool six = false;
    uint64_t seed = 0;
    std::string layoutFile, stateOut, pillList, inputFile, recordFile;
    int64_t frames = -1;
    float dt = 1.0f / 60.0f;
    bool untilEnd = false, autoplay = false;
    std::string dataDir, settingsFile, cloud;
    std::string scores = "open", verifier;
    std::string screenshot;
    int screenshotFrames = 0;
    bool mute = false;
    bool fullscreen = false;
    std::string windowSize;
    std::string renderer;
    sdl::RendererKind rendererKind = sdl::RendererKind::Automatic;
    bool firstFrameTime = false;
    bool start = false;
    std::string uiFile;
    std::string proofOut;
    int startScore = 0;
    std::string versus, input2File, recordVersus, room;
    float level2 = 0;
    int speed2 = 1;
    // Whether the player asked for a level straight away (else the window starts at the menu).
    bool directLevel = false;
};

#ifdef __EMSCRIPTEN__
// The page's test hook reads the game's state through this; set once the game runs.
engine::Engine* g_pageEngine = nullptr;
#endif

}  // namespace

// RunVersus's answer when the player left a match for the menu.
constexpr int kBackToMenu = -1;

#ifndef __EMSCRIPTEN__
// The player's keys and pads for a match in the window, and the control
// settings the players play with (the computer keeps the defaults).
void PlayersControls(const engine::Input& input, const LevelSettingsManager* settings, const engine::Preferences* prefs,
                     runner::VersusOptions& options, runner::VersusPlay& play) {
    play.bindings[0] = input.bindings();
    play.bindings[1] = prefs ? ControlPreferences::LoadSecondPlayer(*prefs) : engine::ControlBindings::Defaults(1);
    if (!settings) return;
    for (int s = 0; s < (options.sides[1].cpu ? 1 : 2); ++s) {
        options.sides[s].timing = runner::RepeatTiming{settings->_repeatDelayMs, settings->_repeatIntervalMs};
        options.sides[s].turnBack = settings->_turnBackEnabled;
        options.sides[s].hardDrop = settings->_hardDropEnabled;
    }
}

// Side one heard (samples unless muted), side two's music unheard; both in
// folders of their own, so a match never touches the player's save. `art`
// for a window of the match's own (the menu's window has its sprites).
std::array<std::shared_ptr<const Scenes::GameResources>, 2> MatchResources(bool mute, bool art) {
    Scenes::ResourceOptions heard = Scenes::ResourceOptions::Headless();
    heard.art = art;
    heard.audio = true;
    heard.samples = !mute;
    Scenes::ResourceOptions quiet = Scenes::ResourceOptions::Headless();
    quiet.audio = true;  // its music logic runs, unheard
    return {Scenes::LoadResources(heard), Scenes::LoadResources(quiet)};
}

// The match the start screen's Versus dialog asked for, in the menu's window.
runner::VersusExit PlayVersusFromMenu(const Flags& f, const VersusChoice& choice, const Scenes::GameResources& app,
                                      engine::Engine& menu, sdl::FrontEnd& fe) {
    runner::VersusOptions options = runner::OptionsForChoice(choice, std::random_device{}());
    runner::VersusPlay play;
    menu.MakeCurrent();
    PlayersControls(menu.input(), LevelSettingsManager::_instance.get(), app.preferences.get(), options, play);
    play.dt = 1.0f / 60.0f;
    play.recordPath = f.recordVersus;
    auto resources = MatchResources(f.mute, false);
    // The player's volumes come along (the menu's music itself pauses: nothing pumps its device meanwhile).
    for (const char* level : {"MusicVol", "SoundsVol"}) {
        float db = 0;
        if (app.mixer && app.mixer->GetFloat(level, db)) resources[0]->mixer->SetFloat(level, db);
    }
    std::unique_ptr<engine::AudioDevice> device;
    if (!f.mute) {
        auto opened = sdl::SdlAudioDevice::Open(*resources[0]->mixer);
        if (opened.device) device = std::move(opened.device);
        else engine::Debug::LogWarning("no sound in the match: " + opened.error);
    }
    play.heard = device.get();
    return runner::PlayVersus(fe, options, resources, play);
}
#endif

// A match in a window of its own. Side one is heard; side two's effects join
// it a little lower, its music stays unheard (two level tracks at once would be noise).
int RunVersusInWindow(const Flags& f, const runner::VersusOptions& options) {
#ifdef __EMSCRIPTEN__
    (void)options;
    (void)f;
    return Fail("--versus is not in the browser yet");
#else
    int width = 0, height = 0;
    if (!f.windowSize.empty() && !ParseWindowSize(f.windowSize, width, height))
        return Fail("--window-size: expected WIDTHxHEIGHT, each " + std::to_string(kMinWindowSide) + " to " +
                    std::to_string(kMaxWindowSide) + ", not '" + f.windowSize + "'");
    if (!f.stateOut.empty()) return Fail("--state-out is for a headless match");
    std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources = MatchResources(f.mute, true);
    runner::VersusOptions withControls = options;
    runner::VersusPlay play;
    play.recordPath = f.recordFile;
    {
        // The player's own controls, read from the data folder and nothing written there.
        auto folder = engine::DataFolder::Resolve(f.dataDir, engine::DataFolder::SystemEnvironment());
        std::shared_ptr<const Scenes::GameResources> player;
        if (folder) {
            Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
            ro.dataFolder = *folder;
            player = Scenes::LoadResources(ro);
        }
        engine::Engine controls;
        LevelSettingsManager& settings =
            Scenes::CreateLevelSettings(controls, 0, 1, false, player ? player->preferences.get() : nullptr);
        PlayersControls(controls.input(), &settings, player ? player->preferences.get() : nullptr, withControls, play);
    }
    std::unique_ptr<engine::AudioDevice> device;
    const auto openAudio = [&]() -> engine::AudioDevice* {
        if (f.mute) return nullptr;
        auto opened = sdl::SdlAudioDevice::Open(*resources[0]->mixer);
        if (!opened.device) {
            engine::Debug::LogWarning("no sound: no audio device could be opened (" + opened.error + ")");
            return nullptr;
        }
        device = std::move(opened.device);
        return device.get();
    };
    sdl::WindowOptions wo;
    wo.atlas = resources[0]->atlas.get();
    wo.imageEffects = resources[0]->imageEffects;
    wo.width = width;
    wo.height = height;
    wo.fullscreen = f.fullscreen;
    wo.renderer = f.rendererKind;
    play.dt = f.dt;
    play.screenshotPath = f.screenshot;
    play.screenshotFrames = f.frames >= 0 ? WindowFrames(f.frames) : f.screenshotFrames;
    // --until-end with a capture: the match's result screen.
    play.screenshotAtEnd = f.untilEnd && !f.screenshot.empty();
    if (play.screenshotAtEnd && f.frames < 0) play.screenshotFrames = 0;
    if (f.screenshot.empty() && f.frames >= 0) play.maxFrames = WindowFrames(f.frames);
    switch (runner::RunVersusWindow(withControls, resources, wo, openAudio, play)) {
        case runner::VersusExit::Quit: return 0;
        case runner::VersusExit::Menu: return kBackToMenu;
        case runner::VersusExit::Failed: return 1;
    }
    return 0;
#endif
}

// An online match against another player through the service: the result
// and both fields as JSON. The player's ID token comes from PF_VERSUS_TOKEN
// (never a flag, which other users of the machine could read); PF_VERSUS_FPS
// sets the frames a second it plays at (60).
int RunOnlineVersus(const Flags& f) {
    runner::OnlineVersusOptions o;
    o.url = f.versus.substr(std::string("online:").size());
    if (!f.headless) return Fail("--versus online: is headless for now (--headless)");
    const char* token = std::getenv("PF_VERSUS_TOKEN");
    if (!token || !*token) return Fail("--versus online: needs the player's ID token in PF_VERSUS_TOKEN");
    o.token = token;
    o.room = f.room;
    // Tests and load clients play faster than real time.
    if (const char* fps = std::getenv("PF_VERSUS_FPS")) o.fps = std::clamp(std::atof(fps), 1.0, 6000.0);
    o.onRoom = [](const std::string& code) {
        std::fprintf(stderr, "pillfall: room code %s\n", code.c_str());
        std::fflush(stderr);
    };
    if (f.autoplay && !f.inputFile.empty()) return Fail("--autoplay plays the field: give --input or --autoplay, not both");
    runner::InputScript script;
    if (!f.inputFile.empty()) {
        std::string text, error;
        if (!ReadFile(f.inputFile, text, error)) return Fail(error);
        if (std::string e = script.Parse(text); !e.empty()) return Fail(f.inputFile + ": " + e);
        o.script = &script;
    }
    o.autoplay = f.autoplay || f.inputFile.empty();
    if (f.frames > 0) o.maxSeconds = static_cast<double>(f.frames) / 60.0;
    const runner::OnlineVersusResult r = runner::PlayOnline(o);
    const std::string state = runner::OnlineResultJson(r).dump(2) + "\n";
    if (f.stateOut.empty()) {
        std::fwrite(state.data(), 1, state.size(), stdout);
    } else if (!WriteFile(f.stateOut, state)) {
        return Fail("cannot write '" + f.stateOut + "'");
    }
    if (!r.finished) return Fail("online match: " + r.error);
    return 0;
}

// A headless match: both sides' states and the rounds, as JSON.
int RunVersus(const Flags& f, bool level2Set, bool speed2Set, bool seedSet) {
    if (f.versus.rfind("online:", 0) == 0) return RunOnlineVersus(f);
    runner::VersusOptions options;
    // Repeatable by default headless, as a level is; a new match each time in the window.
    options.seed = seedSet ? f.seed : f.headless ? 1 : std::random_device{}();
    options.sixColours = f.six;
    options.sides[0].level = f.level;
    options.sides[0].speed = f.speed;
    options.sides[1].level = level2Set ? f.level2 : f.level;
    options.sides[1].speed = speed2Set ? f.speed2 : f.speed;
    options.sides[0].autoplay = f.autoplay;
    std::string opponent = f.versus;
    if (opponent.rfind("cpu:", 0) == 0) {
        auto strength = runner::Autoplayer::StrengthNamed(opponent.substr(4), options.seed ^ 0x5eedc0deULL);
        if (!strength) return Fail("--versus: the computer is cpu:easy, cpu:medium or cpu:hard, not '" + opponent + "'");
        options.sides[1].cpu = strength;
        if (!f.input2File.empty()) return Fail("--input2 is for --versus local (the computer plays side two)");
    } else if (opponent != "local") {
        return Fail("--versus: expected cpu:easy, cpu:medium, cpu:hard or local, not '" + opponent + "'");
    }
    if (f.autoplay && !f.inputFile.empty()) return Fail("--autoplay plays side one: give --input or --autoplay, not both");
    runner::InputScript first, second;
    std::string error;
    if (!f.inputFile.empty()) {
        std::string text;
        if (!ReadFile(f.inputFile, text, error)) return Fail(error);
        if (std::string e = runner::ParseVersusScript(text, first, second); !e.empty()) return Fail(f.inputFile + ": " + e);
        options.sides[0].script = &first;
        options.sides[1].script = &second;
    }
    // A replay plays with the timing and the actions it was recorded with.
    for (const auto& [side, script] : {std::pair{0, &first}, std::pair{1, &second}}) {
        if (!options.sides[side].script) continue;
        options.sides[side].timing = script->timing();
        options.sides[side].turnBack = script->Uses(runner::kTurnBack);
        options.sides[side].hardDrop = script->Uses(runner::kDrop);
    }
    runner::InputScript second2;
    if (!f.input2File.empty()) {
        std::string text;
        if (!ReadFile(f.input2File, text, error)) return Fail(error);
        if (std::string e = second2.Parse(text); !e.empty()) return Fail(f.input2File + ": " + e);
        options.sides[1].script = &second2;
    }
    if (options.sides[1].cpu) options.sides[1].script = nullptr;
    runner::InputRecorder rec[2];
    if (!f.recordFile.empty()) {
        options.sides[0].recorder = &rec[0];
        options.sides[1].recorder = &rec[1];
    }
    if (!f.headless) return RunVersusInWindow(f, options);
    std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources;
    for (auto& r : resources) {
        Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
        ro.audio = true;  // silent, but the music logic runs as in the window
        ro.servicesInline = true;
        r = Scenes::LoadResources(ro);
    }
    const int64_t frames = f.frames >= 0 ? f.frames : (f.untilEnd ? 3 * 216000 : 600);
    {
        runner::VersusMatch match(options, resources);
        for (int64_t i = 0; i < frames && !match.over(); ++i) match.Step(f.dt);
        if (!f.recordFile.empty()) {
            const std::string header = runner::VersusReplayHeader(options, match.frame());
            if (!WriteFile(f.recordFile, runner::VersusScriptText(header, rec[0], rec[1])))
                return Fail("cannot write '" + f.recordFile + "'");
        }
        const std::string state = match.State().dump(2) + "\n";
        if (f.stateOut.empty()) {
            std::fwrite(state.data(), 1, state.size(), stdout);
        } else if (!WriteFile(f.stateOut, state)) {
            return Fail("cannot write '" + f.stateOut + "'");
        }
    }
    return 0;
}

#ifdef __EMSCRIPTEN__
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

int main(int argc, char** argv) {
    CLI::App app{"Pillfall, a falling-pill puzzle game"};
    Flags f;
    app.add_flag("--headless", f.headless, "Run without a window and print the level's state as JSON");
    auto* levelOpt = app.add_option("--level", f.level, "Virus level, 0 to 20 (a fraction rounds half to even)")
                         ->check(NumberFromTo(0, 20, "a number from 0 to 20"));
    auto* speedOpt = app.add_option("--speed", f.speed, "Speed: 1 low, 2 medium, 3 high")
                         ->check(NumberFromTo(1, 3, "1, 2 or 3"));
    auto* sixOpt = app.add_flag("--six-colours", f.six, "Six virus colours");
    auto* seedOpt = app.add_option("--seed", f.seed, "Seed of the random source (same seed and flags, same game)");
    auto* layoutOpt = app.add_option("--layout", f.layoutFile, "A set playfield instead of the random viruses");
    app.add_option("--frames", f.frames,
                   "Frames to run (with --until-end: the upper bound; with --screenshot: the frame to save)")
        ->check(Count());
    app.add_option("--dt", f.dt, "Fixed time step in seconds, 0.0001 to 1")
        ->check(NumberFromTo(0.0001, 1.0, "a number of seconds from 0.0001 to 1"));
    app.add_option("--state-out", f.stateOut, "Write the final state to this file instead of standard output");
    auto* pillsOpt = app.add_option("--pills", f.pillList, "Pill colours in spawn order, e.g. RB,YY,BR");
    app.add_option("--input", f.inputFile, "Input script: FRAME ACTION or FIRST-LAST ACTION per line");
    app.add_option("--record", f.recordFile, "Write the input of the run as an input script");
    app.add_flag("--until-end", f.untilEnd, "Stop when the level-complete or level-failed dialog shows");
    app.add_flag("--autoplay", f.autoplay, "Let the built-in player play");
    app.add_option("--data-dir", f.dataDir, "Folder for saves and preferences (default: the per-user data folder)");
    app.add_option("--settings", f.settingsFile, "Settings file (JSON)");
    app.add_option("--cloud", f.cloud, "Cloud service: embedded (default), off, or an http(s) address");
    auto* scoresOpt = app.add_option("--scores", f.scores,
                                     "The embedded service's board: open (the game writes its best score) or verified "
                                     "(only scores the service replayed from a run's proofs)")
                          ->check(CLI::IsMember({"open", "verified"}))
                          ->capture_default_str();
    auto* verifierOpt = app.add_option("--verifier", f.verifier,
                                       "With --scores verified: the verifier program (default: pillfall-verify beside the game)");
    app.add_option("--screenshot", f.screenshot, "Window: save a PNG of frame --frames (default: the first) and quit");
    // The older spelling of --frames for a screenshot; kept for scripts that use it.
    auto* screenshotFramesOpt =
        app.add_option("--screenshot-frames", f.screenshotFrames)->group("");
    app.add_flag("--mute", f.mute, "Window: no sound device, nothing synthesized");
    app.add_flag("--fullscreen", f.fullscreen, "Window: fill the screen (F11 or Alt+Enter toggles it)");
    app.add_option("--window-size", f.windowSize, "Window: its size in points, WIDTHxHEIGHT (e.g. 1920x1080)");
    app.add_option("--renderer", f.renderer,
                   "Window: auto (GL on a GPU, software where GL would run on the CPU), software or gpu; "
                   "default $PILLFALL_RENDERER, else auto");
    app.add_flag("--first-frame-time", f.firstFrameTime,
                 "Window: print when the first frame was presented (seconds on the monotonic clock)");
    auto* proofOpt = app.add_option("--proof-out", f.proofOut, "Headless: write the level's proof (for the service's verifier)");
    auto* startScoreOpt = app.add_option("--start-score", f.startScore, "Headless: the score the level starts from (a run's later levels)")
                              ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    app.add_flag("--start", f.start, "Headless: run the whole app from the start scene, as a launch does");
    app.add_option("--ui", f.uiFile, "Headless: a UI script (FRAME click|type|toggle|slide NAME ...), frames from the first");

    auto* versusOpt = app.add_option("--versus", f.versus,
                                     "A match of two fields: cpu:easy, cpu:medium, cpu:hard, local (two players) or online:URL (another player through the service)");
    app.add_option("--room", f.room, "Versus online: new opens a friend room (its code goes to standard error), a code joins one; without: quick match");
    auto* level2Opt = app.add_option("--level2", f.level2, "Versus: side two's virus level (default: --level)")
                          ->check(NumberFromTo(0, 20, "a number from 0 to 20"));
    auto* speed2Opt = app.add_option("--speed2", f.speed2, "Versus: side two's speed (default: --speed)")
                          ->check(NumberFromTo(1, 3, "1, 2 or 3"));
    auto* input2Opt = app.add_option("--input2", f.input2File, "Versus: side two's input script");
    app.add_option("--record-versus", f.recordVersus,
                   "Window: write the last match started from the start screen's Versus to this file (as --record writes a match)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pillfall: %s\n", e.what());
        return kUsageError;
    }
    int windowWidth = 0, windowHeight = 0;
    if (!f.windowSize.empty() && !ParseWindowSize(f.windowSize, windowWidth, windowHeight))
        return Fail("--window-size: expected WIDTHxHEIGHT, each " + std::to_string(kMinWindowSide) + " to " +
                    std::to_string(kMaxWindowSide) + ", not '" + f.windowSize + "'");
    {
        const char* env = f.renderer.empty() ? std::getenv("PILLFALL_RENDERER") : nullptr;
        const std::string renderer = env ? env : f.renderer;
        if (!renderer.empty() && !sdl::ParseRendererKind(renderer, f.rendererKind))
            return Fail(std::string(env ? "PILLFALL_RENDERER" : "--renderer") + ": expected auto, software or gpu, not '" +
                        renderer + "'");
    }
    if (f.headless && !f.recordVersus.empty()) return Fail("--record-versus is for the window's Versus, not --headless");
    if (f.headless && (f.fullscreen || !f.windowSize.empty()))
        return Fail(std::string(f.fullscreen ? "--fullscreen" : "--window-size") + " is for the window, not --headless");
    // Checked here rather than by a validator: a hidden option has no name in the parser's messages.
    if (f.screenshotFrames < 0)
        return Fail("--screenshot-frames: must be a whole number, 0 or more, not '" + std::to_string(f.screenshotFrames) + "'");
    // The start scene picks its level from the stage settings: a level flag given with it would be
    // silently dropped, so it is refused instead.
    if (f.start) {
        for (const CLI::Option* levelFlag : {levelOpt, speedOpt, sixOpt, pillsOpt, layoutOpt}) {
            if (levelFlag->count())
                return Fail(levelFlag->get_name() + " is for a level run, not --start (the start screen's stage settings choose the level)");
        }
    }
    // A proof holds the level's settings, seed and input; a set field, a pill list or another step it cannot.
    if (proofOpt->count() || startScoreOpt->count()) {
        const char* why = !f.headless ? "the window" : versusOpt->count() ? "--versus" : f.start ? "--start" : !f.layoutFile.empty() ? "--layout"
                          : !f.pillList.empty() ? "--pills" : f.dt != 1.0f / 60.0f ? "--dt" : nullptr;
        if (why) return Fail(std::string(proofOpt->count() ? "--proof-out" : "--start-score") + " is for a headless level at the standard step, not " + why);
    }

    bool menuAfterVersus = false;
    if (versusOpt->count()) {
        for (const CLI::Option* other : {pillsOpt, layoutOpt})
            if (other->count()) return Fail(other->get_name() + " is for a single-player level, not --versus");
        if (f.start) return Fail("--start is for the single-player app, not --versus");
        if (!f.uiFile.empty()) return Fail("--ui is for the single-player app, not --versus");
        const int versus = RunVersus(f, level2Opt->count() > 0, speed2Opt->count() > 0, seedOpt->count() > 0);
        if (versus != kBackToMenu) return versus;
        // The menu after a match: the match's own flags stay with it.
        menuAfterVersus = true;
        f.autoplay = false;
        f.inputFile.clear();
        f.recordFile.clear();  // the match's recording is written; the menu records nothing over it
    }
    for (const CLI::Option* two : {level2Opt, speed2Opt, input2Opt})
        if (two->count() && !menuAfterVersus) return Fail(two->get_name() + " is for --versus");
    f.directLevel = !menuAfterVersus && ((f.headless && !f.start) || levelOpt->count() || speedOpt->count() || sixOpt->count() || seedOpt->count() ||
                    !f.layoutFile.empty() || !f.pillList.empty() || !f.inputFile.empty() || !f.recordFile.empty() ||
                    f.autoplay);

    // Settings: built-in defaults, then the settings file, then the flags.
    // A file named with --settings must be read; the default one may be missing or unreadable.
    std::optional<std::string> settingsFile;
    auto settingsRole = engine::Settings::FileRole::Named;
    if (!f.settingsFile.empty()) {
        settingsFile = f.settingsFile;
    } else {
        settingsFile = engine::Settings::DefaultFile(engine::DataFolder::SystemEnvironment());
        settingsRole = engine::Settings::FileRole::Default;
    }
    std::vector<std::pair<std::string, std::string>> overrides;
    if (!f.dataDir.empty()) overrides.emplace_back(std::string(engine::Settings::kDataFolder), f.dataDir);
    if (!f.cloud.empty()) overrides.emplace_back(std::string(engine::Settings::kCloudEndpoint), f.cloud);
    std::string settingsWarning;
    engine::SettingsResult loaded = engine::Settings::Load(settingsFile, overrides, settingsRole, &settingsWarning);
    if (!loaded) return Fail(loaded.error);
    if (!settingsWarning.empty()) engine::Debug::LogWarning(settingsWarning);
    // A server keeps its own board; only the game's own service takes the game's word for it.
    if (scoresOpt->count() && loaded.settings->cloudEndpoint.mode != engine::CloudMode::Embedded)
        return Fail("--scores sets the embedded service's board; a server named by --cloud keeps its own, and an off cloud has none");
    if (verifierOpt->count() && f.scores != "verified") return Fail("--verifier is for --scores verified");
    std::string embeddedVerifier;
    if (f.scores == "verified") {
        std::string problem;
        embeddedVerifier = services::FindVerifier(f.verifier, problem).string();
        if (embeddedVerifier.empty()) return Fail("--scores verified: " + problem);
    }

    runner::LevelOptions levelOptions;
    levelOptions.level = f.level;
    levelOptions.speed = f.speed;
    levelOptions.sixColours = f.six;
    levelOptions.startScore = f.startScore;
    // A window game without a seed is a new game each time; headless runs are repeatable by default.
    levelOptions.seed = seedOpt->count() ? f.seed : f.headless ? 1 : std::random_device{}();
    std::string error;
    if (!f.layoutFile.empty()) {
        std::string text;
        if (!ReadFile(f.layoutFile, text, error)) return Fail(error);
        runner::LayoutResult parsed = runner::ParseLayout(text, Scenes::kFieldWidth, Scenes::kFieldHeight);
        if (!parsed.error.empty()) return Fail(f.layoutFile + ": " + parsed.error);
        levelOptions.layout = std::move(parsed.pieces);
    }
    if (!f.pillList.empty()) {
        runner::PillListResult parsed = runner::ParsePillList(f.pillList);
        if (!parsed.error.empty()) return Fail(parsed.error);
        levelOptions.pills = std::move(parsed.pills);
    }
    runner::UiScript uiScript;
    if (!f.uiFile.empty()) {
        std::string text;
        if (!ReadFile(f.uiFile, text, error)) return Fail(error);
        if (std::string e = uiScript.Parse(text); !e.empty()) return Fail(f.uiFile + ": " + e);
    }
    runner::InputScript script;
    if (!f.inputFile.empty()) {
        std::string text;
        if (!ReadFile(f.inputFile, text, error)) return Fail(error);
        if (std::string e = script.Parse(text); !e.empty()) return Fail(f.inputFile + ": " + e);
        // A replay plays with the timing and the actions it was recorded with.
        levelOptions.timing = script.timing();
        levelOptions.turnBack = script.Uses(runner::kTurnBack);
        levelOptions.hardDrop = script.Uses(runner::kDrop);
    }

    // A headless run touches a data folder only when one is named.
    // Headless draws nothing but keeps its music, so the music logic runs as in the window.
    // Nothing is drawn headless: the halves' glide, the cells' pictures and their kill bursts, which
    // only change what is drawn, are left out as the verifier leaves them out (same states).
    Scenes::ResourceOptions ro = f.headless ? Scenes::ResourceOptions::Verifier() : Scenes::ResourceOptions{};
    ro.audio = true;
    // A muted window has nothing to play to: its clips are lengths, as headless.
    if (f.mute) ro.samples = false;
    ro.servicesInline = f.headless;
    ro.embeddedVerifier = embeddedVerifier;
    // The window (and the page) plays its levels as runs, each recorded as a proof at the
    // standard step; a headless run plays the seed it was given.
    ro.runs = !f.headless && f.dt == 1.0f / 60.0f;
    ro.settings = *loaded.settings;
    if (!f.headless || !ro.settings.dataFolder.empty()) {
        auto folder = engine::DataFolder::Resolve(ro.settings.dataFolder, engine::DataFolder::SystemEnvironment());
        if (!folder) return Fail("no data folder: set --data-dir or HOME");
        ro.dataFolder = *folder;
    }
    auto resources = Scenes::LoadResources(ro);
    levelOptions.online = !ro.dataFolder.empty();

    engine::Engine engine;
    runner::InputRecorder recorder;
    recorder.SetHeader("replay with: pillfall --headless --seed " + std::to_string(levelOptions.seed) + " --level " +
                       std::to_string(f.level) + " --speed " + std::to_string(f.speed) + (f.six ? " --six-colours" : "") +
                       (f.pillList.empty() ? "" : " --pills " + f.pillList) + " --input FILE");
    runner::RunOptions run;
    run.frames = f.frames >= 0 ? f.frames : (f.untilEnd ? 216000 : 600);
    run.dt = f.dt;
    run.untilEnd = f.untilEnd;
    run.autoplay = f.autoplay;
    run.script = f.inputFile.empty() ? nullptr : &script;
    run.recorder = f.recordFile.empty() ? nullptr : &recorder;
    run.ui = f.uiFile.empty() ? nullptr : &uiScript;
    run.recordRuns = ro.runs;
    proof::ProofRecorder proofRecorder;
    run.proofRecorder = f.proofOut.empty() ? nullptr : &proofRecorder;

    int status = 0;
    if (f.headless) {
        if (f.start) {
            Scenes::RegisterScenes(engine, resources);
            engine.SeedRandom(levelOptions.seed);
            engine.LoadScene(Scenes::kStartScene);
            run.levelFramesFromLoad = true;
        } else {
            run.framesBeforeLevel = runner::PrepareLevel(engine, levelOptions, resources);
        }
        engine::NullAudioDevice device(*resources->mixer);
        run.audio = &device;
        const int64_t stepped = runner::RunLevel(engine, run);
        if (!f.proofOut.empty()) {
            runner::ProofLevel level{static_cast<uint8_t>(std::nearbyint(f.level)), static_cast<uint8_t>(f.speed),
                                     f.six, levelOptions.seed, static_cast<uint32_t>(f.startScore)};
            // The controls the level ran with (an input script's timing and optional actions, as the level took them).
            if (const LevelSettingsManager* played = LevelSettingsManager::_instance.get()) {
                level.repeatDelayMs = static_cast<uint16_t>(played->_repeatDelayMs);
                level.repeatIntervalMs = static_cast<uint16_t>(played->_repeatIntervalMs);
                level.turnBack = played->_turnBackEnabled;
                level.hardDrop = played->_hardDropEnabled;
            }
            if (!WriteFile(f.proofOut, proof::Encode(runner::ProofOfRun(level, proofRecorder, stepped))))
                return Fail("cannot write '" + f.proofOut + "'");
        }
        engine.Quit();
    } else {
        Scenes::RegisterScenes(engine, resources);
        if (f.directLevel || !engine.HasScene(Scenes::kStartScene)) {
            run.framesBeforeLevel = runner::PrepareLevel(engine, levelOptions, resources);
        } else {
            engine.SeedRandom(levelOptions.seed);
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
        wo.width = windowWidth;
        wo.height = windowHeight;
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
        if (ro.runs) wo.realTimeStepSeconds = 1.0f / 60.0f;
        wo.screenshotPath = f.screenshot;
        if (!f.screenshot.empty() && !screenshotFramesOpt->count() && f.frames >= 0) {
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
    }

    if (!f.recordFile.empty() && !WriteFile(f.recordFile, recorder.Text()))
        return Fail("cannot write '" + f.recordFile + "'");
    if (!f.headless) return status;
    const std::string state = (f.start ? runner::AppStateJson(engine) : runner::LevelStateJson(engine)).dump(2) + "\n";
    if (f.stateOut.empty()) {
        std::fwrite(state.data(), 1, state.size(), stdout);
    } else if (!WriteFile(f.stateOut, state)) {
        return Fail("cannot write '" + f.stateOut + "'");
    }
    return 0;
}
