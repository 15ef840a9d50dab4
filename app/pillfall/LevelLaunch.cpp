#include "app/pillfall/LevelLaunch.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Scenes/GameLevelScene.h"
#include "app/pillfall/LaunchSupport.h"
#include "runner/LevelLayout.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/services/CloudServices.h"

namespace launch {

namespace {

// Settings: built-in defaults, then the settings file, then the flags; and the verifier
// program, for a verified board. A file named with --settings must be read; the default
// one may be missing or unreadable.
std::optional<int> LoadSettings(const AppFlags& f, engine::Settings& settings, std::string& verifier) {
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
    settings = *loaded.settings;
    if (!settingsWarning.empty()) engine::Debug::LogWarning(settingsWarning);
    // A server keeps its own board; only the game's own service takes the game's word for it.
    if (f.given.scores && loaded.settings->cloudEndpoint.mode != engine::CloudMode::Embedded)
        return Fail("--scores sets the embedded service's board; a server named by --cloud keeps its own, and an off cloud has none");
    if (f.given.verifier && f.scores != "verified") return Fail("--verifier is for --scores verified");
    if (f.scores == "verified") {
        std::string problem;
        verifier = services::FindVerifier(f.verifier, problem).string();
        if (verifier.empty()) return Fail("--scores verified: " + problem);
    }
    return std::nullopt;
}

// The level's own flags and files: its settings and seed, a set field, a pill list, the scripts.
std::optional<int> ReadLevel(const AppFlags& f, LevelLaunch& launch) {
    launch.level.level = f.level;
    launch.level.speed = f.speed;
    launch.level.sixColours = f.six;
    launch.level.startScore = f.startScore;
    // A window game without a seed is a new game each time; headless runs are repeatable by default.
    launch.level.seed = f.given.seed ? f.seed : f.headless ? 1 : std::random_device{}();
    std::string error;
    if (!f.layoutFile.empty()) {
        std::string text;
        if (!ReadFile(f.layoutFile, text, error)) return Fail(error);
        runner::LayoutResult parsed = runner::ParseLayout(text, Scenes::kFieldWidth, Scenes::kFieldHeight);
        if (!parsed.error.empty()) return Fail(f.layoutFile + ": " + parsed.error);
        launch.level.layout = std::move(parsed.pieces);
    }
    if (!f.pillList.empty()) {
        runner::PillListResult parsed = runner::ParsePillList(f.pillList);
        if (!parsed.error.empty()) return Fail(parsed.error);
        launch.level.pills = std::move(parsed.pills);
    }
    if (!f.uiFile.empty()) {
        std::string text;
        if (!ReadFile(f.uiFile, text, error)) return Fail(error);
        if (std::string e = launch.ui.Parse(text); !e.empty()) return Fail(f.uiFile + ": " + e);
    }
    if (!f.inputFile.empty()) {
        std::string text;
        if (!ReadFile(f.inputFile, text, error)) return Fail(error);
        if (std::string e = launch.script.Parse(text); !e.empty()) return Fail(f.inputFile + ": " + e);
        // A replay plays with the timing and the actions it was recorded with.
        launch.level.timing = launch.script.timing();
        launch.level.turnBack = launch.script.Uses(runner::kTurnBack);
        launch.level.hardDrop = launch.script.Uses(runner::kDrop);
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> PrepareLevelLaunch(const AppFlags& f, LevelLaunch& launch) {
    engine::Settings settings;
    std::string verifier;
    if (const std::optional<int> refused = LoadSettings(f, settings, verifier)) return refused;
    if (const std::optional<int> refused = ReadLevel(f, launch)) return refused;

    // A headless run touches a data folder only when one is named.
    // Headless draws nothing but keeps its music, so the music logic runs as in the window.
    // Nothing is drawn headless: the halves' glide, the cells' pictures and their kill bursts, which
    // only change what is drawn, are left out as the verifier leaves them out (same states).
    Scenes::ResourceOptions ro = f.headless ? Scenes::ResourceOptions::Verifier() : Scenes::ResourceOptions{};
    ro.audio = true;
    // A muted window has nothing to play to: its clips are lengths, as headless.
    if (f.mute) ro.samples = false;
    ro.servicesInline = f.headless;
    ro.embeddedVerifier = verifier;
    // The window (and the page) plays its levels as runs, each recorded as a proof at the
    // standard step; a headless run plays the seed it was given.
    ro.runs = !f.headless && f.dt == kStandardStep;
    // The window and the page play verified runs back from the scoreboard.
    ro.watchRuns = !f.headless;
    ro.settings = settings;
    if (!f.headless || !ro.settings.dataFolder.empty()) {
        auto folder = engine::DataFolder::Resolve(ro.settings.dataFolder, engine::DataFolder::SystemEnvironment());
        if (!folder) return Fail("no data folder: set --data-dir or HOME");
        ro.dataFolder = *folder;
    }
    launch.resources = Scenes::LoadResources(ro);
    launch.level.online = !ro.dataFolder.empty();
    launch.recordRuns = ro.runs;
    return std::nullopt;
}

runner::RunOptions RunOptionsFor(const AppFlags& f, const LevelLaunch& launch, runner::InputRecorder& recorder,
                                 proof::ProofRecorder& proofRecorder) {
    recorder.SetHeader("replay with: pillfall --headless --seed " + std::to_string(launch.level.seed) + " --level " +
                       std::to_string(f.level) + " --speed " + std::to_string(f.speed) + (f.six ? " --six-colours" : "") +
                       (f.pillList.empty() ? "" : " --pills " + f.pillList) + " --input FILE");
    runner::RunOptions run;
    run.frames = f.frames >= 0 ? f.frames : (f.untilEnd ? int64_t{proof::kMaxFrames} : kDefaultFrames);
    run.dt = f.dt;
    run.untilEnd = f.untilEnd;
    run.autoplay = f.autoplay;
    run.script = f.inputFile.empty() ? nullptr : &launch.script;
    run.recorder = f.recordFile.empty() ? nullptr : &recorder;
    run.ui = f.uiFile.empty() ? nullptr : &launch.ui;
    run.recordRuns = launch.recordRuns;
    run.proofRecorder = f.proofOut.empty() ? nullptr : &proofRecorder;
    return run;
}

}  // namespace launch
