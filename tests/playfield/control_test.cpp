// The falling pill under player control: start hold, repeat timers, soft
// drop, rotation display, locking, the curtain cover, and the two endings.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/PillController.h"
#include "Scripts/playfield/VirusController.h"

namespace {

Cell FirstCell(const Level& lv) { return lv.field()._currentFirstHalfPillPositionInGrid; }

// Frames (counted from the level's first) at which the first half's cell changed.
std::vector<int64_t> ChangeFrames(Level& lv, int64_t frames, bool byColumn) {
    std::vector<int64_t> out;
    Cell last = FirstCell(lv);
    for (int64_t i = 0; i < frames; ++i) {
        lv.Run(1);
        const Cell now = FirstCell(lv);
        if ((byColumn && now.x != last.x) || (!byColumn && now.y != last.y))
            out.push_back(static_cast<int64_t>(lv.engine->frameCount()));
        last = now;
    }
    return out;
}

}  // namespace

TEST(PillControl, FirstPillHoldsForOneSecondButMovesAndTurns) {
    Level lv(Bottom({"r......."}));
    lv.Script("10 left\n12 rotate\n");
    lv.Run(55);
    EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse("[[2,16],[2,15]]"));
    const auto falls = ChangeFrames(lv, 60, false);
    ASSERT_FALSE(falls.empty());
    // It first falls once the hold of one second from its first active frame (2) is over.
    EXPECT_GE(falls.front(), 62);
    EXPECT_LE(falls.front(), 64);
}

TEST(PillControl, HeldSidewaysRepeatsEveryTwelveHundredthsPlusAtMostAFrame) {
    Level lv(Bottom({"r......."}));
    lv.Script("2-40 left\n60 right\n");
    lv.Run(1);
    const auto moves = ChangeFrames(lv, 64, true);
    // Three moves to the wall, none while blocked, then right at once: the
    // blocked presses never restarted the timer.
    ASSERT_EQ(moves.size(), 4u);
    for (size_t i = 1; i < 3; ++i) {
        const int64_t gap = moves[i] - moves[i - 1];
        EXPECT_GE(gap, 8);  // 0.12 s is 7.2 frames; the move needs more than that
        EXPECT_LE(gap, 9);
    }
    EXPECT_EQ(moves[3], 60);
    EXPECT_EQ(FirstCell(lv).x, 1);
}

TEST(PillControl, TheInitialDelayHoldsBackOnlyTheSecondMoveOfAHold) {
    struct Case {
        int delayMs, intervalMs;
        int64_t firstGap[2], laterGap[2];  // frames between moves, lowest and highest
    };
    const Case cases[] = {
        {0, 120, {8, 9}, {8, 9}},    // the game's own timing
        {300, 60, {18, 19}, {4, 5}},  // a long delay, then a quick repeat
        {200, 120, {12, 13}, {8, 9}},
        {50, 120, {8, 9}, {8, 9}},    // a delay under the interval changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delayMs << " ms, " << c.intervalMs << " ms");
        Level lv(Bottom({"r......."}));
        ASSERT_NE(LevelSettingsManager::_instance.get(), nullptr);
        LevelSettingsManager::_instance->SetRepeatTiming(c.delayMs, c.intervalMs);
        lv.Script("2-80 left\n");
        lv.Run(1);
        const auto moves = ChangeFrames(lv, 80, true);
        ASSERT_EQ(moves.size(), 3u);
        EXPECT_GE(moves[1] - moves[0], c.firstGap[0]);
        EXPECT_LE(moves[1] - moves[0], c.firstGap[1]);
        EXPECT_GE(moves[2] - moves[1], c.laterGap[0]);
        EXPECT_LE(moves[2] - moves[1], c.laterGap[1]);
        LevelSettingsManager::_instance->SetRepeatTiming(LevelSettingsManager::kDefaultRepeatDelayMs,
                                                         LevelSettingsManager::kDefaultRepeatIntervalMs);
    }
}

