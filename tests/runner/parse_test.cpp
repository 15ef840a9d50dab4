// The runner's inputs: layouts, pill lists and input scripts, good and bad.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "runner/InputScript.h"
#include "runner/LevelLayout.h"
#include "runner/UiScript.h"

namespace {
// Repeats one board line `n` times, each ended by a newline. The default is eight dots, an empty
// row of the 8 wide board, so `Rows(15)` plus one line written out makes a full 16 line layout.
std::string Rows(int n, const std::string& row = "........") {
    std::string s;
    for (int i = 0; i < n; ++i) s += row + "\n";
    return s;
}
}  // namespace

// Text runs from the top down while cells count up from the bottom: the sixteenth line lands at y
// 0 and the first at y 15, with x the character's index in its line.
TEST(Layout, ReadsEveryCharacterTopRowFirst) {
    // The last line ends in `\r\n`. Every line must be exactly 8 characters, so the carriage
    // return must not count as a ninth.
    const auto r = runner::ParseLayout(Rows(15) + "rbypoRBY\r\n", 8, 16);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.pieces.size(), 8u);
    // Each entry is typeA, typeB and whether the piece is a half. Small r, b and y give 1, 2 and 3
    // twice over, p and o pair 1 with 2 and 1 with 3, and a capital is a half of one type.
    const int types[8][3] = {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {1, 2, 0}, {1, 3, 0}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r.pieces[static_cast<size_t>(i)].cell, (Cell{i, 0}));
        EXPECT_EQ(r.pieces[static_cast<size_t>(i)].typeA, types[i][0]);
        EXPECT_EQ(r.pieces[static_cast<size_t>(i)].typeB, types[i][1]);
        EXPECT_EQ(r.pieces[static_cast<size_t>(i)].isHalf, types[i][2] == 1);
    }
    EXPECT_EQ(runner::ParseLayout("g.......\n" + Rows(15), 8, 16).pieces.at(0).cell, (Cell{0, 15}));
}

TEST(Layout, BadLayoutsSayWhatIsWrong) {
    const std::pair<std::string, std::string> cases[] = {
        {Rows(15), "layout: 15 lines, expected 16"},
        {Rows(17), "layout: 17 lines, expected 16"},
        {Rows(3) + ".......\n" + Rows(12), "layout: line 4 has 7 characters, expected 8"},
        {Rows(1) + "...x....\n" + Rows(14), "layout: unknown character 'x' at line 2, column 4"},
        {Rows(1) + std::string("...\x01....\n") + Rows(14), "layout: unknown character byte 1 at line 2, column 4"},
        {"", "layout: 0 lines, expected 16"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(runner::ParseLayout(text, 8, 16).error, error);
}

// Two letters make a pill and their order is kept, so RB is {1, 2} but BR is {2, 1}. An empty
// list, an empty entry, a trailing comma and small letters are all errors, though the wording is
// left open here.
TEST(PillList, GoodAndBad) {
    const auto ok = runner::ParsePillList("RB,YY,BR");
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.pills, (std::vector<std::pair<int, int>>{{1, 2}, {3, 3}, {2, 1}}));
    for (const char* bad : {"", "R", "RBY", "RB,,YY", "rb", "RB,XX", "RB,"})
        EXPECT_NE(runner::ParsePillList(bad).error, "") << bad;
}

TEST(InputScriptText, FramesRangesAndComments) {
    runner::InputScript s;
    ASSERT_EQ(s.Parse("# moves\n3 left\n5-7 down  # soft drop\n\n6 rotate\n"), "");
    EXPECT_EQ(s.ActionsAt(3), runner::kLeft);
    EXPECT_EQ(s.ActionsAt(4), 0);
    // Frame 6 lies inside `5-7 down` and has its own `6 rotate`, so both bits are set.
    EXPECT_EQ(s.ActionsAt(6), runner::kDown | runner::kRotate);
    EXPECT_EQ(s.ActionsAt(7), runner::kDown);
    // The last frame is the highest one any line reaches, here the end of the range, not the frame
    // of the last line.
    EXPECT_EQ(s.lastFrame(), 7);
}

TEST(InputScriptText, RangesAsLongAsAScriptAllowsAndLinesThatOverlap) {
    runner::InputScript s;
    // 10,000,000 is the highest frame a script may name, and a range includes both its ends.
    ASSERT_EQ(s.Parse("1-10000000 left\n"), "");
    EXPECT_EQ(s.ActionsAt(1), runner::kLeft);
    EXPECT_EQ(s.ActionsAt(5'000'000), runner::kLeft);
    EXPECT_EQ(s.ActionsAt(10'000'000), runner::kLeft);
    EXPECT_EQ(s.ActionsAt(10'000'001), 0);
    EXPECT_EQ(s.lastFrame(), 10'000'000);

    // The end of one line does not end what another line still holds; lines may come in any order.
    ASSERT_EQ(s.Parse("5-15 left\n1-10 left\n3-7 down\n12 rotate\n12 rotate\n20-21 rotate\n30 right\n30 right\n"), "");
    // `5-15` and `1-10` both hold left, so frame 11 still has it after the shorter range ends, and
    // frame 16 is the first without it. Naming the same action twice on a frame, as at 12 and 30,
    // gives the same bit as naming it once.
    const std::pair<int64_t, int> frames[] = {
        {0, 0},
        {1, runner::kLeft},
        {3, runner::kLeft | runner::kDown},
        {7, runner::kLeft | runner::kDown},
        {8, runner::kLeft},
        {11, runner::kLeft},
        {12, runner::kLeft | runner::kRotate},
        {15, runner::kLeft},
        {16, 0},
        {20, runner::kRotate},
        {21, runner::kRotate},
        {22, 0},
        {29, 0},
        {30, runner::kRight},
        {31, 0},
    };
    for (const auto& [frame, actions] : frames) EXPECT_EQ(s.ActionsAt(frame), actions) << "frame " << frame;
    EXPECT_EQ(s.lastFrame(), 30);

    // A successful parse replaces the whole script: nothing of the frames up to 30 remains, and a
    // text without entries is valid, with last frame 0.
    ASSERT_EQ(s.Parse("# nothing but a comment\n"), "");
    EXPECT_EQ(s.ActionsAt(1), 0);
    EXPECT_EQ(s.lastFrame(), 0);
}

TEST(InputScriptText, BadLinesAreNamedAndChangeNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"3", "input script line 1: expected FRAME ACTION"},
        {"3 jump", "input script line 1: unknown action 'jump' (left, right, down, rotate, turnback, drop)"},
        {"timing 0", "input script line 1: expected 'timing DELAY INTERVAL' in milliseconds (delay 0 to 500, interval 30 to 300)"},
        {"timing 600 120", "input script line 1: expected 'timing DELAY INTERVAL' in milliseconds (delay 0 to 500, interval 30 to 300)"},
        {"timing 0 10", "input script line 1: expected 'timing DELAY INTERVAL' in milliseconds (delay 0 to 500, interval 30 to 300)"},
        {"timing 0 x", "input script line 1: expected 'timing DELAY INTERVAL' in milliseconds (delay 0 to 500, interval 30 to 300)"},
        {"timing 0 120\ntiming 0 120", "input script line 2: a second timing line"},
        {"0 left", "input script line 1: bad frame '0'"},
        {"x left", "input script line 1: bad frame 'x'"},
        {"1 left\n9-4 down", "input script line 2: the range ends before it starts"},
        {"1-99999999999 down", "input script line 1: frame beyond 10000000"},
    };
    // Parsing is all or nothing. In the case `1 left` then `9-4 down` the first line is good, but
    // had it been taken over before the second failed, frame 2 would have lost its left.
    for (const auto& [text, error] : cases) {
        runner::InputScript s;
        ASSERT_EQ(s.Parse("2 left\n"), "");
        EXPECT_EQ(s.Parse(text), error);
        EXPECT_EQ(s.ActionsAt(2), runner::kLeft);  // the old script stays
    }
}

