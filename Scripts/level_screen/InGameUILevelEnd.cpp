// The level-end dialogs and the three ways on from them: next level, restart
// and back to the menu. Each step's order matters (what is saved before the
// best score moves, what the failed dialog compares against).
#include "Scripts/level_screen/InGameUIManager.h"

#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/LevelEndFigures.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/runs/RunManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Image.h"

namespace {

// Reads the dialog's own active flag; a dialog that is not set counts as not shown.
bool Shown(const engine::ObjectRef& obj) { return obj && obj->activeSelf(); }

// The curtain already closes toward another scene: the first press decided
// where the player goes, and a second one must not save or reset again.
bool AlreadyLeaving() { return CurtainsController::LeavingScene(); }

// Before the save: the save keeps the level's proof and where the run goes on.
void EndRunLevel(bool complete) {
    if (RunManager* runs = RunManager::_instance.get())
        runs->LevelEnded(complete, ScoreManager::_instance ? ScoreManager::_instance->TotalScore : 0);
}

// Runs twice on the way to the next level: when the complete dialog opens, and again when the
// player presses on.
void SaveNextLevel() {
    if (SaveManager* save = SaveManager::_instance.get()) save->SaveData(1);
}

void RaiseBestScore() {
    if (SaveManager* save = SaveManager::_instance.get()) save->UpdateHighScore();
}

// Beating the best score is a new record, matching it is not; asked before the best score is raised.
bool BeatsBestScore() {
    // With a best score of 5000, a total of 5000 gives false and 5100 gives true. Without a save
    // manager there is no record to beat.
    const SaveManager* save = SaveManager::_instance.get();
    const int total = ScoreManager::_instance ? ScoreManager::_instance->TotalScore : 0;
    return save && total > save->BestScore();
}

// The level's figures on the dialog; a field without its show has none to give.
void ShowFigures(engine::GameObject* dialog, bool newRecord) {
    // newRecord is handed in because the caller may already have raised the best score, after
    // which the comparison would give false.
    if (!dialog) return;
    auto* figures = dialog->GetComponentInChildren<LevelEndFigures>(true);
    if (!figures) return;
    const ClearEffects* show = dialog->engine().FindObjectOfType<ClearEffects>();
    const RunManager* runs = RunManager::_instance.get();
    figures->Show(show ? show->Figures() : LevelFigures{}, newRecord, runs && runs->ShowsUnverified());
}

}  // namespace

bool InGameUIManager::IsLevelCompleteUIShowed() const { return Shown(LevelCompleteUI); }
bool InGameUIManager::IsLevelFailedUIShowed() const { return Shown(LevelFailedUI); }

// The dialog's own audio source follows the music switch, not the effects switch, and plays when
// there is no audio manager. Callers set it before activating the dialog, so a source that starts
// with the dialog is already muted.
void InGameUIManager::MuteOwnSound(engine::GameObject* dialog) const {
    if (!dialog) return;
    const AudioManager* audio = AudioManager::_instance.get();
    const bool musicOn = !audio || audio->_isMusicOn;
    if (auto* own = dialog->GetComponent<engine::AudioSource>()) own->mute = !musicOn;
}

// The run hears of the end first, then the record is judged, and only at the end are the save and
// the best score written. Time stays stopped until the curtain's Update finds a scale of 0 and
// sets it back to 1.
void InGameUIManager::ShowLevelCompleteUI() {
    EndRunLevel(true);
    const bool newRecord = BeatsBestScore();
    engine().SetTimeScale(0);
    MuteOwnSound(LevelCompleteUI.get());
    if (engine::GameObject* dialog = LevelCompleteUI.get()) dialog->SetActive(true);
    ShowFigures(LevelCompleteUI.get(), newRecord);
    SaveNextLevel();
    RaiseBestScore();
}

// A failed level leaves nothing to continue, so the online save and the held one are dropped and,
// unlike on completion, no next level is saved. The record is judged before the best score is
// raised.
void InGameUIManager::ShowLevelFailedUI() {
    EndRunLevel(false);
    if (CloudManager* online = CloudManager::_instance.get()) online->DeleteSaveData();
    SaveManager* save = SaveManager::_instance.get();
    if (save) save->_saveGame.reset();
    const bool newRecord = BeatsBestScore();
    RaiseBestScore();
    engine().SetTimeScale(0);
    MuteOwnSound(LevelFailedUI.get());
    if (engine::GameObject* dialog = LevelFailedUI.get()) dialog->SetActive(true);
    CopyScoreToFailedDialog();
    ShowFigures(LevelFailedUI.get(), newRecord);
    // Set both ways, so a mark shown after an earlier failure disappears when this score is no
    // record.
    if (engine::GameObject* mark = _newRecordObject.get()) mark->SetActive(newRecord);
}