TEST(PillControl, RepeatTimingOutOfRangeIsClamped) {
    LevelSettingsManager holder;
    holder.SetRepeatTiming(-5, 1);
    EXPECT_EQ(holder._repeatDelayMs, 0);
    EXPECT_EQ(holder._repeatIntervalMs, LevelSettingsManager::kMinRepeatIntervalMs);
    holder.SetRepeatTiming(100000, 100000);
    EXPECT_EQ(holder._repeatDelayMs, LevelSettingsManager::kMaxRepeatDelayMs);
    EXPECT_EQ(holder._repeatIntervalMs, LevelSettingsManager::kMaxRepeatIntervalMs);
}

TEST(PillControl, SoftDropStepsEveryTenthAndReleaseReturnsToTheFallInterval) {
    Level lv(Bottom({"r......."}));
    lv.Script("70-120 down\n");
    lv.Run(69);
    const auto falls = ChangeFrames(lv, 150, false);
    ASSERT_GE(falls.size(), 5u);
    size_t i = 1;
    for (; i < falls.size() && falls[i] <= 121; ++i) {
        EXPECT_GE(falls[i] - falls[i - 1], 6);
        EXPECT_LE(falls[i] - falls[i - 1], 7);
    }
    ASSERT_LT(i, falls.size());
    // After the release the next step waits the full 0.8 s from the last one.
    EXPECT_GE(falls[i] - falls[i - 1], 48);
    EXPECT_LE(falls[i] - falls[i - 1], 49);
}

TEST(PillControl, TurnsShowWhereTheCellsAreAndFourTurnsComeBack) {
    Level lv(Bottom({"r......."}), "RB");
    lv.Script("3 rotate\n5 rotate\n7 rotate\n9 rotate\n");
    GameFieldController* g = nullptr;
    for (int frame = 1; frame <= 10; ++frame) {
        lv.Run(1);
        g = &lv.field();
        engine::GameObject* pill = g->_currentPill.get();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* half = pill->transform().GetChild(i);
            const Cell c = half->GetComponent<VirusController>()->_positionInGrid;
            const engine::Vector3 at = half->transform().position();
            const engine::Vector3 want = g->CellCentre(c.x, c.y);
            EXPECT_NEAR(at.x, want.x, 1e-4) << "frame " << frame;
            EXPECT_NEAR(at.y, want.y - 0.2f, 1e-4) << "frame " << frame;  // falling halves sit 0.2 low
        }
    }
    EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse("[[3,15],[4,15]]"));
    engine::GameObject* pill = g->_currentPill.get();
    EXPECT_FLOAT_EQ(std::fmod(pill->transform().GetChild(0)->transform().localRotation, 360.0f), 0.0f);
    EXPECT_EQ(pill->transform().GetChild(0)->GetComponent<VirusController>()->_typeA, 1);
}

TEST(PillControl, AHalfInTheOverflowRowIsHiddenUntilThePillFalls) {
    Level lv(Bottom({"r......."}), "RB");
    lv.Script("3 rotate\n");
    lv.Run(4);
    auto* top = lv.field()._grid.At(3, 16)->GetComponent<VirusController>();
    EXPECT_FALSE(top->_redHalf->activeSelf());
    lv.Run(70);  // the hold ends and the pill falls a row
    EXPECT_EQ(top->_positionInGrid.y, 15);
    EXPECT_TRUE(top->_redHalf->activeSelf());
}

TEST(PillControl, ARightWallTurnThroughTheControllerKicksLeft) {
    Level lv(Bottom({"r......."}), "RB");
    lv.Script("3 rotate\n5-40 right\n45 rotate\n");
    lv.Run(46);
    // Vertical at the wall (first above), then the kick: first at the wall, second left of it.
    EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse("[[7,15],[6,15]]"));
}

TEST(PillControl, NothingMovesWhileTheCurtainCovers) {
    Level lv(Bottom({"r......."}));
    lv.Run(1);
    engine::GameObject& curtain = lv.engine->CreateObject("Curtain");
    curtain.SetTag("Curtains");
    lv.Script("2-210 left\n");
    lv.Run(200);
    EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse("[[3,15],[4,15]]"));
    curtain.SetActive(false);
    lv.Run(5);
    EXPECT_EQ(FirstCell(lv).x, 2);
}

