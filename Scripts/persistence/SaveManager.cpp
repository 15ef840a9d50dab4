/*
 * Carries a game from one session to the next. SaveData builds one record and sends it, enciphered
 * separately, to the cloud and to a file; CheckSaveData decides whether a game can be continued
 * and from which source, and LoadDataAndStart reads that same source and starts the level. The
 * score travels in _previousScore: GetScore sets it from the resumed game, and SaveData writes it
 * back. Best scores take their own path, one kept for the signed-out player on the device and one
 * passed to the online side. Configure has to come before Start, which already reads the guest's
 * best score.
 */
#include "Scripts/persistence/SaveManager.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/persistence/NoSaveMarker.h"
#include "Scripts/persistence/RecordDate.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveTextCipher.h"
#include "Scripts/persistence/SavedScore.h"
#include "Scripts/persistence/UserData.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/runs/RunManager.h"
#include "platform/engine/Log.h"

namespace {

constexpr const char* kGameLevel = "GameLevel";
constexpr const char* kStartScene = "StartScene";

void Warn(const std::string& line) { engine::Debug::LogWarning("SaveManager: " + line); }

}  // namespace

// Asked afresh on each use and may be null, so the helpers below treat no answer as signed out and
// not deleting.
SaveServices* SaveManager::Online() const { return online ? online() : nullptr; }

bool SaveManager::SignedIn() const {
    const SaveServices* services = Online();
    return services && services->SignedIn();
}

bool SaveManager::DeletingSave() const {
    const SaveServices* services = Online();
    return services && services->DeletingSave();
}

void SaveManager::TellPlayer(const char* message) const {
    if (tellPlayer) tellPlayer(message);
}

void SaveManager::Configure(engine::Files& appFiles, std::string folder, std::string password) {
    files = &appFiles;
    dataFolder = std::move(folder);
    savePassword = std::move(password);
}

void SaveManager::Awake() {
    // An instance that does not win the claim stops here and looks for no curtain.
    if (!engine::ClaimPersistentInstance(*this)) return;
    FindCurtains();
}

void SaveManager::Start() {
    engine().SubscribeSceneLoaded(*this, [this](const std::string& scene) { OnSceneLoaded(scene); });
    LoadGuestBest();
    // The check is called directly as well, because the subscription above only answers scene
    // loads that come after it.
    CheckSaveData();
}

void SaveManager::OnApplicationQuit() {
    if (engine().activeScene() == kGameLevel) UpdateHighScore();
}

void SaveManager::OnSceneLoaded(const std::string& scene) {
    if (scene != kStartScene) return;
    _curtains = engine().FindWithTag("Curtains");
    // A start scene that leaves its curtain hidden still has one to resume with.
    if (!_curtains) FindCurtains();
    CheckSaveData();
}

void SaveManager::FindCurtains() {
    // Passing true includes inactive objects, which a hidden curtain is. When none is found,
    // _curtains keeps what it held.
    if (CurtainsController* c = engine().FindObjectOfType<CurtainsController>(true)) _curtains = &c->gameObject();
}

SaveManager::LevelAndSpeed SaveManager::RollOver(float virusLevel, int speedLevel, int plusLevel) {
    // Level 19 plus 1 gives 20 at the same speed. Level 20 plus 1 is past the top, so speed 1
    // becomes level 0 at speed 2, while speed 3 stays at level 20. With plusLevel 0 a level within
    // range comes back unchanged.
    if (virusLevel + static_cast<float>(plusLevel) <= kTopVirusLevel)
        return {virusLevel + static_cast<float>(plusLevel), speedLevel};
    if (speedLevel < kTopSpeedLevel) return {0, speedLevel + 1};
    return {virusLevel, speedLevel};
}

