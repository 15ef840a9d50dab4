/*
 * Builds an engine with the level settings, cloud manager, start screen, curtain, save manager
 * and, if wanted, a score keeper, connects them, and runs one frame before the test body begins.
 * Tests then set state with SetLevel and SignIn, let frames pass with Step, and look at the
 * outcome in the files or through Read. The engine owns the objects; the fixture's pointers only
 * refer to them.
 */
#pragma once
// The save controller with everything it reaches, on a scratch data folder.
// Log lines from the files layer and from the game's log are kept apart, so a
// test can tell who reported a failure and how often.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenes/SaveSetup.h"
#include "Scenes/ScoreSetup.h"
#include "Scenes/StartScene.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveGame.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/persistence/SaveTextCipher.h"
#include "Scripts/persistence/SavedScore.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/start_screen/UIManagerScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Settings.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/support/TempFolder.h"

namespace savetest {

constexpr float kDt = 1.0f / 60;
inline const std::string kPassword{engine::Settings::kDefaultSavePassword};
inline const std::string kSignedOut{SaveFileNames::kSignedOutSave};
inline const std::string kUserId = "user42";
// Gives "/SaveData_user42". kUserId has to stay above, as it is read while this string is built.
inline const std::string kUserSave = "/SaveData_" + kUserId;

// A save text as an earlier run would have left it.
inline std::string SaveText(float level, int speed, bool six, int score) {
    SaveGame g;
    // The score is encrypted by itself first and then again as part of the whole text, with the
    // same password. Read undoes both layers.
    g.Score = SavedScore::Encrypt(score, kPassword).value();
    g.VirusLevel = level;
    g.SpeedLevel = speed;
    g.Is6TypesEnabled = six ? 1 : 0;
    return g.ToSaveText(kPassword).value();
}

// `score` stays -1 when the file is no save or its score cannot be decrypted, so a failed read is
// not taken for a score of 0.
struct ReadBack {
    SaveGame game;
    int score = -1;
};

// GoogleTest makes a new fixture for each test, so folder, engine and collected warnings start
// afresh.
class SaveFixture : public ::testing::Test {
protected:
    // `savedBeforeStart`: a signed-out save already on the device at the first frame.
    explicit SaveFixture(bool withScoreKeeper = true, const std::string& savedBeforeStart = {})
        : files([this](engine::LogLevel level, std::string_view line) {
              // fileWarnings is declared before `files`, so it already exists whenever this
              // callback runs.
              if (level == engine::LogLevel::Warning) fileWarnings.emplace_back(line);
          }) {
        // Set before any object is created, so warnings from their setup are caught too. The
        // earlier sink is kept for the destructor.
        previousSink_ = engine::Debug::SetSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Warning) gameWarnings.emplace_back(line);
        });
        engine::GameObject& holder = e.CreateObject("LevelSettingsManager");
        holder.SetTag("LevelSettingsManager");
        settings = &holder.AddComponent<LevelSettingsManager>();
        online = &e.CreateObject("CloudManager").AddComponent<CloudManager>();
        startScreen = &e.CreateObject("UIManager").AddComponent<UIManagerScript>();
        Scenes::ConnectStartScreen(*startScreen);
        curtain = &MakeCurtain();
        save = &e.CreateObject("SaveManager").AddComponent<SaveManager>();
        Scenes::ConnectSaveManager(*save);
        save->Configure(files, folder.path(), kPassword);
        if (withScoreKeeper) score = &Scenes::CreateScoreManager(e);
        // Written before the Step below, so the save is there in the save manager's first frame. A
        // test that puts a file later needs a new manager to start with it.
        if (!savedBeforeStart.empty()) folder.Put(kSignedOut, savedBeforeStart);
        Step();
    }
    // The sink holds `this`, so it is replaced before the members go; what the engine logs while
    // it is torn down no longer reaches gameWarnings.
    ~SaveFixture() override { engine::Debug::SetSink(previousSink_); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) e.Step(kDt);
    }
    void SetLevel(float level, int speed, bool six = false) {
        settings->_virusLevel = level;
        settings->_speedLevel = speed;
        settings->_is6TypesEnabled = six;
    }
    // Sets the fields directly, with no request made. SignIn(false) gives a player who is signed
    // in but offline.
    void SignIn(bool connected = true) {
        online->user = SignedInUser{kUserId, "Player", "player@example.org"};
        online->isConnected = connected;
    }
    ReadBack Read(const std::string& name) const {
        auto game = SaveGame::FromSaveText(folder.Slurp(name), kPassword);
        // Loading can yield no game in two ways, an error or a good result without a value, and
        // both count as a failure. The test goes on, with a score of -1.
        EXPECT_TRUE(game.ok() && game.value().has_value()) << name << " is not a saved game";
        ReadBack back;
        if (!game.ok() || !game.value()) return back;
        back.game = *game.value();
        auto digits = SavedScore::Decrypt(back.game.Score, kPassword);
        back.score = digits.ok() ? digits.value() : -1;
        return back;
    }

    // Members are destroyed in reverse order: the engine and its objects go first, while the files
    // layer, the warning lists and the folder still exist.
    testsupport::TempFolder folder;
    std::vector<std::string> fileWarnings;
    std::vector<std::string> gameWarnings;
    engine::Files files;
    engine::Engine e;
    LevelSettingsManager* settings = nullptr;
    CloudManager* online = nullptr;
    UIManagerScript* startScreen = nullptr;
    CurtainsController* curtain = nullptr;
    SaveManager* save = nullptr;
    ScoreManager* score = nullptr;

private:
    // The kept curtain, hidden and open, as the start scene leaves it.
    CurtainsController& MakeCurtain() {
        engine::GameObject& o = e.CreateObject("Curtain");
        o.SetTag("Curtains");
        o.AddComponent<engine::ui::Canvas>();
        o.AddComponent<engine::ui::RectTransform>().Stretch();
        auto& img = o.AddComponent<engine::ui::Image>();
        img.material.SetFloat("_CutOff", 1.2f);
        img.material.SetFloat("_Smoothing", 0);
        auto& c = o.AddComponent<CurtainsController>();
        // The same value as the material's _CutOff above, so the curtain begins at its open
        // position.
        c._StartCutOff = 1.2f;
        c._transitionSpeed = 30;  // a few frames per movement
        e.DontDestroyOnLoad(&o);  // the curtain canvas's keeper does this in the game
        o.SetActive(false);
        return c;
    }

    engine::Debug::Sink previousSink_;
};

}  // namespace savetest
