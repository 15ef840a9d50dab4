// A match recorded in the window is the match the headless runner plays: the
// window's recording is the headless one, byte for byte, and replayed it gives
// the headless match's state.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AppRun.h"
#include "tests/support/TempFolder.h"

namespace windowtest {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The headless program's standard output.
std::string Headless(const std::string& dir, const std::string& args) {
    const std::string out = dir + "/state.json";
    const std::string command = std::string("'") + PILLFALL_BINARY + "' --headless " + args + " > '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Slurp(out);
}

}  // namespace

TEST(VersusRecord, AWindowMatchReplaysHeadlessExactly) {
    testsupport::TempFolder dir;
    const std::string window = dir / "window.txt", headless = dir / "headless.txt";
    // Side one idle, the computer on side two; a capture run steps flat out at the fixed step (a small
    // window: the software renderer draws every frame).
    const AppResult r = RunApp("", {"--versus", "cpu:hard", "--level", "3", "--level2", "1", "--speed2", "3", "--seed", "21",
                                    "--mute", "--window-size", "320x240", "--record", window, "--screenshot", dir / "shot.png",
                                    "--frames", "500"},
                               dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string recorded = Slurp(window);
    ASSERT_NE(recorded.find("p2 "), std::string::npos) << "the computer moved: " << recorded;
    EXPECT_NE(recorded.find("--frames 500"), std::string::npos) << recorded;

    const std::string match = "--versus cpu:hard --level 3 --level2 1 --speed2 3 --seed 21 --frames 500";
    const std::string state = Headless(dir.path(), match + " --record '" + headless + "'");
    EXPECT_EQ(recorded, Slurp(headless));
    const std::string replay =
        Headless(dir.path(), "--versus local --seed 21 --level 3 --level2 1 --speed2 3 --frames 500 --input '" + window + "'");
    EXPECT_EQ(replay, state);
}

TEST(VersusRecord, AFileThatCannotBeWrittenIsOneLineAndAFailure) {
    testsupport::TempFolder dir;
    const AppResult r = RunApp("", {"--versus", "cpu:easy", "--mute", "--record", dir / "no/such/folder/x.txt", "--screenshot",
                                    dir / "shot.png", "--frames", "5"},
                               dir.path());
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.OwnLines().size(), 1u) << r.stderrText;
    EXPECT_NE(r.OwnLines()[0].find("cannot write"), std::string::npos) << r.stderrText;
}

}  // namespace windowtest
