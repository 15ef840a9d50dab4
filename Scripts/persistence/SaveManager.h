#pragma once
// The save controller: writes the saved game when a level ends or is left,
// tells the start screen whether a game can be continued, starts the
// continued game, hands its score to the score keeper, raises the best score.
//
// It reaches the disk only through the Files it is given (every write is the
// safe, whole-file kind) and only inside the data folder it is given. Until
// the app has handed both over, nothing is read or written: an empty folder
// would put the save files at the filesystem's root.
//
// It knows neither the online controller nor the start screen: the scene
// that makes it says where the online side answers (SaveServices) and how the
// start screen shows the resume button and tells the player why not.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Scripts/persistence/SaveGame.h"
#include "Scripts/persistence/SaveServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Settings.h"
#include "platform/engine/Singleton.h"

class SaveManager : public engine::Component {
public:
    SaveManager() { needsUpdate_ = false; }

    static inline engine::Instance<SaveManager> _instance;

    bool _isSaveDataFound = false;
    engine::ObjectRef _curtains;
    int _previousScore = 0;
    std::string _encryptedScore;
    std::optional<SaveGame> _saveGame;
    std::optional<std::string> _saveDataFromDB;
    bool _saveFromDB = false;
    int currentHighScore = 0;
    // The best score played while nobody was signed in: what the level-end
    // dialogs compare with while signed out, and what a new account takes
    // over with the signed-out save. Kept on the device in the signed-out
    // user data file, read on the first frame.
    int guestHighScore = 0;

    // Set by the scene from the app's settings before the first frame; see Configure.
    engine::Files* files = nullptr;  // the app's, outlives the engine
    std::string dataFolder;          // no trailing "/"
    std::string savePassword{engine::Settings::kDefaultSavePassword};

    // Where the online side answers (set by the scene); none, or none
    // answering: nobody is signed in and saves stay on the device.
    std::function<SaveServices*()> online;
    // The start screen, when there is one: shows or hides its resume button,
    // and tells the player why a game cannot be continued.
    std::function<void(bool found)> showResume;
    std::function<void(const std::string& message)> tellPlayer;

    void Configure(engine::Files& appFiles, std::string folder, std::string password);
    bool HasStorage() const { return files != nullptr && !dataFolder.empty(); }

    // Creation: the first controller is kept for the app's life; it finds the curtain.
    void Awake() override;
    // First frame: listens for scene loads, then runs the resume check.
    void Start() override;
    // Quitting in the middle of a level keeps its best score but writes no save.
    void OnApplicationQuit() override;

    // 1 when a level was cleared (the save holds the next level and the
    // running score), 0 when the player leaves a level for the menu (the same
    // level and the score it began with).
    void SaveData(int _plusLevel);
    void CheckSaveData();
    void LoadDataAndStart();
    // The continued game's score, or 0.
    int GetScore();
    void UpdateHighScore();
    // The best score of whoever plays now: the signed-in user's, or the
    // signed-out player's kept one.
    int BestScore() const;
    // A guest's best went to the account they made: the device keeps no
    // signed-out best any more.
    void ForgetGuestBest();
    void DeleteSaveData() { _saveGame.reset(); }

    // What Resume says when it cannot continue.
    static constexpr const char* kUnreadableSaveMessage =
        "Your saved game could not be read, so it cannot be continued. Start a new game from the stage settings.";
    static constexpr const char* kNoSaveMessage = "There is no saved game to continue.";

    // The level that follows `virusLevel` at `speedLevel` when `plusLevel`
    // levels are added: past level 20 the speed goes up and the levels start
    // again at 0; at the top speed the top level is played again. The level
    // end dialog's next level uses the same rule.
    struct LevelAndSpeed {
        float virusLevel = 0;
        int speedLevel = 0;
        bool operator==(const LevelAndSpeed&) const = default;
    };
    static LevelAndSpeed RollOver(float virusLevel, int speedLevel, int plusLevel);

    static constexpr float kTopVirusLevel = 20;
    static constexpr int kTopSpeedLevel = 3;

private:
    SaveServices* Online() const;
    bool SignedIn() const;
    bool DeletingSave() const;
    void TellPlayer(const char* message) const;
    void OnSceneLoaded(const std::string& scene);
    void FindCurtains();
    // The file this save goes to: the signed-in user's or the signed-out one.
    std::optional<std::string> TargetFile() const;
    std::optional<std::string> ReadResumeText() const;
    void WarnNoStorageOnce();
    void LoadGuestBest();
    void KeepGuestBest();

    bool warnedNoStorage_ = false;
};
