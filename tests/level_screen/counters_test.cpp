// The virus counters' animations: the hit that each kill restarts, the
// cleared look 3 s of game time after the last kill with its sound, and the
// two questions the playfield and the sound player ask.
#include <gtest/gtest.h>

#include "ScreenFixture.h"

namespace {

constexpr int kRed = 1, kBlue = 2, kYellow = 3, kPurple = 4, kOrange = 5, kGreen = 6;
// 3 s at 60 frames a second, with a frame of slack either side.
constexpr int64_t kJustBefore = 178, kJustAfter = 182;

// A field whose counters the playfield leaves alone after the start: one
// virus of each base colour, far from the falling pill.
ScreenLevel Quiet(bool six = false) {
    ScreenLevel lv(ScreenOptions::Layout(Bottom({"r.b.y..."})).Six(six));
    lv.Run(1);
    return lv;
}

}  // namespace

TEST(CounterAnimation, AKillShowsTheHitForThreeSecondsOfGameTime) {
    ScreenLevel lv = Quiet();
    lv.ui().SetAnimation(kRed, true, false);
    EXPECT_EQ(lv.ui().counterLook(kRed), "hit");
    EXPECT_FALSE(lv.ui().IsHitAnimationStopped());
    lv.Run(kJustBefore);
    EXPECT_EQ(lv.ui().counterLook(kRed), "hit");
    lv.Run(kJustAfter - kJustBefore);
    EXPECT_EQ(lv.ui().counterLook(kRed), "idle");
    EXPECT_TRUE(lv.ui().IsHitAnimationStopped());
    EXPECT_FALSE(lv.Playing("NoMoreViruses"));
}

TEST(CounterAnimation, ASecondKillRestartsTheHitAndTheFirstRoutineNeverEnds) {
    ScreenLevel lv = Quiet();
    lv.ui().SetAnimation(kBlue, true, true);  // would clear the colour if it ran to its end
    lv.Run(60);
    lv.ui().SetAnimation(kBlue, true, false);
    lv.Run(kJustBefore);  // 4 s after the first kill, 3 s after the second
    EXPECT_EQ(lv.ui().counterLook(kBlue), "hit");
    lv.Run(kJustAfter - kJustBefore);
    EXPECT_EQ(lv.ui().counterLook(kBlue), "idle");
    EXPECT_FALSE(lv.Playing("NoMoreViruses"));
}

TEST(CounterAnimation, TheLastKillClearsTheColourWithItsSound) {
    ScreenLevel lv = Quiet();
    lv.ui().SetAnimation(kYellow, true, true);
    lv.Run(kJustBefore);
    EXPECT_EQ(lv.ui().counterLook(kYellow), "hit");
    EXPECT_FALSE(lv.Playing("NoMoreViruses"));
    lv.Run(kJustAfter - kJustBefore);
    EXPECT_EQ(lv.ui().counterLook(kYellow), "cleared");
    EXPECT_TRUE(lv.Playing("NoMoreViruses"));
}

TEST(CounterAnimation, APausedGameHoldsTheHit) {
    ScreenLevel lv = Quiet();
    lv.ui().SetAnimation(kRed, true, false);
    lv.Run(60);
    lv.engine->SetTimeScale(0);
    lv.Run(60 * 10);
    EXPECT_EQ(lv.ui().counterLook(kRed), "hit");
    lv.engine->SetTimeScale(1);
    lv.Run(kJustBefore - 60);
    EXPECT_EQ(lv.ui().counterLook(kRed), "hit");
    lv.Run(kJustAfter - kJustBefore);
    EXPECT_EQ(lv.ui().counterLook(kRed), "idle");
}

TEST(CounterAnimation, ResetAndClearedCallsAndBadCodes) {
    ScreenLevel lv = Quiet();
    // A placed virus resets the look, but a routine already running goes on to its end.
    lv.ui().SetAnimation(kRed, true, true);
    lv.ui().ResetAnimation(kRed);
    EXPECT_EQ(lv.ui().counterLook(kRed), "idle");
    lv.Run(kJustAfter);
    EXPECT_EQ(lv.ui().counterLook(kRed), "cleared");
    // A colour without viruses from the start is cleared at once, silently.
    lv.audio().StopSounds();
    lv.ui().SetKilledAllAnimation(kGreen);
    EXPECT_EQ(lv.ui().counterLook(kGreen), "cleared");
    EXPECT_FALSE(lv.Playing("NoMoreViruses"));
    const size_t routines = lv.engine->routineCount();
    for (int bad : {0, 7}) {
        lv.ui().SetAnimation(bad, true, true);
        lv.ui().ResetAnimation(bad);
        lv.ui().SetKilledAllAnimation(bad);
        EXPECT_EQ(lv.ui().counterLook(bad), "");
    }
    EXPECT_EQ(lv.engine->routineCount(), routines);
}

TEST(CounterAnimation, OnlyTheColoursInPlayCount) {
    for (bool six : {false, true}) {
        ScreenLevel lv = Quiet(six);
        InGameUIManager& ui = lv.ui();
        for (int c : {kRed, kBlue, kYellow}) ui.SetKilledAllAnimation(c);
        for (int c : {kPurple, kOrange, kGreen}) ui.ResetAnimation(c);
        EXPECT_EQ(ui.IsAnimationStopped(), !six) << six;
        ui.SetAnimation(kOrange, true, false);
        EXPECT_EQ(ui.IsHitAnimationStopped(), !six) << six;
        for (int c : {kPurple, kOrange, kGreen}) ui.SetKilledAllAnimation(c);
        lv.Run(kJustAfter);
        EXPECT_TRUE(ui.IsAnimationStopped());
        EXPECT_TRUE(ui.IsHitAnimationStopped());
    }
}

TEST(CounterAnimation, TheVirusHitSoundStopsOnceNoCounterIsHit) {
    ScreenLevel lv = Quiet();
    lv.ui().SetAnimation(kRed, true, false);
    lv.audio().PlaySound("VirusHit");
    lv.Run(kJustBefore);
    EXPECT_TRUE(lv.Playing("VirusHit"));
    lv.Run(kJustAfter - kJustBefore);
    EXPECT_FALSE(lv.Playing("VirusHit"));
}