void InGameUIManager::CopyScoreToFailedDialog() {
    // The two arrays pair up by index, so hud[2] fills dialog[2]; keep them in the same order. The
    // digits are copied as sprites, so the dialog shows the score as the screen displays it at
    // this moment.
    const engine::ObjectRef* hud[] = {&_firstScoreNumber, &_secondScoreNumber, &_thirdScoreNumber,
                                      &_forthScoreNumber,  &_fifthScoreNumber,  &_sixthScoreNumber};
    const engine::ObjectRef* dialog[] = {&_firstLevelFailedScoreNumber, &_secondLevelFailedScoreNumber,
                                         &_thirdLevelFailedScoreNumber, &_forthLevelFailedScoreNumber,
                                         &_fifthLevelFailedScoreNumber, &_sixthLevelFailedScoreNumber};
    for (size_t i = 0; i < 6; ++i) {
        const engine::GameObject* from = hud[i]->get();
        engine::GameObject* to = dialog[i]->get();
        const auto* src = from ? from->GetComponent<engine::ui::Image>() : nullptr;
        auto* dst = to ? to->GetComponent<engine::ui::Image>() : nullptr;
        // A digit missing on either side is skipped alone, and the others are still copied.
        if (src && dst) dst->sprite = src->sprite;
    }
}

void InGameUIManager::StartTransition(float virusLevel, int speedLevel, bool is6Types, const std::string& scene) {
    engine::GameObject* curtain = _curtains.get();
    auto* controller = curtain ? curtain->GetComponent<CurtainsController>() : nullptr;
    if (!controller) {
        engine::Debug::LogWarning("InGameUIManager: no curtain in the scene; cannot go on to '" + scene + "'");
        return;
    }
    // The curtain closes in its own Update, so it has to be active. Once it is active and
    // FadeAndLoadLevel has cleared its open flag, AlreadyLeaving() is true and further presses are
    // ignored.
    curtain->SetActive(true);
    controller->FadeAndLoadLevel(virusLevel, speedLevel, is6Types, scene);
}

void InGameUIManager::LoadNextLevel() {
    if (AlreadyLeaving()) return;
    PlaySound("ButtonClick");
    const ::LevelSettingsManager* s = LevelSettingsManager.get();
    const float L = s ? s->_virusLevel : 0;
    const int S = s ? s->_speedLevel : 1;
    // Saved while the settings still hold the finished level; SetVirusLevelAndSpeed moves them on
    // just below.
    SaveNextLevel();
    const SaveManager::LevelAndSpeed next = SaveManager::RollOver(L, S, 1);
    SetVirusLevelAndSpeed(next.virusLevel, next.speedLevel);
    // Told before the curtain starts, because the curtain asks the run manager whether to hold the
    // level start once it is closed.
    if (RunManager* runs = RunManager::_instance.get()) runs->NextLevel();
    StartTransition(next.virusLevel, next.speedLevel, SixColours(), "GameLevel");
}

void InGameUIManager::ReLoadLevel() {
    if (AlreadyLeaving()) return;
    PlaySound("ButtonClick");
    const ::LevelSettingsManager* s = LevelSettingsManager.get();
    // The same level and speed again. This only starts the curtain; the scene loads in a later
    // frame, so the score, save and run resets below still come before it.
    StartTransition(s ? s->_virusLevel : 0, s ? s->_speedLevel : 1, SixColours(), "GameLevel");
    if (ScoreManager* score = ScoreManager::_instance.get()) score->ReloadScore();
    if (SaveManager* save = SaveManager::_instance.get()) save->_saveGame.reset();
    // Back to 0: a new run.
    if (RunManager* runs = RunManager::_instance.get()) runs->NewRun();
}

void InGameUIManager::BackToMenu() {
    if (AlreadyLeaving()) return;
    PlaySound("ButtonClick");
    // Only a level left midway is saved here. With the complete dialog up the next level is
    // already saved, and after a failure a save would bring back the game just dropped.
    if (!IsLevelCompleteUIShowed() && !IsLevelFailedUIShowed())
        if (SaveManager* save = SaveManager::_instance.get()) save->SaveData(0);
    RaiseBestScore();
    if (_settingsChanged) StoreVolumes();
    if (AudioManager* audio = AudioManager::_instance.get()) audio->StopSounds();
    // The curtain passes the level, speed and colour values on only for "GameLevel", so here they
    // are placeholders. The score keeper is destroyed once the curtain has closed, after the saves
    // above have run.
    StartTransition(0, 1, false, "StartScene");
}
