// `pillfall --screenshot FILE --frames N` as a player or a script runs it: the
// PNG of frame N shows a small six-colour layout with every virus at its
// cell's centre in its own colour, and the pill where the level has it then.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AppRun.h"
#include "ColourProbe.h"
#include "PngRead.h"
#include "WindowLevel.h"
#include "runner/HeadlessRunner.h"
#include "runner/LevelLayout.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/sdl/Viewport.h"
#include "tests/support/TempFolder.h"

namespace windowtest {
namespace {

struct Placed {
    Cell cell;
    int colour;  // 1 red, 2 blue, 3 yellow, 4 purple, 5 orange, 6 green
};

// One virus of each colour, two rows of three, away from the walls and from each other.
const Placed kViruses[] = {{{1, 3}, 1}, {{3, 3}, 2}, {{5, 3}, 3}, {{2, 6}, 4}, {{4, 6}, 5}, {{6, 6}, 6}};
const Cell kEmpty[] = {{0, 0}, {7, 0}, {3, 9}, {6, 12}, {1, 4}, {4, 5}};
const char* kPills = "YB,RR";  // the first pill: a yellow half, then a blue one

std::string SixColourLayout() {
    std::vector<std::string> rows(16, "........");
    const char codes[] = ".rbypog";
    for (const Placed& v : kViruses) rows[static_cast<size_t>(15 - v.cell.y)][static_cast<size_t>(v.cell.x)] = codes[v.colour];
    std::string text;
    for (const std::string& r : rows) text += r + "\n";
    return text;
}

// The same level stepped headless to frame N: where its cells sit on the
// canvas and where its pill is then.
struct Reference {
    engine::Engine engine;
    GameFieldController* field = nullptr;

