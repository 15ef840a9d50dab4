// The best score, and what quitting does.
#include "SaveFixture.h"

namespace savetest {
namespace {

using HighScore = SaveFixture;

TEST_F(HighScore, OnlyARunningScoreAboveTheBestRaisesIt) {
    const struct {
        int best;
        int running;
        int after;
    } cases[] = {{100, 50, 100}, {100, 100, 100}, {100, 101, 101}, {0, 0, 0}, {0, 30, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.best << " vs " << c.running);
        save->currentHighScore = c.best;
        score->TotalScore = c.running;
        save->UpdateHighScore();
        EXPECT_EQ(save->currentHighScore, c.after);
    }
}

// What a guest reaches counts for the account the guest may make; a signed-in
// player's scores do not.
TEST_F(HighScore, AGuestsBestIsKeptApartForANewAccount) {
    save->currentHighScore = 500;  // still the last signed-in player's
    score->TotalScore = 300;
    save->UpdateHighScore();
    EXPECT_EQ(save->guestHighScore, 300);
    EXPECT_EQ(save->currentHighScore, 500);
    score->TotalScore = 200;
    save->UpdateHighScore();
    EXPECT_EQ(save->guestHighScore, 300);
    SignIn();
    score->TotalScore = 900;
    save->UpdateHighScore();
    EXPECT_EQ(save->guestHighScore, 300);
    EXPECT_EQ(save->currentHighScore, 900);
}

TEST_F(HighScore, WithoutAScoreKeeperNothingChanges) {
    save->currentHighScore = 10;
    e.Destroy(&score->gameObject());
    Step();
    save->UpdateHighScore();
    EXPECT_EQ(save->currentHighScore, 10);
}

class Quitting : public SaveFixture {
protected:
    Quitting() {
        e.RegisterScene("GameLevel", [](engine::Engine&) {});
        e.RegisterScene("StartScene", [](engine::Engine&) {});
    }
    void Enter(const char* scene) {
        e.LoadScene(scene);
        Step();
    }
};

TEST_F(Quitting, DuringALevelRaisesTheBestScoreAndWritesNoSave) {
    folder.Put(kSignedOut, SaveText(4, 2, false, 100));
    const std::string before = folder.Slurp(kSignedOut);
    Enter("GameLevel");
    SetLevel(5, 2);
    score->TotalScore = 800;
    save->currentHighScore = 300;

    e.Quit();
    EXPECT_EQ(save->currentHighScore, 800);
    EXPECT_EQ(folder.Slurp(kSignedOut), before);  // Resume continues the earlier save
    EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST_F(Quitting, OnTheStartScreenLeavesTheBestScoreAlone) {
    Enter("StartScene");
    score->TotalScore = 800;
    save->currentHighScore = 300;
    e.Quit();
    EXPECT_EQ(save->currentHighScore, 300);
    EXPECT_FALSE(folder.Has(kSignedOut));
}

}  // namespace
}  // namespace savetest
