// A match in the window: two fields side by side, each drawn whole in its own half.
#include <gtest/gtest.h>

#include <set>

#include "AppRun.h"
#include "PngRead.h"
#include "TempDir.h"

namespace windowtest {
namespace {

// With no input on either side, equal levels and one seed, both fields are the
// same: the right half of the picture is the left half again, pixel for pixel.
// With side two on another level, the halves differ.
TEST(VersusScreenshot, EachHalfShowsItsOwnFieldInLandscapeAndPortrait) {
    const struct {
        const char* size;
        const char* level2;
        bool same;
    } cases[] = {{"1280x900", "5", true}, {"540x960", "5", true}, {"1280x900", "0", false}};
    for (const auto& c : cases) {
        const char* size = c.size;
        TempDir dir;
        const std::string shot = dir / "versus.png";
        const AppResult r = RunApp("", {"--versus", "local", "--level", "5", "--level2", c.level2, "--seed", "9", "--mute",
                                        "--window-size", size, "--screenshot", shot, "--frames", "40"},
                                   dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        std::string error;
        const engine::Image image = ReadPng(shot, &error);
        ASSERT_FALSE(image.empty()) << error;
        const int half = image.width / 2;
        std::set<uint32_t> colours;
        int differ = 0;
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < half; ++x) {
                colours.insert(image.at(x, y));
                differ += image.at(x, y) != image.at(x + half, y);
            }
        }
        if (c.same) {
            EXPECT_EQ(differ, 0) << size;
        } else {
            EXPECT_GT(differ, 1000) << size << ": side two's own field";
        }
        EXPECT_GT(colours.size(), 50u) << size << ": a drawn field, not a blank half";
    }
}

}  // namespace
}  // namespace windowtest
