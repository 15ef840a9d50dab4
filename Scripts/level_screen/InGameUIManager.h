#pragma once
// The in-level screen controller: the six-digit score, one counter per virus
// colour, the virus level and the speed; the counters' hit and cleared
// animations; the level-end dialogs, restart, next level, the way back to the
// menu and the in-level settings panel.
//
// A persistent singleton of the run of play: the first load of "GameLevel"
// makes the kept instance, every reload (restart, next level) brings a copy
// that removes itself, and the curtain removes the kept one on the way back
// to the start screen. It finds its objects itself when it is created (by
// tag, by name and as children, see FindSceneObjects); those objects live on
// the kept canvas and the kept virus pack, so they survive the reloads too.
// Only the on-screen controls and the curtain are looked up again after a load.
//
// Digits are shown by sprite: the score, level and failed-dialog digits are
// UI images, the counter digits 2D sprites. What the player sees is read
// back from those sprites (shown*), never from the numbers behind them.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Singleton.h"

class LevelSettingsManager;
class CurtainsController;

class InGameUIManager : public engine::Component {
public:
    InGameUIManager() { needsUpdate_ = false; }

    static inline engine::Instance<InGameUIManager> _instance;

    engine::Ref<::LevelSettingsManager> LevelSettingsManager;
    bool _initialized = false;
    engine::ObjectRef SettingsUI;
    engine::ObjectRef ControlsUI;
    // One dialog for the whole run: only the kept instance ever shows or asks about it.
    engine::ObjectRef LevelCompleteUI;
    engine::ObjectRef _NextLevelButton;
    engine::ObjectRef LevelFailedUI;
    engine::ObjectRef _RestartButton;

    // The ten digit sprites (scene).
    engine::SpriteId Number1, Number2, Number3, Number4, Number5, Number6, Number7, Number8, Number9, Number0;

    engine::ObjectRef _firstScoreNumber, _secondScoreNumber, _thirdScoreNumber, _forthScoreNumber, _fifthScoreNumber,
        _sixthScoreNumber;
    engine::ObjectRef _scoreNumbersBlock;
    engine::ObjectRef _virusPack;
    engine::ObjectRef _redBig, _redFirstNumber, _redSecondNumber;
    engine::ObjectRef _yellowBig, _yellowFirstNumber, _yellowSecondNumber;
    engine::ObjectRef _blueBig, _blueFirstNumber, _blueSecondNumber;
    engine::ObjectRef _purpleBig, _purpleFirstNumber, _purpleSecondNumber;
    engine::ObjectRef _greenBig, _greenFirstNumber, _greenSecondNumber;
    engine::ObjectRef _orangeBig, _orangeFirstNumber, _orangeSecondNumber;

    // The settings panel's controls (scene): toggles with an image, sliders from 0.0001 to 1.
    engine::ObjectRef _musicEnabler, _soundsEnabler;
    engine::SpriteId _musicSoundsOnSprite, _musicSoundsOffSprite;
    engine::ObjectRef _musicVolSlider, _SoundsVolSlider;

    engine::ObjectRef _firstVirusLevelNumber, _secondVirusLevelNumber;
    engine::ObjectRef _lowText, _medText, _highText;
    engine::ObjectRef _virusLevelBlock, _speedBlock;

    // Per colour, the counter routine last prepared and the handle of the one last started.
    engine::Routine _redCor, _blueCor, _yellowCor, _purpleCor, _orangeCor, _greenCor;
    engine::RoutineHandle _redCorWorking, _blueCorWorking, _yellowCorWorking, _purpleCorWorking, _orangeCorWorking,
        _greenCorWorking;

    engine::ObjectRef _curtains;
    engine::ObjectRef _firstLevelFailedScoreNumber, _secondLevelFailedScoreNumber, _thirdLevelFailedScoreNumber,
        _forthLevelFailedScoreNumber, _fifthLevelFailedScoreNumber, _sixthLevelFailedScoreNumber;
    engine::ObjectRef _failedScoreNumbersBlock;
    engine::ObjectRef _newRecordObject;
    bool _settingsChanged = false;