    explicit Reference(int frames) {
        runner::LevelOptions o;
        o.seed = 5;
        o.sixColours = true;
        o.layout = runner::ParseLayout(SixColourLayout(), 8, 16).pieces;
        o.pills = runner::ParsePillList(kPills).pills;
        runner::RunOptions run;
        run.frames = frames;
        run.framesBeforeLevel = runner::PrepareLevel(engine, o);
        runner::RunLevel(engine, run);
        field = engine.FindWithTag("GameField")->GetComponent<GameFieldController>();
    }
    // The cell's centre in canvas units (540 x 960, y down).
    engine::Vector2 CanvasCentre(Cell c) const {
        const engine::Camera* cam = engine::Camera::main(engine);
        const float ppu = cam->PixelsPerUnit(engine::ui::Canvas::kHeight);
        const engine::Vector3 at = field->CellCentre(c.x, c.y);
        const engine::Vector3 eye = cam->gameObject().transform().position();
        return {engine::ui::Canvas::kWidth / 2 + (at.x - eye.x) * ppu, engine::ui::Canvas::kHeight / 2 - (at.y - eye.y) * ppu};
    }
};

class Screenshot : public ::testing::TestWithParam<int> {
protected:
    // Runs the app to frame `frames` and reads its PNG back.
    engine::Image Take(int frames) {
        const std::string layout = dir / "six.txt";
        std::ofstream(layout) << SixColourLayout();
        const std::string png = dir / "frame.png";
        const AppResult r = RunApp("", {"--level", "0", "--seed", "5", "--six-colours", "--layout", layout, "--pills",
                                        kPills, "--mute", "--cloud", "off", "--data-dir", dir / "data", "--screenshot", png,
                                        "--frames", std::to_string(frames)},
                                   dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        std::string error;
        engine::Image image = ReadPng(png, &error);
        EXPECT_FALSE(image.empty()) << error << "\n" << r.stderrText;
        return image;
    }

    testsupport::TempFolder dir;
};

}  // namespace

TEST_P(Screenshot, ShowsEachVirusAtItsCellInItsColourAndThePillOfThatFrame) {
    const int frames = GetParam();
    const engine::Image shot = Take(frames);
    ASSERT_FALSE(shot.empty());
    const Reference ref(frames);
    const ColourProbe probe(Assets::BuildSprites());
    const sdl::Viewport view = sdl::Viewport::Fit(shot.width, shot.height, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight);
    // Half a cell around the centre: off by half a cell, a patch would show the neighbour's dark square.
    const float side = 0.5f * static_cast<float>(Assets::kPixelsPerCell) * view.scale;
    auto colourAt = [&](Cell c) {
        const engine::Vector2 p = ref.CanvasCentre(c);
        const engine::ui::Rect px = view.ToPixels({p.x, p.y, 0, 0});
        return probe.At(shot, px.x, px.y, side);
    };

    for (const Placed& v : kViruses) {
        const PatchColour seen = colourAt(v.cell);
        EXPECT_EQ(seen.colour, v.colour) << "virus at (" << v.cell.x << "," << v.cell.y << "): hue " << seen.hue
                                         << ", expected about " << probe.ReferenceHue(v.colour) << "; coloured share "
                                         << seen.colouredShare;
    }
    for (Cell c : kEmpty) EXPECT_EQ(colourAt(c).colour, 0) << "empty cell (" << c.x << "," << c.y << ")";

    const Cell first = ref.field->_currentFirstHalfPillPositionInGrid;
    const Cell second = ref.field->_currentSecondHalfPillPositionInGrid;
    EXPECT_EQ(colourAt(first).colour, 3) << "the pill's yellow half at (" << first.x << "," << first.y << ")";
    EXPECT_EQ(colourAt(second).colour, 2) << "the pill's blue half at (" << second.x << "," << second.y << ")";
}

// Frame 3: the first pill waits at the top. Frame 150: past its hold, it has fallen.
INSTANTIATE_TEST_SUITE_P(Frames, Screenshot, ::testing::Values(3, 150));

TEST(ScreenshotFrames, TheOlderFlagStillPicksTheFrame) {
    testsupport::TempFolder dir;
    const std::string png = dir / "old.png";
    const AppResult r = RunApp("", {"--level", "0", "--seed", "5", "--mute", "--cloud", "off", "--data-dir", dir / "data",
                                    "--screenshot", png, "--screenshot-frames", "2"},
                               dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_FALSE(ReadPng(png).empty());
}

}  // namespace windowtest

namespace windowtest {

// The menu, as a returning player sees it once the loading overlay has gone.
TEST(ScreenshotMenu, TheStartScreenShowsTheMenuButtons) {
    testsupport::TempFolder dir;
    const std::string data = dir / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data + "/FirstRun") << "0000-0000-0000-00000000";  // not a first launch: no how-to-play
    const std::string png = dir / "menu.png";
    const AppResult r =
        RunApp("", {"--mute", "--cloud", "off", "--data-dir", data, "--screenshot", png, "--frames", "450"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const engine::Image image = ReadPng(png);
    ASSERT_FALSE(image.empty());
    // The canvas (540 x 960) fills the window's height or width, centred.
    const float scale = std::min(image.width / 540.0f, image.height / 960.0f);
    const float left = (image.width - 540 * scale) / 2, top = (image.height - 960 * scale) / 2;
    const auto at = [&](float x, float y) {
        const uint32_t p = image.at(static_cast<int>(left + x * scale), static_cast<int>(top + y * scale));
        return std::array<int, 3>{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                                  static_cast<int>(p & 0xff)};
    };
    // The big Play button is teal; the buttons below it are blue.
    const auto play = at(200, 420);
    EXPECT_GT(play[1], play[0] + 60) << play[0] << "," << play[1] << "," << play[2];
    EXPECT_GT(play[2], play[0] + 40);
    const auto settings = at(200, 600);
    EXPECT_GT(settings[2], settings[0] + 60) << settings[0] << "," << settings[1] << "," << settings[2];
}

}  // namespace windowtest

namespace windowtest {
namespace {

struct Shape {
    int width, height;
};

// Pure black is what bars were: none at the window's edges.
double BlackShareOfColumn(const engine::Image& image, int x) {
    int black = 0;
    for (int y = 0; y < image.height; ++y) black += (image.at(x, y) & 0xffffff) == 0;
    return static_cast<double>(black) / image.height;
}

class ScreenshotLandscape : public ::testing::TestWithParam<Shape> {};

}  // namespace

TEST_P(ScreenshotLandscape, FillsTheWindowAndKeepsTheHudInsideIt) {
    const Shape s = GetParam();
    testsupport::TempFolder dir;
    const std::string png = dir / "wide.png";
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    const AppResult r = RunApp("", {"--level", "3", "--seed", "5", "--mute", "--cloud", "off", "--data-dir", dir / "data",
                                    "--window-size", size, "--screenshot", png, "--frames", "3"},
                               dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const engine::Image shot = ReadPng(png);
    ASSERT_FALSE(shot.empty());
    ASSERT_EQ(shot.width, s.width);
    ASSERT_EQ(shot.height, s.height);
    for (int x : {0, 1, shot.width / 8, shot.width - shot.width / 8, shot.width - 2, shot.width - 1})
        EXPECT_LT(BlackShareOfColumn(shot, x), 0.01) << "a black column at x = " << x;

    // The same window in-process: the HUD sits inside the window, clear of the field's column.
    WindowLevel w(WindowLevelOptions::Sized(s.width, s.height));
    PF_REQUIRE_WINDOW(w);
    w.Frames(3);
    const sdl::Viewport view = w.frontEnd().window().CurrentViewport();
    const float columnLeft = view.offsetX, columnRight = view.offsetX + engine::ui::Canvas::kWidth * view.scale;
    for (const char* name : {"ScoreNumbersBlock", "VirusLevelBlock", "SpeedBlock", "MenuButton", "SettingsButton"}) {
        SCOPED_TRACE(name);
        engine::GameObject* o = w.Find(std::string("Canvas/") + name);
        ASSERT_NE(o, nullptr);
        const engine::ui::Rect px = view.ToPixels(o->GetComponent<engine::ui::RectTransform>()->CanvasRect());
        EXPECT_GE(px.x, 0);
        EXPECT_LE(px.right(), static_cast<float>(view.pixelWidth));
        EXPECT_TRUE(px.right() <= columnLeft || px.x >= columnRight) << "over the field's column";
    }
    // The virus counters, world sprites, stand right of the column.
    const engine::GameObject* pack = w.engine().FindWithTag("VirusPack");
    ASSERT_NE(pack, nullptr);
    const engine::Camera* cam = engine::Camera::main(w.engine());
    const float ppu = cam->PixelsPerUnit(engine::ui::Canvas::kHeight);
    const float eyeX = cam->gameObject().transform().position().x;
    for (const engine::GameObject* counter : pack->transform().children()) {
        const float canvasX = engine::ui::Canvas::kWidth / 2 + (counter->transform().position().x - eyeX) * ppu;
        const float x = view.ToPixels({canvasX, 0, 0, 0}).x;
        EXPECT_GT(x, columnRight);
        EXPECT_LT(x, static_cast<float>(view.pixelWidth));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenshotLandscape,
                         ::testing::Values(Shape{1920, 1080}, Shape{1440, 1080}, Shape{2560, 1080}),
                         [](const auto& shape) {
                             return std::to_string(shape.param.width) + "x" + std::to_string(shape.param.height);
                         });

}  // namespace windowtest