void SaveManager::SaveData(int _plusLevel) {
    if (_plusLevel != 0 && _plusLevel != 1) {
        Warn("SaveData takes 0 or 1 extra levels; nothing saved");
        return;
    }
    const LevelSettingsManager* settings = LevelSettingsManager::_instance.get();
    if (!settings) {
        Warn("no stage settings to save; nothing saved");
        return;
    }
    // Only a cleared level takes over the running total. Leaving with 0 keeps the score the level
    // began with, so replaying it cannot count the same points twice.
    if (_plusLevel == 1 && ScoreManager::_instance) _previousScore = ScoreManager::_instance->TotalScore;

    Outcome<std::string> score = SavedScore::Encrypt(_previousScore, savePassword);
    // The score is enciphered before anything is sent or written, so a failure here leaves both
    // the cloud copy and the file as they were.
    if (!score) {
        Warn("the score could not be enciphered (" + score.error().message + "); nothing saved");
        return;
    }
    _encryptedScore = score.value();

    SaveGame save;
    save.Score = _encryptedScore;
    const LevelAndSpeed next = RollOver(settings->_virusLevel, settings->_speedLevel, _plusLevel);
    save.VirusLevel = next.virusLevel;
    save.SpeedLevel = next.speedLevel;
    save.Is6TypesEnabled = settings->_is6TypesEnabled ? 1 : 0;
    if (const RunManager* runs = RunManager::_instance.get()) save.Run = runs->run();
    const std::string json = save.ToJson();

    // The cloud and the file each get their own encryption of the same record.
    SaveServices* services = Online();
    // SignedIn is true only when Online gave a non-null answer, so it has to be tested before
    // services is used. The cloud copy goes out before the storage check and is sent even when the
    // device has no data folder.
    if (SignedIn() && services->Connected()) {
        Outcome<std::string> cloud = SaveTextCipher::Encrypt(json, savePassword);
        if (cloud)
            services->UpdateSaveGame(cloud.value());
        else
            Warn("the cloud save could not be enciphered (" + cloud.error().message + ")");
    }

    if (!HasStorage()) {
        WarnNoStorageOnce();
        return;
    }
    const std::optional<std::string> target = TargetFile();
    if (!target) {
        Warn("the signed-in user's id cannot name a file; the save was not written on this device");
        return;
    }
    Outcome<std::string> local = SaveTextCipher::Encrypt(json, savePassword);
    if (!local) {
        Warn("the save could not be enciphered (" + local.error().message + "); the old save stays");
        return;
    }
    // A failed write keeps the old file whole and is logged by Files itself.
    if (!files->WriteAllText(*target, local.value())) return;
    // A game saved after a lost level is newer than that level's deletion:
    // the deletion must no longer win over the cloud at the next sync.
    if (SignedIn()) {
        const std::optional<std::string> marker = SaveFileNames::UnsentDeletion(dataFolder, Online()->SignedInUserId());
        if (marker && files->Exists(*marker)) files->Delete(*marker);
    }
}

std::optional<std::string> SaveManager::TargetFile() const {
    if (SignedIn()) return SaveFileNames::UserSave(dataFolder, Online()->SignedInUserId());
    return SaveFileNames::SignedOutSave(dataFolder);
}

// Sets _saveFromDB as well as the button, and ReadResumeText relies on it, so this has to run
// again whenever the player signs in or out.
void SaveManager::CheckSaveData() {
    bool found = false;
    if (SignedIn()) {
        // The profile load copies the user save file into the resumable save.
        found = _saveDataFromDB && !NoSaveMarker::MeansNoSave(*_saveDataFromDB) && !DeletingSave();
        _saveFromDB = true;
    } else {
        // Only existence is tested, not content. A damaged file still shows the resume button, and
        // the player hears about it in LoadDataAndStart.
        found = HasStorage() && files->Exists(SaveFileNames::SignedOutSave(dataFolder)) && !DeletingSave();
        _saveFromDB = false;
    }
    _isSaveDataFound = found;
    if (showResume) showResume(found);
}

std::optional<std::string> SaveManager::ReadResumeText() const {
    // Follows the source chosen by the last CheckSaveData instead of asking who is signed in now,
    // so Resume loads the game the button was shown for.
    if (_saveFromDB) return _saveDataFromDB;
    if (!HasStorage()) return std::nullopt;
    const std::string path = SaveFileNames::SignedOutSave(dataFolder);
    if (!files->Exists(path)) return std::nullopt;
    return files->ReadAllText(path);
}

