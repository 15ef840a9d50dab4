#pragma once
// The save controller: writes the saved game when a level ends or is left,
// tells the start screen whether a game can be continued, starts the
// continued game, hands its score to the score keeper, raises the best score.
#include <optional>
#include <string>

#include "Scripts/persistence/SaveGame.h"
#include "platform/engine/Engine.h"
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

    // Where the save files live and the save-text password; set by the scene.
    std::string dataFolder;
    std::string savePassword = "MintHarbor";

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    void SaveData(int _plusLevel);
    void CheckSaveData();
    void LoadDataAndStart();
    // The continued game's score, or 0.
    int GetScore();
    void UpdateHighScore();
    void DeleteSaveData() { _saveGame.reset(); }
};
