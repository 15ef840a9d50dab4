#pragma once
// The start screen controller: every screen and dialog of the start scene,
// the switches between them, the loading overlay, the audio controls of the
// settings screen, the stage settings and level launch, and the account
// dialogs' own checks. The online controller reports back through the
// dialog operations (OpenWarningUI, ShowUserData, EndLoading, ...).
//
// Every reference below is set by the scene; any of them may be missing,
// and an operation that needs a missing one skips that step. The controller
// lives with its scene: it is not kept across loads, and `_instance` reads
// as absent while another scene is loaded.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Scripts/start_screen/AccountServices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/Template.h"
#include "platform/engine/WebPage.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

class UIManagerScript : public engine::Component {
public:
    static inline engine::Instance<UIManagerScript> _instance;

    // The menu gives way after this long even when the profile never loads.
    static constexpr float kLoadingFallbackSeconds = 6.0f;
    // What a volume slider shows while its switch is off: -80 dB.
    static constexpr float kMutedSliderValue = 0.0001f;

    // Where the online side answers the buttons (set by the scene that makes
    // the start screen); none, or none answering: nobody is signed in and
    // the account buttons only say so in the log.
    std::function<AccountServices*()> accounts;

    // --- full screens ---
    engine::ObjectRef StartUI, LoadingUI, SettingstUI, RegisterEmailUI, UserDataUI, ScoreboardUI, CreditsUI,
        HowToPlayUI, AccountSettingsUI, StageSettingsUI;
    // --- dialogs ---
    engine::ObjectRef LoginDialogUI, RegisterDialogUI, WarningUI, SuccessUI, SocialWarningUI, SocialSuccessUI,
        ChangeEmailDialogUI, ChangePasswordDialogUI, ChangeUsernameDialogUI, DeleteAccountDialogUI,
        SuccessfullDeleteDialog, AccSetWarningUI, AccSetSuccessUI, ResetPasswordUI, SuccessfulEmailUI;
    // The reset mail's code typed into the game, and the dialog that says it worked.
    engine::ObjectRef ResetCodeUI, PasswordChangedUI;
    // A server mailed a code to the new e-mail address; the change waits for it.
    engine::ObjectRef ConfirmEmailUI;
    // Versus: who plays side two, and each side's level and speed.
    engine::ObjectRef VersusUI;
    // --- profile areas: exactly one of them shows ---
    engine::ObjectRef ButtonsWhenSignedOutUI, UserDataWhenSignedInUI;
    // The menu's Play: where the keys' focus starts while there is no Resume.
    engine::ObjectRef PlayButton;
    // --- buttons that come and go ---
    engine::ObjectRef ResumeButton, ScoreboardButton, AccSettingsButton, ButtonChangeEmail, ButtonChangePassword;
    // Adds a social sign-in to an e-mail account (none where the scene has no social kit).
    engine::ObjectRef ButtonLinkSocial;

    // --- audio controls; each toggle's image is its target graphic ---
    engine::Ref<engine::ui::Toggle> _musicEnabler, _soundsEnabler;
    // Fills the screen with the game; the window follows at once and the choice is remembered.
    engine::Ref<engine::ui::Toggle> _fullscreenEnabler;
    // Turns the glides, pop-ins and shakes of play off; read by each level as it loads.
    engine::Ref<engine::ui::Toggle> _reduceMotionEnabler;
    engine::SpriteId _musicSoundsOnSprite, _musicSoundsOffSprite;
    engine::Ref<engine::ui::Slider> _musicVolSlider, _SoundsVolSlider;

    // --- stage settings ---
    engine::Ref<engine::ui::Slider> VirusLevelBar;
    engine::SpriteId Number0, Number1, Number2, Number3, Number4, Number5, Number6, Number7, Number8, Number9;
    engine::Ref<engine::ui::Image> _firstVirusLevelNumber, _secondVirusLevelNumber;
    engine::Ref<engine::ui::Toggle> _6TypesEnabler;  // its image is its target graphic
    engine::SpriteId _6TypesOnSprite, _6TypesOffSprite;
    engine::Ref<engine::ui::Toggle> _lowSpeedToggle, _midSpeedToggle, _highSpeedToggle;

