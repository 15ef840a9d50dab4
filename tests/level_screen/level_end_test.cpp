// The level-end dialogs and the ways on from them: what each does with the
// saved game, the best score and the score; the next-level rule; the failed
// dialog's digits and new-record mark; the dialogs' own sounds.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "Scripts/level_screen/CanvasDontDestroyOnLoad.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/VirusPackDontDestroyOnLoad.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "platform/engine/audio/AudioSource.h"

namespace {

// These three look the instance up on every call, so after a reload they give the current object.
// They do not check for null: after a return to the menu there is no score keeper until a new
// level loads.
ScoreManager& Score() { return *ScoreManager::_instance; }
SaveManager& Save() { return *SaveManager::_instance; }
LevelSettingsManager& Settings() { return *LevelSettingsManager::_instance; }

// A level with saving on and a start scene that is only a marker.
ScreenLevel Playing(ScreenOptions o = {}) {
    ScreenLevel lv(o);
    // The start screen opens the curtain after a return from a level.
    lv.engine->RegisterScene("StartScene", [](engine::Engine& e) {
        // Finding this object later is the proof that the start scene was really loaded.
        e.CreateObject("StartMarker");
        // RunThroughTheCurtain waits for the curtain object to be inactive, so without this a
        // return to the menu would run into its frame limit.
        if (CurtainsController* c = CurtainsController::_instance.get()) c->OpenCurtains();
    });
    lv.Run(1);
    lv.EnableSaving();
    // The scene callback captures nothing, so it does not depend on where lv lives after the
    // return.
    return lv;
}

// Stands in for playing a level to its end. Time is stopped here and not by the dialog, so the
// tests that then read a time scale of 0 check that showing a dialog does not start it again.
void EndAsTheFieldDoes(ScreenLevel& lv, bool won) {
    lv.engine->SetTimeScale(0);
    if (won)
        lv.ui().ShowLevelCompleteUI();
    else
        lv.ui().ShowLevelFailedUI();
}

// Until the curtain has closed, the scene has loaded and the curtain is open again.
void RunThroughTheCurtain(ScreenLevel& lv) {
    // A curtain at rest meets this condition too, so call it only after something has started a
    // transition. The limit is 600 frames.
    const int64_t frames = lv.RunUntil(
        [&] {
            // The instance is fetched again on each check and may be null, since scenes are
            // changing meanwhile.
            CurtainsController* c = CurtainsController::_instance.get();
            return c && !c->_start && !c->gameObject().activeSelf();
        },
        60 * 10);
    // A failed ASSERT leaves only this helper; the test that called it goes on with its next line.
    ASSERT_GT(frames, 0) << "the transition never ended";
}

}  // namespace

TEST(LevelEnd, CompletePausesShowsSavesTheNextLevelAndRaisesTheBest) {
    ScreenLevel lv = Playing(ScreenOptions::Settings(7, 2));
    Score().AddScore(4250);
    EndAsTheFieldDoes(lv, true);
    EXPECT_TRUE(lv.ui().IsLevelCompleteUIShowed());
    EXPECT_FALSE(lv.ui().IsLevelFailedUIShowed());
    EXPECT_EQ(lv.engine->timeScale(), 0.0f);
    // The save exists as soon as the dialog shows, before a button is pressed. It already names
    // the level to play next: 7 at speed 2 is saved as 8 at speed 2.
    auto saved = lv.SavedGame();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->VirusLevel, 8);
    EXPECT_EQ(saved->SpeedLevel, 2);
    EXPECT_EQ(lv.SavedScore(*saved), 4250);
    EXPECT_EQ(Save().currentHighScore, 4250);
}

TEST(LevelEnd, NextLevelFollowsTheRollOverRuleAndKeepsTheRun) {
    struct Case {
        float level;
        int speed;
        float nextLevel;
        int nextSpeed;
        const char* digits;
    };
    // Below 20 the level goes up by one and the speed stays. From 20 at speed 1 it starts over at
    // level 0 with speed 2, and 20 at speed 3 has nowhere to go and repeats itself.
    const Case cases[] = {{7, 2, 8, 2, "08"}, {19, 2, 20, 2, "20"}, {20, 1, 0, 2, "00"}, {20, 3, 20, 3, "20"}};
    for (const Case& c : cases) {
        ScreenLevel lv = Playing(ScreenOptions::Settings(c.level, c.speed));
        Score().AddScore(300);
        // Remembered to show below that the reload keeps this same screen controller instead of
        // making another.
        InGameUIManager* kept = &lv.ui();
        EndAsTheFieldDoes(lv, true);
        lv.ui().LoadNextLevel();
        EXPECT_EQ(lv.ui().shownLevelText(), c.digits) << "shown before the reload";
        EXPECT_TRUE(lv.ui()._curtains->activeSelf());
        auto saved = lv.SavedGame();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->VirusLevel, c.nextLevel) << c.level << " at " << c.speed;
        EXPECT_EQ(saved->SpeedLevel, c.nextSpeed);
        RunThroughTheCurtain(lv);
        EXPECT_EQ(Settings()._virusLevel, c.nextLevel);
        EXPECT_EQ(Settings()._speedLevel, c.nextSpeed);
        EXPECT_EQ(InGameUIManager::_instance.get(), kept);
        EXPECT_FALSE(lv.ui().IsLevelCompleteUIShowed());
        // Unlike a restart, the next level goes on with the points already won.
        EXPECT_EQ(Score().TotalScore, 300);
        EXPECT_EQ(lv.ui().shownScoreText(), "000300");
        EXPECT_EQ(lv.engine->timeScale(), 1.0f);
    }
}