    // Where the volumes are stored (scene); without one they are only applied, never kept.
    std::shared_ptr<engine::Preferences> preferences;

    // A hit animation lasts this long in game time; the cleared look follows it.
    static constexpr float kHitSeconds = 3.0f;
    // The quietest slider position: the mixer's -80 dB.
    static constexpr float kSilentVolume = 0.0001f;

    // Creation: the lookups, the kept instance, the six-colour counters, the audio controls.
    void Awake() override;
    // First frame of the kept instance (once per run of play): curtains, the
    // scene-load subscription, a level track, the level and speed.
    void Start() override;
    // Every load: the dialogs and the panel start hidden.
    void OnLevelWasLoaded(const std::string& scene) override;

    // --- displays ---
    void UpdateScoreText(int Score);
    void SetVirusesCount(int _type, int _count);
    void SetVirusLevelAndSpeed(float virusLevel, int _speedLevel);
    void SetNumber(engine::GameObject* _numberElement, std::string_view number) const;
    void SetVirusNumber(engine::GameObject* _numberElement, std::string_view number) const;

    // --- counter animations ---
    void SetAnimation(int _type, bool _isInHitState, bool _isAllKilledState);
    void ResetAnimation(int _type);
    void SetKilledAllAnimation(int _type);
    bool IsAnimationStopped() const;
    bool IsHitAnimationStopped() const;
    engine::Routine AnimateVirus(engine::Animator* _anim, bool _isInHitState, bool _isAllKilledState);

    // --- level end ---
    bool IsLevelCompleteUIShowed() const;
    bool IsLevelFailedUIShowed() const;
    void ShowLevelCompleteUI();
    void ShowLevelFailedUI();
    void LoadNextLevel();
    void ReLoadLevel();
    void BackToMenu();

    // --- settings panel ---
    void ShowSettingsUI();
    // The same pause without the button's click: the player has left the
    // window and pressed nothing.
    void PauseForLeftWindow();
    void CloseSettingsUI();
    void ChangeMusicSetting();
    void ChangeSoundSetting();
    void MusicVolumeChange();
    void SoundsVolumeChange();

    // --- what the screen shows, read back from the sprites and labels ---
    // Six characters, '?' where a digit shows no digit sprite.
    std::string shownScoreText() const;
    // Two characters for a colour code ("" for a bad code).
    std::string shownCountText(int code) const;
    std::string shownLevelText() const;
    // "low", "medium", "high", or "none" while no single label shows.
    std::string shownSpeed() const;
    // "idle", "hit" or "cleared" ("" for a bad code).
    std::string counterLook(int code) const;
    // The same as numbers, -1 where the digits do not read as one.
    int shownScore() const;
    int shownCount(int code) const;
    bool clearedLook(int code) const;
    bool newRecordShown() const;
    std::string failedScoreText() const;

private:
    // Stops the game and shows the settings panel over it.
    void OpenPausePanel();

    struct ColourObjects {
        engine::GameObject* big;     // the icon, with the counter's animation controller
        engine::GameObject* first;   // tens digit
        engine::GameObject* second;  // ones digit
    };
    struct ColourRoutine {
        engine::Routine* cor;
        engine::RoutineHandle* working;
    };
    std::optional<ColourObjects> ObjectsOf(int code) const;
    struct IconCache {
        engine::ObjectRef icon;
        engine::Ref<engine::Animator> animator;
    };
    mutable std::array<IconCache, 7> iconAnimators_;  // by colour code
    std::optional<ColourRoutine> RoutineOf(int code);
    engine::Animator* IconAnimator(int code) const;
    bool SixColours() const;
    std::array<engine::SpriteId, 10> Digits() const;
    char DigitOf(const engine::SpriteId& sprite) const;

    void FindSceneObjects();
    void FindCurtains();
    void ShowSixColourCounters();
    void SetUpAudioControls();
    void OnSceneLoaded(const std::string& scene);

    void MuteOwnSound(engine::GameObject* dialog) const;
    void CopyScoreToFailedDialog();
    void StartTransition(float virusLevel, int speedLevel, bool is6Types, const std::string& scene);
    void StoreVolumes();
    void PlaySound(std::string_view name) const;
};