    // --- account fields and texts ---
    engine::Ref<engine::ui::InputField> emailLoginField, passwordLoginField;
    engine::Ref<engine::ui::InputField> usernameRegisterField, emailRegisterField, passwordRegisterField,
        passwordRegisterVerifyField;
    engine::Ref<engine::ui::Text> warningLoginText, warningRegisterText, SocialWarningLoginText, warningAccSetText;
    engine::Ref<engine::ui::InputField> newemailField, confirmemailField, newPasswordField, confirmPasswordField,
        newUserNameField, confirmUsernameField;
    engine::Ref<engine::ui::InputField> resetCodeField, resetPasswordField, resetPasswordVerifyField;
    engine::Ref<engine::ui::Image> userPhoto;
    engine::Ref<engine::ui::Text> usernameField, highScoreField;
    engine::Ref<engine::ui::Text> versusField;  // the profile's online versus record

    // --- scoreboard: rows are copies of the template under the container ---
    engine::TemplateRef scoreElement;
    engine::ObjectRef scoreboardContent;
    // Over the empty list while there are no rows: that the board is on its
    // way, or that it could not be loaded, with its retry button.
    engine::ObjectRef scoreboardNotice, RetryScoreboardButton;
    engine::Ref<engine::ui::Text> scoreboardNoticeText;
    engine::Ref<engine::ui::Text> watchNoticeText;  // under the rows: a game on its way, or why it cannot be watched
    engine::ObjectRef watchNotice;  // the notice's box
    engine::ObjectRef bestHeader, watchBestHeader;  // the score column's head, without and with Watch buttons

    // --- what the scene hands in from the app ---
    engine::Files* files = nullptr;               // whole-file access; outlives the scene
    std::string dataFolder;                       // empty: no first-run marker is written
    engine::Preferences* preferences = nullptr;   // the volume keys; outlives the scene
    std::string privacyPolicyUrl;                 // a setting; only http(s) is ever opened
    engine::WebPage webPage{engine::WebPage::XdgOpenLauncher(), engine::DebugLogSink()};

    // --- set by code ---
    engine::ObjectRef _curtains;
    bool _settingsChanged = false;
    // Settings offers its account entry as one of two buttons: sign in while
    // nobody is signed in, the account settings otherwise.
    engine::ObjectRef SettingsSignInButton, SettingsAccountButton;
    // Credits come back to the screen they were opened from.
    bool _creditsFromSettings = false;

    // Creation: claims `_instance`, runs the first-run check, finds the curtain.
    void Awake() override;
    // First frame: the audio controls, then the loading fallback routine.
    void Start() override;
    // A return from a level: the kept curtain opens over the menu.
    void OnLevelWasLoaded(const std::string& scene) override;

    // --- called from other subsystems ---
    void EndLoading();
    void ShowResumeButton(bool show);
    bool resumeShown() const;
    void ShowScoreboardButton();
    void DisableScoreboardButton();
    void HideButtonsWhenNotConnected();

    // --- screen switches ---
    void OpenSettingsUI();
    void CloseSettingsUI();
    void OpenRegisterEmailUIScreen();
    void CloseRegisterEmailUIScreen();
    void OpenRegisterDialog();
    void ReturnFromRegisterToLoginDialog();
    void ReturnFromRegisterEmailToSettings();
    void OpenResetPasswordUI();
    void ReturnFromResetPasswordToLogin();
    void OpenResetCodeUI();
    void ReturnFromResetCodeToResetPassword();
    void ClosePasswordChangedUI();
    void OpenAccountSettingsUI();
    void ReturnFromAccountToMainSettingsUI();
    void CloseAccountSettingsUI();
    void OpenChangeEmailSettings();
    void ReturnFromChangeEmailToAcoountSettings();
    void OpenChangePasswordSettings();
    void ReturnFromChangePasswordToAcoountSettings();
    void OpenChangeUsernameSettings();
    void ReturnFromChangeUsernameToAcoountSettings();
    void OpenDeleteAccountSettings();
    void ReturnFromDeleteAccountToAcoountSettings();
    void DeleteAccountNOButton();
    void OpenStageSettingsUI();
    void CloseStageSettingsUI();
    void ScoreboardScreen();
    void ShowScoreboard();
    void CloseScoreboardUI();
    void OpenCreditsUI();
    void CloseCreditsUI();
    void OpenHowToPlayUI();
    void CloseHowToPlayUI();
    void CloseWarningUI();
    void CloseSocialSuccessUI();
    void CloseSocialWarningUI();
    void CloseAccSetWarningUI();
    void CloseAccSetSuccessUI();
    void CloseSuccessfullDeleteDialog();
    void OpenSuccessUI();
    void OpenSocialSuccessUI();
    void OpenAccSetSuccessUI();
    void OpenSuccessfulEmailUI();
    void OpenConfirmEmailUI();
    void CloseConfirmEmailUI();

