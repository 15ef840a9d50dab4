#include "app/pillfall/VersusLaunch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "Scenes/GameLevelScene.h"
#include "Scripts/playfield/ControlPreferences.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/proof/LevelProof.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "app/pillfall/LaunchSupport.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdl/audio/SdlAudioDevice.h"
#include "runner/InputScript.h"
#include "runner/OnlineVersusRunner.h"

namespace launch {
namespace {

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
#endif

// A match in a window of its own. Side one is heard; side two's effects join
// it a little lower, its music stays unheard (two level tracks at once would be noise).
int RunVersusInWindow(const AppFlags& f, const runner::VersusOptions& options) {
#ifdef __EMSCRIPTEN__
    (void)options;
    (void)f;
    return Fail("--versus is not in the browser yet");
#else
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
    wo.width = f.windowWidth;
    wo.height = f.windowHeight;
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

}  // namespace

#ifndef __EMSCRIPTEN__
// The match the start screen's Versus dialog asked for, in the menu's window.
runner::VersusExit PlayVersusFromMenu(const AppFlags& f, const VersusChoice& choice, const Scenes::GameResources& app,
                                      engine::Engine& menu, sdl::FrontEnd& fe) {
    runner::VersusOptions options = runner::OptionsForChoice(choice, std::random_device{}());
    runner::VersusPlay play;
    menu.MakeCurrent();
    PlayersControls(menu.input(), LevelSettingsManager::_instance.get(), app.preferences.get(), options, play);
    play.dt = kStandardStep;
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

// An online match against another player through the service: the result
// and both fields as JSON. The player's ID token comes from PF_VERSUS_TOKEN
// (never a flag, which other users of the machine could read); PF_VERSUS_FPS
// sets the frames a second it plays at (60).
static int RunOnlineVersus(const AppFlags& f) {
    runner::OnlineVersusOptions o;
    o.url = f.versus.substr(std::string("online:").size());
    if (!f.headless) return Fail("--versus online: from the command line is headless (--headless); in the window, use the start screen's Versus");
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
int RunVersus(const AppFlags& f) {
    if (f.versus.rfind("online:", 0) == 0) return RunOnlineVersus(f);
    runner::VersusOptions options;
    // Repeatable by default headless, as a level is; a new match each time in the window.
    options.seed = f.given.seed ? f.seed : f.headless ? 1 : std::random_device{}();
    options.sixColours = f.six;
    options.sides[0].level = f.level;
    options.sides[0].speed = f.speed;
    options.sides[1].level = f.given.level2 ? f.level2 : f.level;
    options.sides[1].speed = f.given.speed2 ? f.speed2 : f.speed;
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
    const int64_t frames = f.frames >= 0 ? f.frames : (f.untilEnd ? 3 * int64_t{proof::kMaxFrames} : kDefaultFrames);
    {
        runner::VersusMatch match(options, resources);
        for (int64_t i = 0; i < frames && !match.over(); ++i) match.Step(f.dt);
        if (!f.recordFile.empty()) {
            const std::string header = runner::VersusReplayHeader(options, match.frame());
            if (!WriteFile(f.recordFile, runner::VersusScriptText(header, rec[0], rec[1])))
                return Fail("cannot write '" + f.recordFile + "'");
        }
        return PrintState(f.stateOut, match.State().dump(2) + "\n");
    }
    return 0;
}

}  // namespace launch