TEST(LevelEnd, FailedDeletesTheGameInMemoryCopiesTheScoreAndMarksOnlyANewRecord) {
    struct Case {
        int score, best;
        bool record;
    };
    // The middle row is the boundary: equalling the best of 4000 is no new record, only passing it
    // is.
    for (const Case& c : {Case{5000, 4000, true}, Case{4000, 4000, false}, Case{3000, 4000, false}}) {
        ScreenLevel lv = Playing();
        // A game is put in memory first, so that finding none after the dialog proves it was
        // removed.
        Save()._saveGame = SaveGame{};
        // The best has to be set before the dialog shows, because that is when the two scores are
        // compared.
        Save().guestHighScore = c.best;  // played signed out: the kept signed-out best
        Score().AddScore(c.score);
        EndAsTheFieldDoes(lv, false);
        EXPECT_TRUE(lv.ui().IsLevelFailedUIShowed());
        EXPECT_EQ(lv.engine->timeScale(), 0.0f);
        EXPECT_FALSE(Save()._saveGame);
        // Two zeros fill the six places only because every score in the table has four digits.
        EXPECT_EQ(lv.ui().failedScoreText(), "00" + std::to_string(c.score));
        EXPECT_EQ(lv.ui().newRecordShown(), c.record) << c.score << " against " << c.best;
        EXPECT_EQ(Save().guestHighScore, std::max(c.score, c.best));
    }
}

TEST(LevelEnd, RestartPlaysTheSameLevelFromZero) {
    ScreenLevel lv = Playing(ScreenOptions::Settings(4, 3));
    Score().AddScore(1200);
    // A value other than 0, so that the reset by the restart can be seen.
    Save()._previousScore = 800;
    EndAsTheFieldDoes(lv, false);
    lv.ui().ReLoadLevel();
    // The score is already 0 when the call returns, before the curtain has moved. It is checked
    // again after the reload, in case something on the way adds to it.
    EXPECT_EQ(Score().TotalScore, 0);
    EXPECT_EQ(lv.ui().shownScoreText(), "000000");
    EXPECT_EQ(Save()._previousScore, 0);
    EXPECT_FALSE(Save()._saveGame);
    RunThroughTheCurtain(lv);
    EXPECT_EQ(Settings()._virusLevel, 4);
    EXPECT_EQ(Settings()._speedLevel, 3);
    EXPECT_FALSE(lv.ui().IsLevelFailedUIShowed());
    EXPECT_EQ(lv.ui().shownScoreText(), "000000");
}

TEST(LevelEnd, MenuDuringPlaySavesTheCurrentLevelWithTheScoreItBeganWith) {
    ScreenLevel lv = Playing(ScreenOptions::Settings(6, 1));
    // The two scores differ on purpose: the save must take the 900 from before this level, while
    // the best score takes the 2000 made during it.
    Save()._previousScore = 900;  // carried in from the levels before
    Score().AddScore(2000);
    lv.ui().BackToMenu();
    auto saved = lv.SavedGame();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->VirusLevel, 6);
    EXPECT_EQ(saved->SpeedLevel, 1);
    EXPECT_EQ(lv.SavedScore(*saved), 900);
    EXPECT_EQ(Save().currentHighScore, 2000);
    RunThroughTheCurtain(lv);
    // The run of play is over: the score keeper, the screen and its kept objects went with it.
    EXPECT_NE(lv.engine->Find("StartMarker"), nullptr);
    EXPECT_FALSE(ScoreManager::_instance);
    EXPECT_FALSE(InGameUIManager::_instance);
    EXPECT_FALSE(CanvasDontDestroyOnLoad::_instance);
    EXPECT_FALSE(VirusPackDontDestroyOnLoad::_instance);
    // These two must outlive the run, since a new game is started from the menu through the
    // curtain that is still there.
    EXPECT_TRUE(CurtainsController::_instance);
    EXPECT_TRUE(LevelSettingsManager::_instance);
}