// Resume never does nothing without a word: a save that cannot be read (or
// is gone since the check) is reported in the start screen's warning.
void SaveManager::LoadDataAndStart() {
    const std::optional<std::string> text = ReadResumeText();
    if (!text) {
        Warn("the saved game is gone; nothing to continue");
        TellPlayer(kNoSaveMessage);
        return;
    }
    Outcome<std::optional<SaveGame>> read = SaveGame::FromSaveText(*text, savePassword);
    if (!read) {
        Warn("the saved game could not be read (" + read.error().message + "); nothing to continue");
        TellPlayer(kUnreadableSaveMessage);
        return;
    }
    if (!read.value()) {  // the no-save marker: nothing to continue
        TellPlayer(kNoSaveMessage);
        return;
    }

    // The curtain is looked up before any state changes: without one, _saveGame and the run stay
    // as they were.
    engine::GameObject* holder = _curtains.get();
    CurtainsController* curtain = holder ? holder->GetComponent<CurtainsController>() : nullptr;
    if (!curtain) {
        Warn("no curtain to start the saved game with");
        return;
    }
    _saveGame = *read.value();
    // The run is handed over even when the save has none, so the run manager is told that too.
    // This comes before the fade, which leads to the level's scene.
    if (RunManager* runs = RunManager::_instance.get()) runs->Resume(_saveGame->Run);
    holder->SetActive(true);
    curtain->FadeAndLoadLevel(_saveGame->VirusLevel, _saveGame->SpeedLevel, _saveGame->Is6TypesEnabled == 1,
                              kGameLevel);
}

int SaveManager::GetScore() {
    // Reset first, so a new game, or a saved score that cannot be read, starts from 0 and not from
    // the previous game's score. SaveData(0) later writes this same value.
    _previousScore = 0;
    if (!_saveGame) return _previousScore;
    Outcome<int32_t> score = SavedScore::Decrypt(_saveGame->Score, savePassword);
    if (score)
        _previousScore = score.value();
    else
        Warn("the saved score could not be read (" + score.error().message + "); the game goes on from 0");
    return _previousScore;
}

void SaveManager::UpdateHighScore() {
    const ScoreManager* score = ScoreManager::_instance.get();
    if (!score) return;
    // Strictly greater, so an equal score does not rewrite the file.
    if (!SignedIn() && score->TotalScore > guestHighScore) {
        guestHighScore = score->TotalScore;
        KeepGuestBest();
    }
    // currentHighScore is tracked apart from the guest's best, and a score that does not beat it
    // is not sent.
    if (currentHighScore >= score->TotalScore) return;
    if (SaveServices* services = Online()) services->UpdateHighScore(score->TotalScore);
    currentHighScore = score->TotalScore;
}

int SaveManager::BestScore() const { return SignedIn() ? currentHighScore : guestHighScore; }

// A missing file is a best of 0 (a first launch, or a build from before the
// best was kept); a damaged one is reported, read as 0 and left alone until
// a new best replaces it.
void SaveManager::LoadGuestBest() {
    if (!HasStorage()) return;
    const std::string path = SaveFileNames::SignedOutData(dataFolder);
    if (!files->Exists(path)) return;
    const std::optional<std::string> text = files->ReadAllText(path);
    if (!text) return;  // Files has said why
    Outcome<UserData> record = UserData::FromSaveText(*text, savePassword);
    if (!record) {
        Warn("the signed-out best score could not be read (" + record.error().message + "); it counts as 0");
        return;
    }
    const std::string& digits = record.value().HighScore;
    int best = 0;
    // from_chars stops at the first character that is not a digit, so the end must be checked too:
    // "120x" parses as 120 but is refused. A value too large for int sets err, and "-5" parses
    // cleanly, hence the test for below 0.
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), best);
    if (err != std::errc() || end != digits.data() + digits.size() || digits.empty() || best < 0) {
        Warn("the signed-out best score is not a score (\"" + digits.substr(0, 16) + "\"); it counts as 0");
        return;
    }
    // Takes the larger of the two, so a best already reached in memory is not lowered by an older
    // file.
    guestHighScore = std::max(guestHighScore, best);
}

void SaveManager::KeepGuestBest() {
    if (!HasStorage()) return;
    UserData record;
    record.HighScore = std::to_string(guestHighScore);
    // The record starts out fresh, so only the best score and the date are filled in.
    record.SaveDate = RecordDate::Now().Format();
    Outcome<std::string> text = record.ToSaveText(savePassword);
    if (!text) {
        Warn("the signed-out best score could not be enciphered (" + text.error().message + ")");
        return;
    }
    files->WriteAllText(SaveFileNames::SignedOutData(dataFolder), text.value());  // a failure is logged by Files
}

void SaveManager::ForgetGuestBest() {
    guestHighScore = 0;
    if (HasStorage()) files->Delete(SaveFileNames::SignedOutData(dataFolder));
}

void SaveManager::WarnNoStorageOnce() {
    // The flag lasts as long as this controller, so repeated saves without a folder log one line,
    // not one each.
    if (warnedNoStorage_) return;
    warnedNoStorage_ = true;
    Warn("no data folder was set; games are not saved on this device");
}
