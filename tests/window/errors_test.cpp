// What the player is told when the machine lacks a display, a sound device or
// the font: one line each that names what is missing and what to do; only a
// missing display or font stops the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "AppRun.h"
#include "PngRead.h"
#include "platform/sdl/FrontEnd.h"
#include "tests/support/TempFolder.h"

namespace windowtest {
namespace {

std::vector<std::string> LevelShot(const testsupport::TempFolder& dir) {
    return {"--level", "0", "--seed", "2", "--cloud", "off", "--data-dir", dir / "data", "--screenshot", dir / "shot.png",
            "--frames", "2"};
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

TEST(MissingDisplay, StopsWithOneLineSayingWhatToDo) {
    testsupport::TempFolder dir;
    // No X11 or Wayland display (nor the runtime folder where Wayland looks for its default one) and no
    // driver named: SDL would fall back to an invisible window.
    auto args = LevelShot(dir);
    args.push_back("--mute");
    const AppResult r = RunApp("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER", args, dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.stderrText;
    const auto lines = r.OwnLines();
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_EQ(lines[0].rfind("pillfall: no display:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("xvfb-run"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
}

// ALSA with a card no machine has (cards count from 0 to 31): the sound device
// fails to open, and ALSA would say so itself in a dozen lines.
constexpr const char* kNoSuchAlsaCard = "SDL_AUDIODRIVER=alsa AUDIODEV=hw:99";

std::vector<std::string> AllLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(MissingDisplay, ComesBeforeTheSoundDeviceAndIsTheOnlyLine) {
    testsupport::TempFolder dir;
    // Sound on, on a card that fails: were the device opened first, its warning (and ALSA's and
    // Wayland's own lines) would come before the display's.
    const AppResult r = RunApp(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER ") +
                                   kNoSuchAlsaCard,
                               LevelShot(dir), dir.path());
    EXPECT_EQ(r.exitCode, 1) << r.stderrText;
    const auto lines = AllLines(r.stderrText);
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_EQ(lines[0].rfind("pillfall: no display:", 0), 0u) << lines[0];
}

TEST(MissingSoundDevice, TheSoundLibrariesOwnLinesStayOffTheTerminal) {
    testsupport::TempFolder dir;
    const AppResult r = RunApp(kNoSuchAlsaCard, LevelShot(dir), dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const auto lines = AllLines(r.stderrText);
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_EQ(lines[0].rfind("warning: no sound:", 0), 0u) << lines[0];
    EXPECT_FALSE(ReadPng(dir / "shot.png").empty()) << "the game went on and drew its frame";
}

TEST(MissingSoundDevice, WarnsOnceAndPlaysOnSilent) {
    testsupport::TempFolder dir;
    const AppResult r = RunApp("SDL_AUDIODRIVER=no-such-driver", LevelShot(dir), dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const auto lines = r.OwnLines();
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_EQ(lines[0].rfind("warning: no sound:", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("--mute"), std::string::npos) << lines[0];
    EXPECT_FALSE(ReadPng(dir / "shot.png").empty()) << "the game went on and drew its frame";
}

TEST(MissingSoundDevice, MuteAsksForNoneAndSaysNothing) {
    testsupport::TempFolder dir;
    auto args = LevelShot(dir);
    args.push_back("--mute");
    const AppResult r = RunApp("SDL_AUDIODRIVER=no-such-driver", args, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(Joined(r.OwnLines()), "");
}

TEST(MissingFont, TheFrontEndDoesNotOpenAndNamesTheFileAndThePackage) {
    struct Case {
        const char* name;
        std::string regular, bold, missing;
    };
    const std::string regular = sdl::WindowOptions{}.fontPath, bold = sdl::WindowOptions{}.boldFontPath;
    const Case cases[] = {
        {"regular", "/no/such/Font.ttf", bold, "/no/such/Font.ttf"},
        {"bold", regular, "/no/such/Bold.ttf", "/no/such/Bold.ttf"},
        {"not a font", "/etc/hostname", bold, "/etc/hostname"},
    };
    for (const Case& c : cases) {
        sdl::WindowOptions o;
        o.width = 270;
        o.height = 480;
        o.vsync = false;
        o.fontPath = c.regular;
        o.boldFontPath = c.bold;
        engine::SpriteAtlas atlas;
        o.atlas = &atlas;
        const auto opened = sdl::FrontEnd::Open(o);
        EXPECT_EQ(opened.frontEnd, nullptr) << c.name;
        EXPECT_EQ(opened.error.rfind("no font:", 0), 0u) << c.name << ": " << opened.error;
        EXPECT_NE(opened.error.find(c.missing), std::string::npos) << c.name << ": " << opened.error;
        EXPECT_NE(opened.error.find("fonts-dejavu-core"), std::string::npos) << c.name << ": " << opened.error;
        EXPECT_EQ(opened.error.find('\n'), std::string::npos) << c.name;
    }
}

TEST(ScreenshotFile, ThatCannotBeWrittenFailsTheRun) {
    testsupport::TempFolder dir;
    auto args = LevelShot(dir);
    args[9] = dir / "no-such-folder/shot.png";
    args.push_back("--mute");
    const AppResult r = RunApp("", args, dir.path());
    EXPECT_EQ(r.exitCode, 1);
    const auto lines = r.OwnLines();
    ASSERT_EQ(lines.size(), 1u) << r.stderrText;
    EXPECT_EQ(lines[0].rfind("pillfall: screenshot failed:", 0), 0u) << lines[0];
}

}  // namespace windowtest
