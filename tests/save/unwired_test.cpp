// The save controller and the score keeper made without their scene's
// wiring: with nowhere to ask, they play as a signed-out game on its own.
// They reach neither the online controller nor the start screen, though both
// are there, and nothing they skip may crash.
#include "SaveFixture.h"

namespace savetest {
namespace {

class Unwired : public SaveFixture {
protected:
    Unwired() {
        SignIn();  // a wired controller would save to this user and to the cloud
        save->online = nullptr;
        save->showResume = nullptr;
        save->tellPlayer = nullptr;
        score->startingScore = nullptr;
        score->startingScoreDropped = nullptr;
        score->showScore = nullptr;
        dialog_.SetActive(false);
        startScreen->WarningUI = dialog_.ref();
    }
    engine::GameObject& dialog_ = e.CreateObject("WarningUI");
};

TEST_F(Unwired, SavesOnTheDeviceAsSignedOutAndTellsTheStartScreenNothing) {
    SetLevel(4, 1);
    score->AddScore(300);
    EXPECT_EQ(score->TotalScore, 300);

    save->SaveData(1);
    EXPECT_EQ(Read(kSignedOut).score, 300);
    EXPECT_FALSE(folder.Has(kUserSave));

    save->CheckSaveData();
    EXPECT_TRUE(save->_isSaveDataFound);
    EXPECT_FALSE(startScreen->resumeShown());

    save->UpdateHighScore();
    EXPECT_EQ(save->guestHighScore, 300);  // the signed-out best, not the user's
    EXPECT_EQ(save->currentHighScore, 300);

    // A restart drops the keeper's total; the saves keep what they had, as nobody told them.
    save->_previousScore = 300;
    score->ReloadScore();
    EXPECT_EQ(score->TotalScore, 0);
    EXPECT_EQ(save->_previousScore, 300);

    // Resume with the save gone: no dialog to say so.
    std::filesystem::remove(folder.File(kSignedOut));
    save->LoadDataAndStart();
    EXPECT_FALSE(save->_saveGame.has_value());
    EXPECT_FALSE(dialog_.activeSelf());
}

}  // namespace
}  // namespace savetest