TEST(PillControl, TenTapsInsideTwoFramesTurnThePillTenTimes) {
    // As a fast player or a key tool sends them: press and release well
    // under a frame apart, five before each of two frames.
    Level lv(Bottom({"r......."}));
    lv.Run(3);
    engine::Input& in = lv.engine->input();
    const auto taps = [&in] {
        for (int i = 0; i < 5; ++i) {
            in.SetAction(engine::GameAction::Turn, true);
            in.SetAction(engine::GameAction::Turn, false);
        }
    };
    taps();
    lv.Run(1);
    taps();
    lv.Run(12);
    const engine::GameObject* pill = lv.field()._currentPill.get();
    for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(pill->transform().GetChild(i)->transform().localRotation, -900);
    // Ten quarter turns are two and a half: the halves have swapped sides.
    EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse("[[4,15],[3,15]]"));
}

TEST(PillControl, ATapUnderAFrameStillMovesAndDropsThePill) {
    Level lv(Bottom({"r......."}));
    lv.Run(10);  // past the first sideways interval
    engine::Input& in = lv.engine->input();
    in.SetAction(engine::GameAction::MoveLeft, true);
    in.SetAction(engine::GameAction::MoveLeft, false);
    lv.Run(1);
    EXPECT_EQ(FirstCell(lv).x, 2);
    lv.Run(65);  // past the start hold and a first fall
    const Cell before = FirstCell(lv);
    lv.Run(8);   // more than a soft-drop interval, well under a fall interval
    ASSERT_EQ(FirstCell(lv).y, before.y) << "the pill fell on its own: pick another moment";
    in.SetAction(engine::GameAction::SoftDrop, true);
    in.SetAction(engine::GameAction::SoftDrop, false);
    lv.Run(1);
    EXPECT_EQ(FirstCell(lv).y, before.y - 1);
}

TEST(PillControl, NextPillSpawnsRightAfterTheDelayedCheck) {
    // Nothing clears: the next pill comes in the first frame after the check, 0.4 s after the lock.
    Level lv(Bottom({"r..yy..."}), "RB,RB");
    lv.Script("70-200 down\n");
    int64_t lockFrame = -1, spawnFrame = -1;
    engine::ObjectRef first;
    for (int i = 0; i < 400 && spawnFrame < 0; ++i) {
        lv.Run(1);
        GameFieldController& g = lv.field();
        if (!first) first = g._currentPill;
        const bool locked = !g._currentPill->GetComponent<PillController>()->enabled;
        if (lockFrame < 0 && locked) lockFrame = static_cast<int64_t>(lv.engine->frameCount());
        if (lockFrame > 0 && !(g._currentPill == first.get())) spawnFrame = static_cast<int64_t>(lv.engine->frameCount());
    }
    ASSERT_GT(lockFrame, 0);
    ASSERT_GT(spawnFrame, 0);
    EXPECT_GE(spawnFrame - lockFrame, 24);  // 0.4 s
    EXPECT_LE(spawnFrame - lockFrame, 26);
}

TEST(Endings, AnOccupiedSpawnCellFailsTheLevelAndStopsTime) {
    Level lv("...y....\n" + Bottom({}).substr(9 * 1));
    lv.Run(1);
    EXPECT_TRUE(lv.state()["failed"]);
    EXPECT_EQ(lv.engine->timeScale(), 0.0f);
    EXPECT_EQ(lv.RunUntilEnd(5), 1);
}

TEST(Endings, AHalfLockedInTheOverflowRowVanishesWithoutPoints) {
    // Column 3 is full up to row 14, so the turned pill locks at once with its
    // first half in the overflow row; with no line it goes, and the next
    // spawn finds its cell taken.
    std::string layout = "........\n";
    for (int y = 14; y >= 0; --y) layout += std::string("...") + (y % 2 ? 'r' : 'b') + "....\n";
    Level lv(layout, "YR");
    lv.Script("3 rotate\n");
    lv.RunUntilEnd(60 * 10);
    EXPECT_TRUE(lv.state()["failed"]);
    EXPECT_EQ(lv.state()["score"], 0);
    EXPECT_EQ(lv.field()._grid.At(3, 16), nullptr);
}

