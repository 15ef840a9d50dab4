// A match from the command line: the same flags give the same bytes, a recording replays it, bad flags are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/support/ShellRun.h"
#include "tests/support/TempFolder.h"

namespace {

using Result = testsupport::ShellResult;

// Standard error is dropped by default, so the output can be parsed as JSON and compared byte for
// byte; withStderr merges it in for tests that read error messages. The shell splits args, so
// callers put single quotes around paths.
Result RunGame(const std::string& args, bool withStderr = false) {
    return testsupport::RunShell(std::string("'") + PILLFALL_BINARY + "' " + args + (withStderr ? " 2>&1" : " 2>/dev/null"));
}

// Each test names its own files in the program's one scratch folder.
std::string Temp(const std::string& name) {
    // Being static, the folder is made on the first call and shared by every later one.
    static const testsupport::TempFolder folder("versus-cli");
    return folder.File(name);
}

// A file that can't be opened gives an empty string, not an error, so callers must check for
// content they expect.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(VersusCli, AMatchAgainstTheComputerReplaysFromItsRecording) {
    const std::string rec = Temp("rec.txt");
    // All three runs share these flags; a different seed, level or speed in one would break the
    // byte comparison.
    const std::string flags = "--headless --seed 4 --level 2 --speed 2 --until-end";
    const Result played = RunGame(flags + " --versus cpu:medium --autoplay --record '" + rec + "'");
    ASSERT_EQ(played.code, 0);
    const auto state = nlohmann::json::parse(played.out);
    ASSERT_TRUE(state["over"]) << "the match ran to its end";
    ASSERT_EQ(state["sides"].size(), 2u);
    for (const char* field : {"grid", "score", "virusesLeft", "counts", "pill", "next", "hud", "wins"})
        EXPECT_TRUE(state["sides"][1].contains(field)) << field;
    EXPECT_GE(state["rounds"].size(), 2u);

    // This run leaves out --record, so equal bytes also show that recording doesn't alter the
    // match.
    EXPECT_EQ(RunGame(flags + " --versus cpu:medium --autoplay").out, played.out) << "same flags, same bytes";
    const std::string script = Slurp(rec);
    // The leading newline ties the match to the start of a line, where side two's entries carry
    // their p2 prefix.
    EXPECT_NE(script.find("\np2 "), std::string::npos) << "both sides are recorded";
    // Neither the computer nor the autoplayer runs here: the one script has to drive both sides.
    const Result replay = RunGame(flags + " --versus local --input '" + rec + "'");
    ASSERT_EQ(replay.code, 0);
    EXPECT_EQ(replay.out, played.out);
    std::filesystem::remove(rec);
}

TEST(VersusCli, SecondScriptDrivesSideTwo) {
    const std::string moves = Temp("moves.txt");
    // The temporary stream closes at the end of the statement, so the line is on disk before the
    // game reads it. Frames 1-200 outlast the 120 played, so left stays held throughout.
    std::ofstream(moves) << "1-200 left\n";
    const std::string flags = "--headless --versus local --level 3 --frames 120";
    const auto still = nlohmann::json::parse(RunGame(flags).out);
    const auto moved = nlohmann::json::parse(RunGame(flags + " --input2 '" + moves + "'").out);
    EXPECT_EQ(still["sides"][0]["pill"], still["sides"][1]["pill"]) << "equal levels, equal fields and pills";
    // Side two's script must not leak into side one.
    EXPECT_EQ(moved["sides"][0]["pill"], still["sides"][0]["pill"]);
    EXPECT_EQ(moved["sides"][1]["pill"][0][0], 0) << moved["sides"][1]["pill"].dump();
    std::filesystem::remove(moves);
}

TEST(VersusCli, BadFlagsAreOneLineAndExitTwo) {
    const std::string bad = Temp("bad.txt");
    std::ofstream(bad) << "p2 12 jump\n";
    // Only the path is made, never the file, which is what the "cannot read" case needs.
    const std::string missing = Temp("missing.txt");
    const struct {
        std::string args, says;
    } cases[] = {
        {"--headless --versus cpu:brutal", "cpu:easy, cpu:medium or cpu:hard"},
        {"--headless --versus someone", "expected cpu:easy"},
        {"--versus local --state-out x.json", "for a headless match"},
        {"--headless --versus local --record-versus x.txt", "--record-versus"},
        {"--headless --versus local --pills RB", "--pills"},
        {"--headless --versus local --start", "--start"},
        {"--headless --versus cpu:easy --input2 '" + bad + "'", "--input2"},
        {"--headless --versus local --input '" + bad + "'", "side two"},
        {"--headless --versus local --input2 '" + missing + "'", "cannot read"},
        {"--headless --level2 3", "--level2 is for --versus"},
        {"--headless --versus local --speed2 4", "--speed2"},
    };
    for (const auto& c : cases) {
        const Result r = RunGame(c.args, true);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
        // Exactly one newline over both streams: a usage dump or a second error would fail here.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << ": " << r.out;
    }
    std::filesystem::remove(bad);
}

}  // namespace
