// The resume check, continuing a saved game and the score it carries.
#include "SaveFixture.h"

namespace savetest {
namespace {

using Resume = SaveFixture;

// One row of the check. The first four fields after the name set up the state before CheckSaveData
// runs; shown is what the save controller and the start screen must both report afterwards.
struct CheckCase {
    const char* what;
    bool signedIn;
    // For a signed-in user nullopt means the profile has not loaded, which is a different state
    // from the "NoData" marker and from an empty text. All three must hide Resume, even when a
    // signed-out file is there.
    std::optional<std::string> resumable;  // the signed-in user's save text
    bool signedOutFile;
    bool deleting;
    bool shown;
};

TEST_F(Resume, CheckShowsResumeExactlyWhenThereIsAGameToContinue) {
    const std::string text = SaveText(3, 2, false, 10);
    const CheckCase cases[] = {
        {"signed out, never saved", false, std::nullopt, false, false, false},
        {"signed out, saved", false, std::nullopt, true, false, true},
        {"signed out, saved, deletion pending", false, std::nullopt, true, true, false},
        {"signed in, profile not loaded yet", true, std::nullopt, true, false, false},
        {"signed in, no-save marker", true, "NoData", true, false, false},
        {"signed in, empty text", true, "", true, false, false},
        {"signed in, a save", true, text, false, false, true},
        {"signed in, a save, deletion pending", true, text, false, true, false},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one fixture, so user, text, deletion flag and file are set anew each
        // time; a file left by the row before would change the answer.
        online->user.reset();
        if (c.signedIn) SignIn();
        save->_saveDataFromDB = c.resumable;
        online->_isInDeleteSaveState = c.deleting;
        std::filesystem::remove(folder.File(kSignedOut));
        if (c.signedOutFile) folder.Put(kSignedOut, text);
        // The button starts in the opposite state, so the check has to move it in every row. A
        // CheckSaveData that never told the start screen would fail here.
        startScreen->ShowResumeButton(!c.shown);

        save->CheckSaveData();
        EXPECT_EQ(save->_isSaveDataFound, c.shown);
        EXPECT_EQ(startScreen->resumeShown(), c.shown);
        // This flag follows the sign-in alone and not whether a save was found: a signed-in row
        // with no text still expects true.
        EXPECT_EQ(save->_saveFromDB, c.signedIn);
    }
}

TEST_F(Resume, NoSaveOnTheFirstFrameHidesResume) {
    EXPECT_FALSE(startScreen->resumeShown());
    EXPECT_FALSE(save->_isSaveDataFound);
}

class ResumeAtLaunch : public SaveFixture {
protected:
    // The save goes in through the fixture's constructor, because a file put down in the test body
    // would come after the first frame.
    ResumeAtLaunch() : SaveFixture(true, SaveText(1, 1, false, 0)) {}
};

TEST_F(ResumeAtLaunch, ASaveOnTheFirstFrameShowsResume) {
    EXPECT_TRUE(startScreen->resumeShown());
    EXPECT_FALSE(save->_saveFromDB);
}

TEST_F(Resume, ContinueStartsTheCurtainWithTheSavedLevel) {
    // The arguments are level, speed, the six-types flag and score, as the expectations below read
    // them back: 12, 3, true and 5000.
    folder.Put(kSignedOut, SaveText(12, 3, true, 5000));
    save->CheckSaveData();
    save->LoadDataAndStart();

    ASSERT_TRUE(save->_saveGame.has_value());
    // No frame is stepped after LoadDataAndStart, so this checks the orders given to the curtain:
    // active, started, not open, and already holding the scene name and the level settings.
    EXPECT_TRUE(curtain->gameObject().activeSelf());
    EXPECT_TRUE(curtain->_start);
    EXPECT_FALSE(curtain->_open);
    EXPECT_EQ(curtain->_sceneToLoad, "GameLevel");
    EXPECT_EQ(curtain->_virusLevel, 12);
    EXPECT_EQ(curtain->_speedLevel, 3);
    EXPECT_TRUE(curtain->_is6Types);
    EXPECT_EQ(save->GetScore(), 5000);
}

TEST_F(Resume, ContinueFromTheSignedInUsersSave) {
    SignIn();
    folder.Put(kSignedOut, SaveText(1, 1, false, 1));  // someone else's: not looked at
    // Level and score differ between the two saves, 9 and 321 against 1 and 1, so reading the
    // wrong one cannot pass unnoticed.
    save->_saveDataFromDB = SaveText(9, 2, false, 321);
    save->CheckSaveData();
    save->LoadDataAndStart();
    EXPECT_EQ(curtain->_virusLevel, 9);
    EXPECT_EQ(save->GetScore(), 321);
}

TEST_F(Resume, AnUnreadableSaveDoesNothingAndTheCurtainStaysStill) {
    // The score in this record is properly enciphered, which leaves the level of 35 as the one
    // thing wrong with it.
    SaveGame outOfRange;
    outOfRange.Score = SavedScore::Encrypt(1, kPassword).value();
    outOfRange.VirusLevel = 35;
    // The texts fail at different depths: some cannot be deciphered with the game's password, one
    // deciphers to JSON that is an array and not a record, and one is a record with a level out of
    // range.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not a save text", "this is not a save"},
        {"another password", SaveGame{}.ToSaveText("SomeOtherPassword").value()},
        {"not a record", SaveTextCipher::Encrypt("[1, 2, 3]", kPassword).value()},
        {"a level no build writes", SaveTextCipher::Encrypt(outOfRange.ToJson(), kPassword).value()},
        {"an empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Put(kSignedOut, c.text);
        save->CheckSaveData();
        save->LoadDataAndStart();
        // Three frames give a curtain that was wrongly started the time to show itself.
        Step(3);
        EXPECT_FALSE(save->_saveGame.has_value());
        EXPECT_FALSE(curtain->gameObject().activeSelf());
        EXPECT_FALSE(curtain->_start);
        EXPECT_EQ(e.activeScene(), "");
    }
    // The warnings gathered over all the rows are searched: a failed load may be logged, but never
    // with the password in the line.
    for (const std::string& line : gameWarnings) EXPECT_EQ(line.find(kPassword), std::string::npos);
}

// A save text written into a file by a tool ends with a line break; the
// game takes one (LF or CRLF). A save Resume cannot continue says so.
TEST_F(Resume, ASaveEndingInALineBreakResumesAndOneThatCannotBeReadSaysSo) {
    engine::GameObject& dialog = e.CreateObject("WarningUI");
    dialog.SetActive(false);
    startScreen->WarningUI = dialog.ref();
    startScreen->warningLoginText = &e.CreateObject("warningLoginText").AddComponent<engine::ui::Text>();
    const std::string text = SaveText(4, 2, false, 70);
    // One trailing line break is forgiven. After two line feeds one is left over, and that spoils
    // the text just as a space does. A file that has gone gets a different message from one that
    // cannot be read.
    const struct {
        const char* what;
        std::optional<std::string> file;
        bool resumes;
        const char* message;
    } cases[] = {
        {"as the game writes it", text, true, ""},
        {"with a line feed", text + "\n", true, ""},
        {"with CR LF", text + "\r\n", true, ""},
        {"with two line feeds", text + "\n\n", false, SaveManager::kUnreadableSaveMessage},
        {"with a space", text + " ", false, SaveManager::kUnreadableSaveMessage},
        {"not a save", std::string("garbage"), false, SaveManager::kUnreadableSaveMessage},
        {"gone since the check", std::nullopt, false, SaveManager::kNoSaveMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.SetActive(false);
        startScreen->warningLoginText->text.clear();
        // A row that resumes leaves a loaded game and a started curtain behind, so both are put
        // back; otherwise a failing row after it would seem to have resumed.
        save->_saveGame.reset();
        curtain->gameObject().SetActive(false);
        curtain->_start = false;
        folder.Put(kSignedOut, text);
        // The check sees the good save, and the file is replaced only afterwards. LoadDataAndStart
        // therefore has to read the file again and cannot lean on what the check found.
        save->CheckSaveData();
        if (c.file)
            folder.Put(kSignedOut, *c.file);
        else
            std::filesystem::remove(folder.File(kSignedOut));
        save->LoadDataAndStart();
        EXPECT_EQ(save->_saveGame.has_value(), c.resumes);
        EXPECT_EQ(curtain->_start, c.resumes);
        EXPECT_EQ(dialog.activeSelf(), !c.resumes);
        EXPECT_EQ(startScreen->warningLoginText->text, c.message);
        if (c.resumes) {
            EXPECT_EQ(save->GetScore(), 70);
        }
    }
}

TEST_F(Resume, ACorruptScoreCountsAsZero) {
    // The bad rows are refused for different reasons: "1234" was never enciphered, "12a4" and "-5"
    // decipher but are not digits alone, and 99999999999 is all digits but above the 2147483647
    // that a 32-bit int holds.
    const struct {
        const char* what;
        std::string score;
        int expected;
    } cases[] = {
        {"the saved score", SavedScore::Encrypt(1234, kPassword).value(), 1234},
        {"not enciphered", "1234", 0},
        {"not digits", SaveTextCipher::Encrypt("12a4", kPassword).value(), 0},
        {"a sign", SaveTextCipher::Encrypt("-5", kPassword).value(), 0},
        {"too large", SaveTextCipher::Encrypt("99999999999", kPassword).value(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveGame g;
        g.Score = c.score;
        save->_saveGame = g;
        EXPECT_EQ(save->GetScore(), c.expected);
        // GetScore does more than read: it also stores its result as the score the level began
        // with, so a corrupt score sets that to 0 as well.
        EXPECT_EQ(save->_previousScore, c.expected);
        EXPECT_TRUE(save->_saveGame.has_value());  // left for the next new game to clear
    }
    save->_saveGame.reset();
    EXPECT_EQ(save->GetScore(), 0);
}

TEST_F(Resume, StartSceneLoadFindsTheCurtainAndChecksAgain) {
    e.RegisterScene("StartScene", [](engine::Engine& engine) {
        Scenes::ConnectStartScreen(engine.CreateObject("UIManager").AddComponent<UIManagerScript>());
    });
    // The save has to be on disk before the scene is loaded, because the test makes no
    // CheckSaveData call of its own after the load.
    folder.Put(kSignedOut, SaveText(2, 1, false, 0));
    e.LoadScene("StartScene");
    Step();
    // The load builds a new start screen, so it is reached through _instance and not through the
    // fixture's startScreen.
    ASSERT_TRUE(UIManagerScript::_instance);
    EXPECT_TRUE(UIManagerScript::_instance->resumeShown());
    EXPECT_EQ(save->_curtains.get(), &curtain->gameObject());  // hidden, found all the same
}

// A continued game, end to end: the curtain loads the level, the score keeper
// takes the saved score, and a restart after it starts from 0.
class ContinuedGame : public SaveFixture {
protected:
    // The fixture makes no score keeper here; the one under test is created by the GameLevel
    // scene, as the curtain loads it.
    ContinuedGame() : SaveFixture(/*withScoreKeeper=*/false) {
        e.RegisterScene("GameLevel", [](engine::Engine& engine) {
            Scenes::CreateScoreManager(engine);
        });
    }
};

TEST_F(ContinuedGame, TakesTheSavedScoreAndARestartStartsFromZero) {
    folder.Put(kSignedOut, SaveText(7, 2, false, 4250));
    save->CheckSaveData();
    save->LoadDataAndStart();
    // The count ends the wait: if the curtain never loads the level, the loop stops after 120
    // frames and the assertion below fails, where an open loop would hang.
    for (int i = 0; i < 120 && e.activeScene() != "GameLevel"; ++i) Step();
    Step();  // the score keeper's first frame
    ASSERT_EQ(e.activeScene(), "GameLevel");
    ASSERT_TRUE(ScoreManager::_instance);
    EXPECT_EQ(ScoreManager::_instance->TotalScore, 4250);
    EXPECT_EQ(settings->_virusLevel, 7);
    EXPECT_EQ(settings->_speedLevel, 2);

    // Restart, as the level-failed dialog does it.
    ScoreManager::_instance->ReloadScore();
    save->_saveGame.reset();
    EXPECT_EQ(ScoreManager::_instance->TotalScore, 0);
    // SaveData(0) keeps the level and writes the score the level began with. Reading back 0 and
    // not 4250 shows that the restart reached the save controller and did not just clear
    // TotalScore.
    save->SaveData(0);
    EXPECT_EQ(Read(kSignedOut).score, 0);
    EXPECT_EQ(Read(kSignedOut).game.VirusLevel, 7);
}

}  // namespace
}  // namespace savetest
