/*
 * Turns the command line into an AppFlags in two passes and answers whether it asks for a level at
 * once. The first pass lets the parser fill the fields, checks single values on the way and
 * records which options were present. The second relies on that record, so it must run after the
 * first; it works out the window size and the renderer, then refuses flags that contradict each
 * other, stopping at the first problem. In both passes an empty answer means go on, and a number
 * is the exit code to stop with.
 */
#include "app/pillfall/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/pillfall/LaunchSupport.h"

namespace launch {
namespace {

// A number from lo to hi. NaN and the infinities are in no range, and a value
// too big for a float (1e300) is refused before it turns into one.
CLI::Validator NumberFromTo(double lo, double hi, const std::string& what) {
    // `what` is used twice: in the error message and as the validator's description in the help
    // text. The lambda captures its values by copy because it outlives this call and runs during
    // the parse.
    return CLI::Validator(
        [lo, hi, what](std::string& text) -> std::string {
            double value = 0;
            // The text is read as a double, so 1e300 is still finite here and fails against `hi`.
            // Both ends are allowed: with 0 to 20, the values 0 and 20 pass and 20.5 does not.
            if (CLI::detail::lexical_cast(text, value) && std::isfinite(value) && value >= lo && value <= hi) return {};
            return "must be " + what + ", not '" + text + "'";
        },
        what);
}

// A whole number, 0 or more.
CLI::Validator Count() {
    // Since -1 is refused here, the default of -1 that AppFlags gives `frames` cannot be typed,
    // and it stays distinct from a given 0.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            int64_t value = 0;
            // A fraction such as 1.5 fails the conversion to a whole number; -1 converts and then
            // fails the comparison.
            if (CLI::detail::lexical_cast(text, value) && value >= 0) return {};
            return "must be a whole number, 0 or more, not '" + text + "'";
        },
        "0 or more");
}

}  // namespace

// The fields of `f` are bound by reference, so an option that is not on the command line leaves
// its default from AppFlags in place. The option pointers are kept only to ask for their counts
// later; they belong to `app` and end with it.
std::optional<int> ParseCommandLine(int argc, char** argv, AppFlags& f) {
    CLI::App app{"Pillfall, a falling-pill puzzle game"};
    app.add_flag("--headless", f.headless, "Run without a window and print the level's state as JSON");
    // The field is a float and the range check lets fractions through, so 2.5 is kept as 2.5 here
    // and not rounded.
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
    app.add_option("--ui", f.uiFile, "A UI script (FRAME click|type|toggle|slide NAME ...), frames from the first (headless, or a window)");

    auto* versusOpt = app.add_option("--versus", f.versus,
                                     "A match of two fields: cpu:easy, cpu:medium, cpu:hard, local (two players) or online:URL (another player through the service)");
    app.add_option("--room", f.room, "Versus online: new opens a friend room (its code goes to standard error), a code joins one; without: quick match");
    auto* level2Opt = app.add_option("--level2", f.level2, "Versus: side two's virus level (default: --level)")
                          ->check(NumberFromTo(0, 20, "a number from 0 to 20"));
    auto* speed2Opt = app.add_option("--speed2", f.speed2, "Versus: side two's speed (default: --speed)")
                          ->check(NumberFromTo(1, 3, "1, 2 or 3"));
    auto* input2Opt = app.add_option("--input2", f.input2File, "Versus: side two's input script");
    auto* watchOpt = app.add_option("--watch", f.watch,
                                    "Play back the best verified run of a player on a service, URL:UID (headless: "
                                    "print each level's end)");
    app.add_option("--record-versus", f.recordVersus,
                   "Window: write the last match started from the start screen's Versus to this file (as --record writes a match)");


    try {
        // The help request is itself a kind of ParseError, so its handler has to come first. In
        // the other order --help would be printed as an error and end with the usage code.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pillfall: %s\n", e.what());
        return kUsageError;
    }
    // Counts are known only after a parse that succeeded, so this stays below the try block. The
    // value alone cannot tell: `--speed 1` leaves speed at 1, just as no flag does, but sets
    // given.speed. The designated names must keep the order in which Given declares them.
    f.given = {.level = levelOpt->count() > 0,
               .speed = speedOpt->count() > 0,
               .six = sixOpt->count() > 0,
               .seed = seedOpt->count() > 0,
               .layout = layoutOpt->count() > 0,
               .pills = pillsOpt->count() > 0,
               .scores = scoresOpt->count() > 0,
               .verifier = verifierOpt->count() > 0,
               .screenshotFrames = screenshotFramesOpt->count() > 0,
               .proofOut = proofOpt->count() > 0,
               .startScore = startScoreOpt->count() > 0,
               .versus = versusOpt->count() > 0,
               .level2 = level2Opt->count() > 0,
               .speed2 = speed2Opt->count() > 0,
               .input2 = input2Opt->count() > 0,
               .watch = watchOpt->count() > 0};
    return std::nullopt;
}

