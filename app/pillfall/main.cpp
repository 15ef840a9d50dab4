// pillfall: the game. In a window by default; --headless runs the level
// scene with a fixed step and prints its state as JSON.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/pillfall/HeadlessRunner.h"
#include "app/pillfall/LevelState.h"
#include "platform/engine/Engine.h"

namespace {

constexpr int kUsageError = 2;

int Fail(const std::string& message) {
    std::fprintf(stderr, "pillfall: %s\n", message.c_str());
    return kUsageError;
}

bool ReadFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read '" + path + "'";
        return false;
    }
    out = ss.str();
    return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Pillfall, a falling-pill puzzle game"};
    bool headless = false;
    float level = 0;
    int speed = 1;
    bool six = false;
    uint64_t seed = 1;
    std::string layoutFile, stateOut, pillList, inputFile, recordFile;
    int64_t frames = -1;
    float dt = 1.0f / 60.0f;
    bool untilEnd = false, autoplay = false;

    app.add_flag("--headless", headless, "Run without a window and print the level's state as JSON");
    app.add_option("--level", level, "Virus level, 0 to 20 (a fraction rounds half to even)");
    app.add_option("--speed", speed, "Speed: 1 low, 2 medium, 3 high");
    app.add_flag("--six-colours", six, "Six virus colours");
    app.add_option("--seed", seed, "Seed of the random source (same seed and flags, same game)");
    app.add_option("--layout", layoutFile, "A set playfield instead of the random viruses");
    app.add_option("--frames", frames, "Frames to run (with --until-end: the upper bound)")->check(CLI::NonNegativeNumber);
    app.add_option("--dt", dt, "Fixed time step in seconds")->check(CLI::Range(0.0001, 1.0));
    app.add_option("--state-out", stateOut, "Write the final state to this file instead of standard output");
    app.add_option("--pills", pillList, "Pill colours in spawn order, e.g. RB,YY,BR");
    app.add_option("--input", inputFile, "Input script: FRAME ACTION or FIRST-LAST ACTION per line");
    app.add_option("--record", recordFile, "Write the input of the run as an input script");
    app.add_flag("--until-end", untilEnd, "Stop when the level-complete or level-failed dialog shows");
    app.add_flag("--autoplay", autoplay, "Let the built-in player play");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pillfall: %s\n", e.what());
        return kUsageError;
    }

    runner::LevelOptions levelOptions;
    levelOptions.level = level;
    levelOptions.speed = speed;
    levelOptions.sixColours = six;
    levelOptions.seed = seed;
    std::string error;
    if (!layoutFile.empty()) {
        std::string text;
        if (!ReadFile(layoutFile, text, error)) return Fail(error);
        runner::LayoutResult parsed = runner::ParseLayout(text, 8, 16);
        if (!parsed.error.empty()) return Fail(layoutFile + ": " + parsed.error);
        levelOptions.layout = std::move(parsed.pieces);
    }
    if (!pillList.empty()) {
        runner::PillListResult parsed = runner::ParsePillList(pillList);
        if (!parsed.error.empty()) return Fail(parsed.error);
        levelOptions.pills = std::move(parsed.pills);
    }
    runner::InputScript script;
    if (!inputFile.empty()) {
        std::string text;
        if (!ReadFile(inputFile, text, error)) return Fail(error);
        if (std::string e = script.Parse(text); !e.empty()) return Fail(inputFile + ": " + e);
    }

    if (!headless) std::fprintf(stderr, "pillfall: the window is not built yet; running headless\n");

    engine::Engine engine;
    runner::PrepareLevel(engine, levelOptions);
    runner::InputRecorder recorder;
    runner::RunOptions run;
    run.frames = frames >= 0 ? frames : (untilEnd ? 216000 : 600);
    run.dt = dt;
    run.untilEnd = untilEnd;
    run.autoplay = autoplay;
    run.script = inputFile.empty() ? nullptr : &script;
    run.recorder = recordFile.empty() ? nullptr : &recorder;
    runner::RunLevel(engine, run);
    engine.Quit();

    if (!recordFile.empty() && !WriteFile(recordFile, recorder.Text()))
        return Fail("cannot write '" + recordFile + "'");
    const std::string state = runner::LevelStateJson(engine).dump(2) + "\n";
    if (stateOut.empty()) {
        std::fwrite(state.data(), 1, state.size(), stdout);
    } else if (!WriteFile(stateOut, state)) {
        return Fail("cannot write '" + stateOut + "'");
    }
    return 0;
}
