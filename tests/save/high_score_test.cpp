// The best score, and what quitting does.
#include "SaveFixture.h"
#include "Scripts/persistence/UserData.h"

namespace savetest {
namespace {

using HighScore = SaveFixture;

TEST_F(HighScore, OnlyARunningScoreAboveTheBestRaisesIt) {
    // A tie changes nothing, while 101 against 100 does. By the last case the guest's best stands
    // at 101 from the third, yet 30 still raises currentHighScore from 0: each best is compared on
    // its own.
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
    // 300 is above the guest's 0 but below the 500, so only the guest's best moves.
    score->TotalScore = 300;
    save->UpdateHighScore();
    EXPECT_EQ(save->guestHighScore, 300);
    EXPECT_EQ(save->currentHighScore, 500);
    score->TotalScore = 200;
    save->UpdateHighScore();
    EXPECT_EQ(save->guestHighScore, 300);
    SignIn();
    // 900 beats both numbers, so only being signed in decides which of them it raises.
    score->TotalScore = 900;
    save->UpdateHighScore();
    EXPECT_EQ(save->guestHighScore, 300);
    EXPECT_EQ(save->currentHighScore, 900);
}

TEST_F(HighScore, WithoutAScoreKeeperNothingChanges) {
    save->currentHighScore = 10;
    e.Destroy(&score->gameObject());
    // Runs a frame so that the destroyed keeper is gone before the update. `score` must not be
    // used from here on.
    Step();
    save->UpdateHighScore();
    EXPECT_EQ(save->currentHighScore, 10);
}

// The signed-out player's best stays on the device, so a new launch does not
// call every score a new record.
class GuestBest : public SaveFixture {
protected:
    const std::string kBestFile{SaveFileNames::kSignedOutData};
    // The app closed and opened again on the same data folder.
    void Relaunch() {
        // The old manager goes with all it remembers, so whatever best the new one has can only
        // come from the data folder. It is configured before its first frame, as in the fixture.
        e.Destroy(&save->gameObject());
        Step();
        save = &e.CreateObject("SaveManager").AddComponent<SaveManager>();
        Scenes::ConnectSaveManager(*save);
        save->Configure(files, folder.path(), kPassword);
        Step();
    }
    // Takes the score as text, so that a test can store one that is not a number under the right
    // password.
    static std::string Record(const std::string& highScore) {
        UserData record;
        record.HighScore = highScore;
        record.SaveDate = "01/02/2026 10:00:00";
        return record.ToSaveText(kPassword).value();
    }
};

TEST_F(GuestBest, ASignedOutBestIsKeptAcrossLaunchesAndOnlyABetterOneReplacesIt) {
    EXPECT_EQ(save->BestScore(), 0);
    score->TotalScore = 700;
    save->UpdateHighScore();
    Relaunch();
    EXPECT_EQ(save->guestHighScore, 700);
    EXPECT_EQ(save->BestScore(), 700);
    const std::string kept = folder.Slurp(kBestFile);
    score->TotalScore = 650;
    save->UpdateHighScore();
    // 650 is below the kept 700, so the file must stay the same to the byte.
    EXPECT_EQ(folder.Slurp(kBestFile), kept);
    EXPECT_EQ(save->BestScore(), 700);
    // Signed in, the best is the account's, not the device's guest.
    SignIn();
    // The account's 90 is given although the guest's 700 is higher. The 800 below would beat that
    // too, but must not reach the device's file.
    save->currentHighScore = 90;
    EXPECT_EQ(save->BestScore(), 90);
    score->TotalScore = 800;
    save->UpdateHighScore();
    EXPECT_EQ(folder.Slurp(kBestFile), kept);
    EXPECT_EQ(save->guestHighScore, 700);
    EXPECT_TRUE(gameWarnings.empty());
}

TEST_F(GuestBest, AKeptBestThatIsNotAScoreCountsAsZeroAndIsLeftAlone) {
    // "Other" encrypts a good record with a password the game does not use. 99999999999 consists
    // of digits only, but is more than a 32-bit int can hold.
    const struct {
        const char* name;
        std::string text;
        int best;
        bool warned;
    } cases[] = {
        {"a good one", Record("1234"), 1234, false},
        {"not a record", "garbage", 0, true},
        {"another password", UserData{"55", "", "", ""}.ToSaveText("Other").value(), 0, true},
        {"letters", Record("12a"), 0, true},
        {"negative", Record("-5"), 0, true},
        {"empty", Record(""), 0, true},
        {"past the largest score", Record("99999999999"), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Put(kBestFile, c.text);
        save->guestHighScore = 0;
        // Cleared before the relaunch, so only warnings from the new manager's start count for
        // this case.
        gameWarnings.clear();
        Relaunch();
        EXPECT_EQ(save->guestHighScore, c.best);
        EXPECT_EQ(!gameWarnings.empty(), c.warned);
        EXPECT_EQ(folder.Slurp(kBestFile), c.text);
        EXPECT_TRUE(folder.Has(kSignedOut) == false);
    }
}

TEST_F(GuestBest, ADeviceFromBeforeTheKeptBestStartsAtZeroAndStillResumes) {
    // Only the save exists, not the file with the best. That is a normal state, so it gives 0
    // without a warning.
    folder.Put(kSignedOut, SaveText(4, 2, false, 100));
    Relaunch();
    EXPECT_EQ(save->guestHighScore, 0);
    EXPECT_TRUE(save->_isSaveDataFound);
    EXPECT_TRUE(gameWarnings.empty());
    EXPECT_TRUE(fileWarnings.empty());
}

class Quitting : public SaveFixture {
protected:
    // The scenes are empty because only the name of the current one matters to these tests.
    Quitting() {
        e.RegisterScene("GameLevel", [](engine::Engine&) {});
        e.RegisterScene("StartScene", [](engine::Engine&) {});
    }
    void Enter(const char* scene) {
        e.LoadScene(scene);
        // The scene change needs a frame to take effect before the test goes on.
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

    // 800 is above the best of 300, so quitting here must raise it. With nobody signed in it is
    // also the guest's best, which is why a second file appears beside the save.
    e.Quit();
    EXPECT_EQ(save->currentHighScore, 800);
    EXPECT_EQ(folder.Slurp(kSignedOut), before);  // Resume continues the earlier save
    EXPECT_EQ(folder.EntryCount(), 2u) << "the save and the signed-out best, nothing else";
    EXPECT_TRUE(folder.Has(std::string(SaveFileNames::kSignedOutData)));
}

TEST_F(Quitting, OnTheStartScreenLeavesTheBestScoreAlone) {
    Enter("StartScene");
    // The same scores as in the test above, so the scene alone makes the difference.
    score->TotalScore = 800;
    save->currentHighScore = 300;
    e.Quit();
    EXPECT_EQ(save->currentHighScore, 300);
    EXPECT_FALSE(folder.Has(kSignedOut));
}

}  // namespace
}  // namespace savetest
