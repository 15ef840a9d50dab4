// A whole level headless, as a player meets it: the curtain opens, the pill
// waits for it, a line kills the viruses, the counter shows the hit and then
// the cleared look, the complete dialog saves the next level, and the next
// level comes through the curtain with the run's score.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "runner/LevelState.h"

TEST(WholeLevel, FromTheCurtainOpeningToTheNextLevel) {
    ScreenOptions o = ScreenOptions::Layout(Bottom({"...r....", "...r....", "...r...."}), "RB,YY");
    o.curtainCover = true;
    ScreenLevel lv(o);
    lv.Script("1-400 down\n");
    lv.Run(1);
    lv.EnableSaving();
    CurtainsController& curtain = *CurtainsController::_instance;
    EXPECT_EQ(lv.ui()._curtains.get(), &curtain.gameObject());
    EXPECT_EQ(lv.ui().shownCountText(1), "03");

    // Covered: the pill neither falls nor moves, however long the player presses.
    const auto spawned = runner::LevelStateJson(*lv.engine)["pill"];
    const int64_t covered = lv.RunUntil([&] { return !curtain.gameObject().activeSelf(); }, 60 * 5);
    ASSERT_GT(covered, 30);
    EXPECT_EQ(runner::LevelStateJson(*lv.engine)["pill"], spawned);

    // The pill drops onto the column: three kills, the red counter at 00 and hit.
    ASSERT_GT(lv.RunUntil([&] { return lv.ui().shownCountText(1) == "00"; }, 60 * 10), 0);
    EXPECT_EQ(lv.ui().counterLook(1), "hit");
    EXPECT_FALSE(lv.ui().IsLevelCompleteUIShowed());
    const double killedAt = lv.engine->timePrecise();

    // The dialog waits for the cleared look, 3 s of game time after the last kill.
    ASSERT_GT(lv.RunUntil([&] { return lv.ui().IsLevelCompleteUIShowed(); }, 60 * 10), 0);
    EXPECT_GE(lv.engine->timePrecise() - killedAt, InGameUIManager::kHitSeconds);
    EXPECT_EQ(lv.ui().counterLook(1), "cleared");
    EXPECT_EQ(lv.ui().counterLook(2), "cleared");
    EXPECT_EQ(lv.engine->timeScale(), 0.0f);
    const int score = ScoreManager::_instance->TotalScore;
    EXPECT_GT(score, 0);
    EXPECT_EQ(lv.ui().shownScore(), score);
    auto saved = lv.SavedGame();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->VirusLevel, 1);
    EXPECT_EQ(lv.SavedScore(*saved), score);

    lv.Tap(lv.ui()._NextLevelButton.get());
    EXPECT_TRUE(curtain.gameObject().activeSelf());
    ASSERT_GT(lv.RunUntil([&] { return !curtain._start && !curtain.gameObject().activeSelf(); }, 60 * 10), 0);
    EXPECT_EQ(LevelSettingsManager::_instance->_virusLevel, 1);
    EXPECT_EQ(lv.ui().shownLevelText(), "01");
    EXPECT_FALSE(lv.ui().IsLevelCompleteUIShowed());
    EXPECT_EQ(lv.ui().shownScore(), score);
    EXPECT_EQ(lv.ui().counterLook(1), "idle");  // the new level placed red viruses again
    EXPECT_EQ(lv.ui().shownCountText(1), "03");
    EXPECT_EQ(lv.engine->timeScale(), 1.0f);
}