TEST(Endings, AHalfInTheOverflowRowClearsAsPartOfAColumn) {
    std::string layout = "........\n";
    for (int y = 14; y >= 0; --y) layout += std::string("...") + (y >= 13 ? 'r' : y % 2 ? 'b' : 'y') + "....\n";
    Level lv(layout, "RR");
    lv.Script("3 rotate\n");
    lv.Run(60 * 3);
    // First check: the overflow half, the second half (passed over) and two red
    // viruses; the second half goes by its own check: 210 x 2 + 10 x 2.
    EXPECT_EQ(lv.state()["score"], 440);
    EXPECT_EQ(lv.field()._grid.At(3, 16), nullptr);
    EXPECT_EQ(lv.row(15), "........");
}

TEST(Endings, TheCompleteDialogWaitsForEffectsAndShowsOnce) {
    Level lv(Bottom({"...r....", "...r....", "...r...."}), "RB");
    int64_t killFrame = -1;
    for (int i = 0; i < 60 * 30 && !runner::LevelEnded(); ++i) {
        lv.Run(1);
        if (killFrame < 0 && lv.engine->CountWithTag("Virus") == 0)
            killFrame = static_cast<int64_t>(lv.engine->frameCount());
    }
    ASSERT_TRUE(lv.state()["complete"]);
    // The effect wait (0.6 s), two more cascade steps 0.2 s apart and the settle wait (0.4 s) come first.
    EXPECT_GE(static_cast<int64_t>(lv.engine->frameCount()) - killFrame, 36 + 24 + 24);
    EXPECT_EQ(lv.engine->timeScale(), 0.0f);
    lv.Run(60);
    EXPECT_TRUE(lv.state()["complete"]);
}

TEST(PillControl, APausedGameKeepsThePillStillWhateverIsPressed) {
    Level lv(Bottom({"r......."}), "RB");
    lv.Run(20);
    lv.engine->SetTimeScale(0);  // a dialog or the settings panel is open
    lv.Script("21-80 left\n30 rotate\n50 rotate\n");
    lv.Run(60);
    EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse("[[3,15],[4,15]]"));
    lv.engine->SetTimeScale(1);
    lv.Script("81-90 left\n");
    lv.Run(10);
    EXPECT_LT(FirstCell(lv).x, 3);
}

TEST(PillControl, EscapeOpensAndClosesTheSettingsPanel) {
    Level lv(Bottom({"r......."}), "RB");
    lv.Run(5);
    auto* ui = InGameUIManager::_instance.get();
    ASSERT_NE(ui, nullptr);
    const auto press = [&] {
        lv.engine->input().SetKey(engine::Key::Escape, true);
        lv.Run(1);
        lv.engine->input().SetKey(engine::Key::Escape, false);
        lv.Run(1);
    };
    press();
    EXPECT_TRUE(ui->SettingsUI->activeSelf());
    EXPECT_EQ(lv.engine->timeScale(), 0.0f);
    press();
    EXPECT_FALSE(ui->SettingsUI->activeSelf());
    EXPECT_EQ(lv.engine->timeScale(), 1.0f);
}

namespace {

// Turns the optional actions on for the level's pill (read when it starts); off again at the end.
struct OptionalActions {
    OptionalActions(bool turnBack, bool hardDrop) {
        LevelSettingsManager::_instance->_turnBackEnabled = turnBack;
        LevelSettingsManager::_instance->_hardDropEnabled = hardDrop;
    }
    ~OptionalActions() {
        if (!LevelSettingsManager::_instance) return;
        LevelSettingsManager::_instance->_turnBackEnabled = false;
        LevelSettingsManager::_instance->_hardDropEnabled = false;
    }
};

// The active (or just locked) pill's cells, as the state prints them.
nlohmann::ordered_json PillCells(const Level& lv) {
    const Cell f = lv.field()._currentFirstHalfPillPositionInGrid, s = lv.field()._currentSecondHalfPillPositionInGrid;
    return nlohmann::ordered_json::array({{f.x, f.y}, {s.x, s.y}});
}

void ExpectHalvesShownAtTheirCells(const Level& lv) {
    const GameFieldController& g = lv.field();
    const engine::GameObject* pill = g._currentPill.get();
    for (int i = 0; i < 2; ++i) {
        const engine::GameObject* half = pill->transform().GetChild(i);
        const Cell c = half->GetComponent<VirusController>()->_positionInGrid;
        const engine::Vector3 want = g.CellCentre(c.x, c.y);
        EXPECT_NEAR(half->transform().position().x, want.x, 1e-4);
        EXPECT_NEAR(half->transform().position().y, want.y - 0.2f, 1e-4);
    }
}

}  // namespace

