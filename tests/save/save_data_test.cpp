// What a save writes, and where.
#include "SaveFixture.h"

namespace savetest {
namespace {

using SaveData = SaveFixture;

struct RollOverCase {
    float level;
    int speed;
    int plus;
    float savedLevel;
    int savedSpeed;
};

TEST_F(SaveData, RollOverRuleHoldsForTheRuleAndForTheFile) {
    const RollOverCase cases[] = {
        {7, 2, 1, 8, 2},    // the usual next level
        {19, 2, 1, 20, 2},  // up to the top level
        {20, 1, 1, 0, 2},   // past it: faster, from level 0
        {20, 2, 1, 0, 3},
        {20, 3, 1, 20, 3},  // top level at top speed comes round again, not 21
        {20, 0, 1, 0, 1},   // launched with no speed toggle on
        {7, 2, 0, 7, 2},    // leaving for the menu keeps the level
        {20, 3, 0, 20, 3},
    };
    for (const RollOverCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "@" << c.speed << " +" << c.plus);
        const SaveManager::LevelAndSpeed expected{c.savedLevel, c.savedSpeed};
        EXPECT_EQ(SaveManager::RollOver(c.level, c.speed, c.plus), expected);

        SetLevel(c.level, c.speed);
        save->SaveData(c.plus);
        const ReadBack back = Read(kSignedOut);
        EXPECT_EQ(back.game.VirusLevel, c.savedLevel);
        EXPECT_EQ(back.game.SpeedLevel, c.savedSpeed);
        // The save never moves the level being played.
        EXPECT_EQ(settings->_virusLevel, c.level);
        EXPECT_EQ(settings->_speedLevel, c.speed);
    }
}

TEST_F(SaveData, ClearedLevelCarriesTheRunningScoreAndLeavingKeepsTheOneTheLevelBeganWith) {
    SetLevel(7, 2, true);
    save->_previousScore = 150;  // what the player had when level 7 began
    score->TotalScore = 400;

    save->SaveData(0);
    ReadBack back = Read(kSignedOut);
    EXPECT_EQ(back.score, 150);
    EXPECT_EQ(back.game.VirusLevel, 7);
    EXPECT_EQ(back.game.Is6TypesEnabled, 1);
    EXPECT_EQ(save->_previousScore, 150);

    save->SaveData(1);
    back = Read(kSignedOut);
    EXPECT_EQ(back.score, 400);
    EXPECT_EQ(back.game.VirusLevel, 8);
    EXPECT_EQ(save->_previousScore, 400);
    EXPECT_EQ(SavedScore::Decrypt(save->_encryptedScore, kPassword).value(), 400);
}

TEST_F(SaveData, TheSameGameSavedTwiceGivesTwoDifferentTextsOfOneRecord) {
    SetLevel(3, 1);
    score->TotalScore = 1200;
    save->SaveData(1);
    const std::string first = folder.Slurp(kSignedOut);
    const ReadBack a = Read(kSignedOut);
    save->SaveData(1);
    const std::string second = folder.Slurp(kSignedOut);
    const ReadBack b = Read(kSignedOut);

    EXPECT_NE(first, second);
    EXPECT_NE(a.game.Score, b.game.Score);  // the score is enciphered afresh too
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.game.VirusLevel, b.game.VirusLevel);
}

struct TargetCase {
    const char* what;
    bool signedIn;
    bool connected;
    bool userFile;
};

TEST_F(SaveData, EachSaveGoesToExactlyOneFile) {
    const TargetCase cases[] = {
        {"signed out", false, true, false},
        {"signed out, offline", false, false, false},
        {"signed in", true, true, true},
        {"signed in, offline: the device only", true, false, true},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder.File(kSignedOut));
        std::filesystem::remove(folder.File(kUserSave));
        online->user.reset();
        online->isConnected = c.connected;
        if (c.signedIn) SignIn(c.connected);
        SetLevel(4, 2);

        save->SaveData(1);
        EXPECT_EQ(folder.Has(kUserSave), c.userFile);
        EXPECT_EQ(folder.Has(kSignedOut), !c.userFile);
        EXPECT_EQ(Read(c.userFile ? kUserSave : kSignedOut).game.VirusLevel, 5);
    }
}

TEST_F(SaveData, AUserIdThatCannotNameAFileWritesNothingOnTheDevice) {
    online->user = SignedInUser{"../SaveData_00000000000000000000", "", ""};
    SetLevel(4, 2);
    save->SaveData(1);
    EXPECT_EQ(folder.EntryCount(), 0u);
    EXPECT_EQ(gameWarnings.size(), 1u);
}

TEST_F(SaveData, AFailedWriteKeepsTheOldSaveAndIsLoggedOnce) {
    SetLevel(6, 1);
    score->TotalScore = 700;
    save->SaveData(1);
    const std::string old = folder.Slurp(kSignedOut);

    // The temporary file vanishes just before it would replace the save, as
    // on a disk that fails at the last moment.
    files.SetBeforeRenameHook([](const std::string& temp) { std::filesystem::remove(temp); });
    score->TotalScore = 900;
    save->SaveData(1);

    EXPECT_EQ(folder.Slurp(kSignedOut), old);
    EXPECT_EQ(Read(kSignedOut).score, 700);
    EXPECT_EQ(fileWarnings.size() + gameWarnings.size(), 1u);
    EXPECT_EQ(folder.EntryCount(), 1u);  // no stray temporary file
}

TEST_F(SaveData, WithoutADataFolderNothingIsWrittenAnywhere) {
    save->dataFolder.clear();
    SetLevel(2, 1);
    save->SaveData(1);
    save->SaveData(1);
    EXPECT_FALSE(std::filesystem::exists(kSignedOut));  // not at the filesystem's root either
    EXPECT_EQ(folder.EntryCount(), 0u);
    EXPECT_EQ(gameWarnings.size(), 1u);  // said once, not at every save
}

TEST_F(SaveData, NeitherAnExtraLevelOtherThanZeroOrOneNorAMissingSettingsHolderWritesASave) {
    save->SaveData(2);
    EXPECT_FALSE(folder.Has(kSignedOut));
    e.Destroy(&settings->gameObject());
    Step();
    save->SaveData(1);
    EXPECT_FALSE(folder.Has(kSignedOut));
}

}  // namespace
}  // namespace savetest