TEST(InputScriptText, RecordingReadsBackAsTheSameFrames) {
    runner::InputRecorder rec;
    rec.SetHeader("replay with: test");
    // Covers a key held over two frames, a gap, and rotate let go while down stays held. Frames
    // count from 1, hence `frames[f - 1]`; the parser refuses frame 0.
    const uint8_t frames[] = {0, runner::kLeft, runner::kLeft, 0, runner::kRotate, runner::kRotate | runner::kDown,
                              runner::kDown};
    for (int f = 1; f <= 7; ++f) rec.Record(f, frames[f - 1]);
    runner::InputScript s;
    ASSERT_EQ(s.Parse(rec.Text()), "");
    for (int f = 1; f <= 7; ++f) EXPECT_EQ(s.ActionsAt(f), frames[f - 1]) << f;
}

TEST(InputScriptText, TheTimingLineAndTheOptionalActions) {
    runner::InputScript s;
    // An older script: no timing line, the default timing, no optional action.
    ASSERT_EQ(s.Parse("3 left\n6 rotate\n"), "");
    EXPECT_EQ(s.timing(), (runner::RepeatTiming{0, 120}));
    EXPECT_FALSE(s.Uses(runner::kTurnBack));
    EXPECT_FALSE(s.Uses(runner::kDrop));

    runner::InputRecorder rec;
    // Differs from the default of 0 and 120, so reading it back shows that the recording carries
    // its timing. Frames 6 to 8 are never recorded, which simply leaves them without actions.
    rec.SetTiming({150, 60});
    rec.Record(4, runner::kTurnBack);
    rec.Record(5, runner::kTurnBack);  // two presses in a row stay two
    rec.Record(9, runner::kDrop | runner::kLeft);
    ASSERT_EQ(s.Parse(rec.Text()), "");
    EXPECT_EQ(s.timing(), (runner::RepeatTiming{150, 60}));
    EXPECT_TRUE(s.Uses(runner::kTurnBack));
    EXPECT_TRUE(s.Uses(runner::kDrop));
    EXPECT_EQ(s.ActionsAt(5), runner::kTurnBack);
    EXPECT_EQ(s.ActionsAt(9), runner::kDrop | runner::kLeft);
    // The newlines on both sides require a line of its own with other text before it.
    EXPECT_NE(rec.Text().find("\ntiming 150 60\n"), std::string::npos);
}