TEST(LevelEnd, MenuFromADialogWritesNoSave) {
    for (bool won : {true, false}) {
        ScreenLevel lv = Playing();
        Score().AddScore(700);
        EndAsTheFieldDoes(lv, won);
        // Whatever the dialog may have written is removed, so a save found afterwards could only
        // come from BackToMenu.
        lv.resources->files->Delete(SaveFileNames::SignedOutSave(lv.resources->dataFolder));
        lv.ui().BackToMenu();
        EXPECT_FALSE(lv.SavedGame()) << (won ? "from the complete dialog" : "from the failed dialog");
        EXPECT_EQ(Save().currentHighScore, 700);
        RunThroughTheCurtain(lv);
        EXPECT_EQ(lv.engine->timeScale(), 1.0f);
        EXPECT_FALSE(InGameUIManager::_instance);
    }
}

TEST(LevelEnd, TheDialogsOwnSoundIsMutedWhileMusicIsOff) {
    for (bool musicOn : {true, false}) {
        for (bool won : {true, false}) {
            ScreenLevel lv = Playing();
            // Music goes off before the dialog shows, since the mute is read once the dialog is
            // up.
            if (!musicOn) lv.audio().OffMusic();
            EndAsTheFieldDoes(lv, won);
            engine::GameObject* dialog = won ? lv.ui().LevelCompleteUI.get() : lv.ui().LevelFailedUI.get();
            auto* own = dialog->GetComponent<engine::AudioSource>();
            ASSERT_NE(own, nullptr);
            EXPECT_EQ(own->mute, !musicOn);
            // This stays on in both cases, so it is the mute that silences the dialog and not a
            // sound that was kept from starting.
            EXPECT_TRUE(own->playOnAwake);
        }
    }
}

TEST(LevelEnd, ANewRunAfterTheMenuStartsFresh) {
    ScreenLevel lv = Playing();
    Score().AddScore(500);
    lv.ui().BackToMenu();
    RunThroughTheCurtain(lv);
    CurtainsController& curtain = *CurtainsController::_instance;
    // An opened curtain leaves its object inactive, so it is switched on again before it is asked
    // to fade.
    curtain.gameObject().SetActive(true);
    // Level 3, speed 2 and six colours, as the level digits, the speed label and the purple
    // counter confirm below.
    curtain.FadeAndLoadLevel(3, 2, true, "GameLevel");
    RunThroughTheCurtain(lv);
    ASSERT_TRUE(InGameUIManager::_instance);
    EXPECT_EQ(Score().TotalScore, 0);
    EXPECT_EQ(lv.ui().shownScoreText(), "000000");
    EXPECT_EQ(lv.ui().shownLevelText(), "03");
    EXPECT_EQ(lv.ui().shownSpeed(), "medium");
    EXPECT_TRUE(lv.ui()._purpleBig->activeSelf());
    EXPECT_TRUE(lv.ui()._curtains);
}

TEST(LevelEnd, TheButtonsTakeThePlayersTapsAndTheDialogsKeepTapsOffThePlayScreen) {
    ScreenLevel lv = Playing();
    // Under the failed dialog the play screen's settings button is covered.
    EndAsTheFieldDoes(lv, false);
    lv.Tap(lv.Find("Canvas/SettingsButton"));
    EXPECT_FALSE(lv.ui().SettingsUI->activeSelf());
    // Points are added so that the 0 after the tap can only come from the restart button.
    Score().AddScore(50);
    lv.Tap(lv.ui()._RestartButton.get());
    EXPECT_EQ(Score().TotalScore, 0);
    EXPECT_TRUE(lv.ui()._curtains->activeSelf());
    // The curtain must be open again before the next tap, because while it closes it covers the
    // buttons under it.
    RunThroughTheCurtain(lv);
    lv.Tap(lv.Find("Canvas/SettingsButton"));
    EXPECT_TRUE(lv.ui().SettingsUI->activeSelf());
    lv.Tap(lv.Find("Canvas/SettingsUI/Panel/CloseButton"));
    EXPECT_FALSE(lv.ui().SettingsUI->activeSelf());
    EXPECT_EQ(lv.engine->timeScale(), 1.0f);
    lv.Tap(lv.Find("Canvas/MenuButton"));
    EXPECT_TRUE(lv.ui()._curtains->activeSelf());
    // The target scene is read from the curtain, so the test can end without waiting for the load.
    EXPECT_EQ(CurtainsController::_instance->_sceneToLoad, "StartScene");
}