// The order of the checks decides which message a command line with several problems gets. Later
// blocks also lean on earlier ones having returned.
std::optional<int> ValidateFlags(AppFlags& f) {
    // Without --window-size the parse is skipped, and width and height keep the 0 that stands for
    // the backend's choice.
    if (!f.windowSize.empty() && !ParseWindowSize(f.windowSize, f.windowWidth, f.windowHeight))
        return Fail("--window-size: expected WIDTHxHEIGHT, each " + std::to_string(kMinWindowSide) + " to " +
                    std::to_string(kMaxWindowSide) + ", not '" + f.windowSize + "'");
    {
        // The environment is looked at only when the flag is absent or empty, so the flag wins. A
        // non-null `env` also tells the message below which of the two to blame. A variable set to
        // nothing skips the parse and leaves the kind at Automatic.
        const char* env = f.renderer.empty() ? std::getenv("PILLFALL_RENDERER") : nullptr;
        const std::string renderer = env ? env : f.renderer;
        if (!renderer.empty() && !sdl::ParseRendererKind(renderer, f.rendererKind))
            return Fail(std::string(env ? "PILLFALL_RENDERER" : "--renderer") + ": expected auto, software or gpu, not '" +
                        renderer + "'");
    }
    if (f.headless && !f.recordVersus.empty()) return Fail("--record-versus is for the window's Versus, not --headless");
    // With both flags given, the message names --fullscreen.
    if (f.headless && (f.fullscreen || !f.windowSize.empty()))
        return Fail(std::string(f.fullscreen ? "--fullscreen" : "--window-size") + " is for the window, not --headless");
    // Checked here rather than by a validator: a hidden option has no name in the parser's messages.
    if (f.screenshotFrames < 0)
        return Fail("--screenshot-frames: must be a whole number, 0 or more, not '" + std::to_string(f.screenshotFrames) + "'");
    // Pairs a flag's presence with its spelling, so that one loop can test several flags and name
    // the first one found. The order is that of the list, not of the command line: `--start
    // --six-colours --level 3` is refused over --level.
    struct Named {
        bool given;
        const char* name;
    };
    // The start scene picks its level from the stage settings: a level flag given with it would be
    // silently dropped, so it is refused instead.
    if (f.start) {
        // --seed is not in this list, so it may be given along with --start.
        for (const Named& levelFlag : {Named{f.given.level, "--level"}, Named{f.given.speed, "--speed"},
                                       Named{f.given.six, "--six-colours"}, Named{f.given.pills, "--pills"},
                                       Named{f.given.layout, "--layout"}}) {
            if (levelFlag.given)
                return Fail(std::string(levelFlag.name) +
                            " is for a level run, not --start (the start screen's stage settings choose the level)");
        }
    }
    // A proof holds the level's settings, seed and input; a set field, a pill list or another step it cannot.
    if (f.given.proofOut || f.given.startScore) {
        // Picks the first obstacle in the chain, or null when there is none. The step is compared
        // exactly, which works for the default because it is the same constant; `--dt 0.0166667`
        // is a slightly different float from 1/60 and is refused.
        const char* why = !f.headless ? "the window" : f.given.versus ? "--versus" : f.start ? "--start" : !f.layoutFile.empty() ? "--layout"
                          : !f.pillList.empty() ? "--pills" : f.dt != kStandardStep ? "--dt" : nullptr;
        if (why) return Fail(std::string(f.given.proofOut ? "--proof-out" : "--start-score") + " is for a headless level at the standard step, not " + why);
    }
    // --versus is in the list, so a command line that gets past this block with --watch has no
    // match. It then takes the else branch further down, which refuses the flags for side two as
    // well.
    if (f.given.watch) {
        for (const Named& other : {Named{f.given.level, "--level"}, Named{f.given.speed, "--speed"},
                                   Named{f.given.six, "--six-colours"}, Named{f.given.seed, "--seed"},
                                   Named{f.given.layout, "--layout"}, Named{f.given.pills, "--pills"},
                                   Named{f.given.versus, "--versus"}, Named{f.given.proofOut, "--proof-out"},
                                   Named{f.given.startScore, "--start-score"}})
            if (other.given)
                return Fail(std::string(other.name) + " is for a level run, not --watch (the run's proofs set each level)");
        if (f.start || f.autoplay || !f.inputFile.empty() || !f.uiFile.empty())
            return Fail("--watch plays the run's own input: no --start, --autoplay, --input or --ui");
    }
    // --level, --speed, --six-colours and --seed are let through, as a match uses them too.
    // --proof-out and --start-score need no test here, because the proof block above has already
    // refused them with --versus.
    if (f.given.versus) {
        for (const Named& other : {Named{f.given.pills, "--pills"}, Named{f.given.layout, "--layout"}})
            if (other.given) return Fail(std::string(other.name) + " is for a single-player level, not --versus");
        if (f.start) return Fail("--start is for the single-player app, not --versus");
        if (!f.uiFile.empty()) return Fail("--ui is for the single-player app, not --versus");
    } else {
        // Tests presence and not value, since `--level2 0` equals the default and would otherwise
        // slip by.
        for (const Named& two : {Named{f.given.level2, "--level2"}, Named{f.given.speed2, "--speed2"}, Named{f.given.input2, "--input2"}})
            if (two.given) return Fail(std::string(two.name) + " is for --versus");
    }
    return std::nullopt;
}

// Numbers and switches are tested by presence, so `--level 0` or `--seed 0` counts although it
// equals the default; file names and the pill list are tested by not being empty. A headless run
// without --start counts even with no other flag. In a window, --frames, --until-end or
// --screenshot alone does not. `afterMatch` overrules all of these, because the match's own
// --level or --seed is still set in `f` and would otherwise start a level.
bool WantsLevelStraightAway(const AppFlags& f, bool afterMatch) {
    return !afterMatch && ((f.headless && !f.start) || f.given.level || f.given.speed || f.given.six || f.given.seed ||
                           !f.layoutFile.empty() || !f.pillList.empty() || !f.inputFile.empty() || !f.recordFile.empty() ||
                           f.autoplay);
}

}  // namespace launch