TEST(InputScriptText, AnyRecordingReadsBackFrameForFrame) {
    // Held keys in runs of every length, presses alone and inside held runs, gaps between.
    std::mt19937 random(7);
    // The fixed seed and the raw generator output, with no distribution in between, give the same
    // 3000 frames on every run and platform.
    std::vector<uint8_t> frames(3000);
    // Values 0 to 63 cover every combination of six bits, one for each of the six actions a script
    // knows.
    for (uint8_t& a : frames) a = static_cast<uint8_t>(random() % 64);  // every action, optional ones too
    // Indices 500 to 899 are script frames 501 to 900, since recording adds 1.
    for (size_t i = 500; i < 900; ++i) frames[i] = runner::kDown;  // one long run
    runner::InputRecorder rec;
    for (size_t i = 0; i < frames.size(); ++i) rec.Record(static_cast<int64_t>(i) + 1, frames[i]);
    runner::InputScript s;
    ASSERT_EQ(s.Parse(rec.Text()), "");
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(s.ActionsAt(static_cast<int64_t>(i) + 1), frames[i]) << "frame " << i + 1;
    // Whatever was held in the last recorded frame must end there and not run on into frame 3001.
    EXPECT_EQ(s.ActionsAt(static_cast<int64_t>(frames.size()) + 1), 0);
}

TEST(UiScriptText, EntriesAndErrors) {
    runner::UiScript s;
    // A key name may contain a space, as in `Left Shift`, while an object name is a single word:
    // `click A B` below is an error.
    EXPECT_EQ(s.Parse("# menu\n5 click OpenStageSettingsUI\n6 type passwordLoginField  a #b c\n7 slide VirusLevelBar 12\n"
                      "8 toggle _highSpeedToggle # fast\n9 key Left Shift # both shifts are Shift\n"),
              "");
    // `nan` is refused although standard number parsing accepts it, a comment does not stand in
    // for a missing key name, and the overlong name has 33 characters.
    const std::pair<const char*, const char*> cases[] = {
        {"x click A", "ui script line 1: bad frame 'x'"},
        {"0 click A", "ui script line 1: bad frame '0'"},
        {"3 press A", "ui script line 1: unknown action 'press' (click, type, toggle, slide, key)"},
        {"3 click", "ui script line 1: expected an object name"},
        {"3 slide Bar x", "ui script line 1: bad slider value 'x'"},
        {"3 slide Bar nan", "ui script line 1: bad slider value 'nan'"},
        {"3 click A B", "ui script line 1: unexpected 'B' after the name"},
        {"3 key", "ui script line 1: expected a key name"},
        {"3 key # a comment", "ui script line 1: expected a key name"},
        {"3 key ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "ui script line 1: key name too long"},
        {"3 key A\x01", "ui script line 1: bad character in the key name"},
    };
    for (const auto& [text, error] : cases) EXPECT_EQ(runner::UiScript().Parse(text), error) << text;
}

// A key entry reaches the engine as the window's key would: the press by its
// device name for a screen waiting for one, and the engine's own key pressed
// in that frame and released in the next.
TEST(UiScriptText, KeysArePressedAndReleasedAsTheWindowFeedsThem) {
    runner::UiScript s;
    ASSERT_EQ(s.Parse("2 key J\n3 key Down\n4 key Left Shift\n"), "");
    engine::Engine e;
    engine::Input& in = e.input();
    // `Apply` returns how many entries it carried out for that frame, so a frame without one gives
    // 0.
    EXPECT_EQ(s.Apply(1, e), 0);
    EXPECT_EQ(s.Apply(2, e), 1);
    EXPECT_EQ(in.lastKeyName(), "J");
    EXPECT_EQ(in.keyPresses(), 1u);
    EXPECT_EQ(in.lastDevice(), engine::Input::Device::Keyboard);
    // J has no counterpart in `engine::Key`: the press is known by its name, count and device, yet
    // no engine key goes down.
    for (int k = 0; k < static_cast<int>(engine::Key::Count); ++k) EXPECT_FALSE(in.GetKey(static_cast<engine::Key>(k)));
    in.EndFrame();
    EXPECT_EQ(s.Apply(3, e), 1);
    EXPECT_EQ(in.lastKeyName(), "Down");
    EXPECT_TRUE(in.GetKeyDown(engine::Key::Down));
    in.EndFrame();
    // The key is already up after `EndFrame`, before `Apply` runs for frame 4, so the release does
    // not depend on a later script entry.
    EXPECT_FALSE(in.GetKey(engine::Key::Down));  // released in the next frame
    EXPECT_EQ(s.Apply(4, e), 1);
    // The device name `Left Shift` maps to the one engine key for both shifts.
    EXPECT_TRUE(in.GetKeyDown(engine::Key::Shift));
    // The count runs on across `EndFrame`: J, Down and Left Shift make three.
    EXPECT_EQ(in.keyPresses(), 3u);
}