TEST(OptionalActions, OffTheyDoNothingOnTheyTurnBackAndDrop) {
    struct Case {
        const char* what;
        bool turnBack, hardDrop;
        const char* script;
        const char* pill;  // the cells after frame 4
        bool locked;
    };
    const Case cases[] = {
        {"both off", false, false, "3 turnback\n4 drop\n", "[[3,15],[4,15]]", false},
        {"turn back", true, false, "3 turnback\n", "[[4,15],[4,16]]", false},
        {"turn back, drop off", true, false, "3 turnback\n4 drop\n", "[[4,15],[4,16]]", false},
        // Down to the floor in the frame of the press, locked at once.
        {"hard drop", false, true, "3 drop\n", "[[3,0],[4,0]]", true},
        {"turn back then drop", true, true, "3 turnback\n4 drop\n", "[[4,0],[4,1]]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level lv(Bottom({"r......."}), "RB");
        OptionalActions on(c.turnBack, c.hardDrop);
        lv.Script(c.script);
        lv.Run(4);
        EXPECT_EQ(PillCells(lv), nlohmann::ordered_json::parse(c.pill));
        EXPECT_EQ(!lv.field()._currentPill->GetComponent<PillController>()->enabled, c.locked);
        if (!c.locked) ExpectHalvesShownAtTheirCells(lv);
    }
}

TEST(OptionalActions, AHardDropStopsOnTheStackAndTheNextPillFollows) {
    Level lv(Bottom({"r..b...."}), "RB,YY");
    OptionalActions on(false, true);
    lv.Script("3 drop\n");
    lv.Run(3);
    // The blue virus under the left half holds the pill one row up.
    EXPECT_EQ(PillCells(lv), nlohmann::ordered_json::parse("[[3,1],[4,1]]"));
    engine::ObjectRef first = lv.field()._currentPill;
    lv.Run(40);  // the delayed line check, then the next spawn
    EXPECT_FALSE(lv.field()._currentPill == first.get());
}

TEST(OptionalActions, FourTurnsBackComeBackAndATurnBackIsTheMirrorOfATurn) {
    struct Case {
        const char* script;
        const char* pill;
        float rotation;  // each half's, after
    };
    // A turn stands the pill on its left cell; the turn back then lies it
    // down to the left of that cell, as the mirror of a turn lies it down to the right.
    const Case cases[] = {{"3 rotate\n5 turnback\n", "[[2,15],[3,15]]", 0},
                          {"3 turnback\n5 turnback\n7 turnback\n9 turnback\n", "[[3,15],[4,15]]", 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Level lv(Bottom({"r......."}), "RB");
        OptionalActions on(true, false);
        lv.Script(c.script);
        for (int frame = 1; frame <= 10; ++frame) {
            lv.Run(1);
            ExpectHalvesShownAtTheirCells(lv);
        }
        EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse(c.pill));
        const engine::GameObject* pill = lv.field()._currentPill.get();
        for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(pill->transform().GetChild(i)->transform().localRotation, c.rotation);
    }
}

TEST(OptionalActions, TurnBackAtTheLeftWallKicksRight) {
    // Vertical against the left wall with its second half above: no room to
    // swing left, so the pair steps right.
    Level lv(Bottom({"r......."}), "RB");
    OptionalActions on(true, false);
    lv.Script("3 turnback\n5-50 left\n55 turnback\n");
    lv.Run(56);
    EXPECT_EQ(lv.state()["pill"], nlohmann::ordered_json::parse("[[1,15],[0,15]]"));
    ExpectHalvesShownAtTheirCells(lv);
}
