// A match in the window: each field drawn whole in its own part of the window,
// the scene's backdrop to every edge at every shape, and the result screen
// once the match is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "AppRun.h"
#include "PngRead.h"
#include "app/pillfall/VersusWindow.h"
#include "tests/support/TempFolder.h"

namespace windowtest {
namespace {

engine::Image Capture(testsupport::TempFolder& dir, const std::string& size, std::vector<std::string> args) {
    const std::string shot = dir / ("versus-" + size + ".png");
    args.insert(args.end(), {"--mute", "--window-size", size, "--screenshot", shot});
    const AppResult r = RunApp("", args, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    std::string error;
    engine::Image image = ReadPng(shot, &error);
    EXPECT_FALSE(image.empty()) << error;
    return image;
}

// With no input on either side, equal levels and one seed, both fields are the
// same: the second half of the picture is the first again, but for the side's
// name. With side two on another level, the halves differ.
TEST(VersusScreenshot, EachHalfShowsItsOwnFieldInLandscapeAndPortrait) {
    const struct {
        const char* size;
        const char* level2;
        bool same;
    } cases[] = {{"1280x900", "5", true}, {"540x960", "5", true}, {"1280x900", "0", false}, {"540x960", "0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.size) + " level2 " + c.level2);
        testsupport::TempFolder dir;
        const engine::Image image =
            Capture(dir, c.size, {"--versus", "local", "--level", "5", "--level2", c.level2, "--seed", "9", "--frames", "40"});
        if (image.empty()) continue;
        const sdl::SplitLayout l = runner::MatchLayout(image.width, image.height);
        const int w = std::min(l.halves[0].w, l.halves[1].w), h = std::min(l.halves[0].h, l.halves[1].h);
        std::set<uint32_t> colours;
        int differ = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t one = image.at(l.halves[0].x + x, l.halves[0].y + y);
                colours.insert(one);
                differ += one != image.at(l.halves[1].x + x, l.halves[1].y + y);
            }
        }
        const int share = 1000 * differ / (w * h);  // per mille
        if (c.same) {
            EXPECT_LT(share, 5) << "only the names differ";
        } else {
            EXPECT_GT(share, 20) << "side two's own field";
        }
        EXPECT_GT(colours.size(), 50u) << "a drawn field, not a blank half";
    }
}

// A bar is a row or a column of one colour across the whole window. Under
// the match's strip there is none at any shape, phones included.
TEST(VersusScreenshot, NoBarsAtAnyShape) {
    for (const char* size : {"1080x1920", "390x844", "360x800", "1920x1080", "2560x1080", "800x600"}) {
        SCOPED_TRACE(size);
        testsupport::TempFolder dir;
        const engine::Image image = Capture(dir, size, {"--versus", "cpu:easy", "--level", "4", "--seed", "3", "--frames", "20"});
        if (image.empty()) continue;
        const int top = runner::MatchLayout(image.width, image.height).halves[0].y;
        int flatRows = 0, flatColumns = 0;
        for (int y = top; y < image.height; ++y) {
            bool flat = true;
            for (int x = 1; x < image.width && flat; ++x) flat = image.at(x, y) == image.at(0, y);
            flatRows += flat;
        }
        for (int x = 0; x < image.width; ++x) {
            bool flat = true;
            for (int y = top + 1; y < image.height && flat; ++y) flat = image.at(x, y) == image.at(x, top);
            flatColumns += flat;
        }
        EXPECT_EQ(flatRows, 0);
        EXPECT_EQ(flatColumns, 0);
    }
}

// --until-end with a capture shows the match's result: a panel over the
// middle of the window where, during play, the fields' seam and backdrop are.
TEST(VersusScreenshot, TheResultScreenShowsOnceTheMatchIsOver) {
    testsupport::TempFolder dir;
    // Side one drops every pill at once and fills its field first: side two wins both rounds.
    const std::string script = dir / "down.txt";
    std::ofstream(script) << "1-100000 down\n";
    const std::vector<std::string> match = {"--versus", "local", "--input", script, "--level", "0", "--speed", "3", "--seed", "2"};
    std::vector<std::string> playing = match, over = match;
    playing.insert(playing.end(), {"--frames", "60"});
    over.push_back("--until-end");
    const engine::Image during = Capture(dir, "960x540", playing);
    const engine::Image after = Capture(dir, "960x540", over);
    ASSERT_FALSE(during.empty());
    ASSERT_FALSE(after.empty());
    int differ = 0, total = 0;
    for (int y = 160; y < 380; ++y) {
        for (int x = 380; x < 580; ++x) {
            differ += during.at(x, y) != after.at(x, y);
            ++total;
        }
    }
    EXPECT_GT(differ, total * 8 / 10) << "the result's panel covers the middle";
}

}  // namespace
}  // namespace windowtest