    // --- the scoreboard's own state, told by the online controller ---
    enum class ScoreboardState { Loading, Loaded, Failed };
    void ShowScoreboardState(ScoreboardState state);
    // The retry button: "ButtonClick", then the load again.
    void RetryScoreboard();
    static constexpr const char* kScoreboardLoadingText = "Loading the scoreboard...";
    // One line under the board about a game asked to be watched (empty hides it).
    void ShowWatchNotice(const std::string& line);
    // The rows offer Watch: the score column's head moves over their scores.
    void ShowWatchColumn(bool on);
    static constexpr const char* kWatchLoadingText = "Loading the game...";
    static constexpr const char* kScoreboardFailedText =
        "The scoreboard could not be loaded. Please check your connection and try again.";

    // --- privacy link and audio controls ---
    void PrivacyPolicyButton();
    void ChangeMusicSetting();
    void ChangeSoundSetting();
    void MusicVolumeChange();
    void ChangeFullscreenSetting();
    void ChangeReduceMotionSetting();
    void SoundsVolumeChange();

    // --- stage settings and launch ---
    void ChangeVirusLevelNumbers();
    void Change6TypesSprite();
    void OnSpeedChange();
    void GetSettingsAndLoadLevel();
    void Resume();
    // 1 low, 2 medium, 3 high, the lowest that is on; 0 with none on.
    int ChosenSpeedLevel() const;

    // --- account buttons ---
    void LoginButton();
    void RegisterButton();
    void SignOutButton();
    void ChangeEmailButton();
    void ChangePasswordButton();
    void ChangeUsernameButton();
    void DeleteAccountYesButton();
    void SendEmailYesButton();
    void ResetWithCodeButton();

    // --- what the online controller calls back ---
    void OpenWarningUI(const std::string& message, const std::string& type);
    void OpenSocialWarningUI(const std::string& message);
    void OpenAccSetWarningUI(const std::string& message);
    void ShowUserData(const std::string& name);
    void ShowSignInButtons();
    void ClearLoginFields();
    void ClearRegisterFields();
    void OpenAccSetSuccessUIAfterDeletingAccount();
    // The kept sign-in ended elsewhere: signed out, the sign-in dialog open
    // with `message` in its warning, the overlay gone.
    void OfferSignInAgain(const std::string& message);
    // The new password is set: back to the sign-in dialog, the reset entries emptied.
    void OpenPasswordChangedUI();

    // --- read back by the headless runner and tests ---
    // Every screen and dialog field with its name, in declaration order.
    std::vector<std::pair<std::string_view, const engine::ObjectRef*>> Screens() const;
    // The names of the screens and dialogs that are active now.
    std::vector<std::string> ShownScreens() const;
    // The warning texts and the profile's user name and high score, by field name.
    std::vector<std::pair<std::string, std::string>> Texts() const;

private:
    AccountServices* Accounts() const { return accounts ? accounts() : nullptr; }
    void FirstRunCheck();
    void FindCurtainAtCreation();
    void SetUpAudioControls();
    void Clear();
    void Click() const;
    void ShowSettingsAccountEntry();
    void ShowFullscreenSwitch();
    void ShowReduceMotionSwitch();
    void OptionsClick() const;
    std::array<engine::SpriteId, 10> Numbers() const;
    engine::Routine LoadingFallback();
    // Resume when it shows, else Play: the button the focus starts on.
    engine::GameObject* FirstMenuButton() const;
    void FocusMenu();

    bool _resumeShown = false;
};
