// The start screen's show/hide switches. Each button switch plays the click
// first, then hides, then shows, in that order; the result dialogs that the
// online controller opens play nothing.
#include "Scripts/start_screen/UIManagerScript.h"

#include "Scripts/persistence/PreferenceKeys.h"

namespace {

void Show(const engine::ObjectRef& obj) {
    if (obj) obj->SetActive(true);
}

void Hide(const engine::ObjectRef& obj) {
    if (obj) obj->SetActive(false);
}

}  // namespace

// The full screens go; the main menu, the stage settings and every dialog stay.
void UIManagerScript::Clear() {
    for (const engine::ObjectRef* screen :
         {&SettingstUI, &RegisterEmailUI, &UserDataUI, &ScoreboardUI, &CreditsUI, &HowToPlayUI, &AccountSettingsUI})
        Hide(*screen);
}

void UIManagerScript::OpenSettingsUI() {
    Click();
    Clear();
    ShowSettingsAccountEntry();
    ShowFullscreenSwitch();
    ShowReduceMotionSwitch();
    Show(SettingstUI);
}

void UIManagerScript::ShowSettingsAccountEntry() {
    const AccountServices* online = Accounts();
    const bool signedIn = online && online->SignedIn();
    if (SettingsSignInButton) SettingsSignInButton->SetActive(!signedIn);
    if (SettingsAccountButton) SettingsAccountButton->SetActive(signedIn);
}

void UIManagerScript::CloseSettingsUI() {
    Click();
    Hide(SettingstUI);
    if (!preferences) return;
    if (_settingsChanged) {
        if (_musicVolSlider) preferences->SetFloat(PreferenceKeys::kMusicVolume, _musicVolSlider->value());
        if (_SoundsVolSlider) preferences->SetFloat(PreferenceKeys::kSoundVolume, _SoundsVolSlider->value());
        _settingsChanged = false;
    }
    preferences->Save();
}

void UIManagerScript::OpenRegisterEmailUIScreen() {
    Click();
    Clear();
    Show(RegisterEmailUI);
}

void UIManagerScript::CloseRegisterEmailUIScreen() {
    Click();
    Hide(RegisterEmailUI);
}

void UIManagerScript::OpenRegisterDialog() {
    Click();
    Hide(LoginDialogUI);
    Show(RegisterDialogUI);
}

void UIManagerScript::ReturnFromRegisterToLoginDialog() {
    Click();
    Hide(RegisterDialogUI);
    Show(LoginDialogUI);
}

// Leaves the login dialog, not the register dialog, ready for the next visit.
void UIManagerScript::ReturnFromRegisterEmailToSettings() {
    Click();
    Hide(SuccessUI);
    ReturnFromRegisterToLoginDialog();
    Hide(RegisterEmailUI);
    ShowSettingsAccountEntry();
    Show(SettingstUI);
}

void UIManagerScript::OpenResetPasswordUI() {
    Click();
    Show(ResetPasswordUI);
}

void UIManagerScript::ReturnFromResetPasswordToLogin() {
    Click();
    Hide(ResetPasswordUI);
    Hide(SuccessfulEmailUI);
    Show(LoginDialogUI);
}

void UIManagerScript::OpenResetCodeUI() {
    Click();
    Show(ResetCodeUI);
}

void UIManagerScript::ReturnFromResetCodeToResetPassword() {
    Click();
    Hide(ResetCodeUI);
}

void UIManagerScript::ClosePasswordChangedUI() {
    Click();
    Hide(PasswordChangedUI);
}

// A social-network account has no e-mail or password of ours to change, and
// is the provider's already; the demo network's sign-in cannot be linked.
void UIManagerScript::OpenAccountSettingsUI() {
    Click();
    Clear();
    const AccountServices* online = Accounts();
    const bool socialUser = online && online->SocialSignIn();
    if (socialUser) {
        Hide(ButtonChangeEmail);
        Hide(ButtonChangePassword);
    } else {
        Show(ButtonChangeEmail);
        Show(ButtonChangePassword);
    }
    if (!socialUser && online && online->CanLinkSocial())
        Show(ButtonLinkSocial);
    else
        Hide(ButtonLinkSocial);
    Show(AccountSettingsUI);
}

void UIManagerScript::ReturnFromAccountToMainSettingsUI() {
    Click();
    Clear();
    ShowSettingsAccountEntry();
    Show(SettingstUI);
}

void UIManagerScript::CloseAccountSettingsUI() {
    Click();
    Hide(AccountSettingsUI);
}

void UIManagerScript::OpenChangeEmailSettings() {
    Click();
    Show(ChangeEmailDialogUI);
}

void UIManagerScript::ReturnFromChangeEmailToAcoountSettings() {
    Click();
    Hide(ChangeEmailDialogUI);
    Show(AccountSettingsUI);
}

void UIManagerScript::OpenChangePasswordSettings() {
    Click();
    Show(ChangePasswordDialogUI);
}

void UIManagerScript::ReturnFromChangePasswordToAcoountSettings() {
    Click();
    Hide(ChangePasswordDialogUI);
    Show(AccountSettingsUI);
}

void UIManagerScript::OpenChangeUsernameSettings() {
    Click();
    Show(ChangeUsernameDialogUI);
}

void UIManagerScript::ReturnFromChangeUsernameToAcoountSettings() {
    Click();
    Hide(ChangeUsernameDialogUI);
    Show(AccountSettingsUI);
}

void UIManagerScript::OpenDeleteAccountSettings() {
    Click();
    Show(DeleteAccountDialogUI);
}

void UIManagerScript::ReturnFromDeleteAccountToAcoountSettings() {
    Click();
    Hide(DeleteAccountDialogUI);
    Show(AccountSettingsUI);
}

void UIManagerScript::DeleteAccountNOButton() {
    Click();
    Hide(DeleteAccountDialogUI);
}

void UIManagerScript::OpenStageSettingsUI() {
    Click();
    Show(StageSettingsUI);
}

void UIManagerScript::CloseStageSettingsUI() {
    Click();
    Hide(StageSettingsUI);
}

void UIManagerScript::ScoreboardScreen() {
    Click();
    Clear();
    Show(ScoreboardUI);
}

void UIManagerScript::ShowScoreboard() {
    Click();
    if (UIManagerScript* current = _instance.get()) current->ScoreboardScreen();
}

void UIManagerScript::CloseScoreboardUI() {
    Click();
    Hide(ScoreboardUI);
}

void UIManagerScript::OpenCreditsUI() {
    Click();
    _creditsFromSettings = SettingstUI && SettingstUI->activeSelf();
    Clear();
    Show(CreditsUI);
}

void UIManagerScript::CloseCreditsUI() {
    Click();
    Hide(CreditsUI);
    if (_creditsFromSettings) Show(SettingstUI);
    _creditsFromSettings = false;
}

void UIManagerScript::OpenHowToPlayUI() {
    Click();
    Clear();
    Show(HowToPlayUI);
}

void UIManagerScript::CloseHowToPlayUI() {
    Click();
    Hide(HowToPlayUI);
}

void UIManagerScript::CloseWarningUI() {
    Click();
    Hide(WarningUI);
}

// Both ways of signing in end in the same place: the settings screen, with
// the sign-in form put back for the next visit.
void UIManagerScript::CloseSocialSuccessUI() {
    Click();
    Hide(SocialSuccessUI);
    Show(LoginDialogUI);
    Hide(RegisterDialogUI);
    Hide(RegisterEmailUI);
    ShowSettingsAccountEntry();
    Show(SettingstUI);
}

void UIManagerScript::CloseSocialWarningUI() {
    Click();
    Hide(SocialWarningUI);
}

void UIManagerScript::CloseAccSetWarningUI() {
    Click();
    Hide(AccSetWarningUI);
}

// Only the e-mail entries are emptied; the password and name entries keep
// their text until the player edits them.
void UIManagerScript::CloseAccSetSuccessUI() {
    Click();
    Hide(AccSetSuccessUI);
    if (newemailField) newemailField->SetText("");
    if (confirmemailField) confirmemailField->SetText("");
    Hide(ChangeEmailDialogUI);
    Hide(ChangePasswordDialogUI);
    Hide(ChangeUsernameDialogUI);
}

void UIManagerScript::CloseSuccessfullDeleteDialog() {
    Click();
    Hide(SuccessfullDeleteDialog);
}

void UIManagerScript::OpenSuccessUI() { Show(SuccessUI); }
void UIManagerScript::OpenSocialSuccessUI() { Show(SocialSuccessUI); }
void UIManagerScript::OpenAccSetSuccessUI() { Show(AccSetSuccessUI); }
void UIManagerScript::OpenSuccessfulEmailUI() { Show(SuccessfulEmailUI); }
void UIManagerScript::OpenConfirmEmailUI() { Show(ConfirmEmailUI); }

// As after a change that is done: the request has gone, so the e-mail
// entries empty and the change dialogs close.
void UIManagerScript::CloseConfirmEmailUI() {
    Click();
    Hide(ConfirmEmailUI);
    if (newemailField) newemailField->SetText("");
    if (confirmemailField) confirmemailField->SetText("");
    Hide(ChangeEmailDialogUI);
    Hide(ChangePasswordDialogUI);
    Hide(ChangeUsernameDialogUI);
}

// A list that is there stays, whatever the last load did (it is the last good
// one); only an empty list says why it is empty, so it never reads as a board
// without players.
void UIManagerScript::ShowScoreboardState(ScoreboardState state) {
    const engine::GameObject* content = scoreboardContent.get();
    bool rows = false;
    if (content)
        for (const engine::GameObject* row : content->transform().children()) rows = rows || !row->condemned();
    const bool notice = !rows && state != ScoreboardState::Loaded;
    if (state == ScoreboardState::Loading) ShowWatchNotice("");
    if (scoreboardNotice) scoreboardNotice->SetActive(notice);
    if (RetryScoreboardButton) RetryScoreboardButton->SetActive(state == ScoreboardState::Failed);
    if (scoreboardNoticeText)
        scoreboardNoticeText->text = !notice                             ? ""
                                     : state == ScoreboardState::Failed ? kScoreboardFailedText
                                                                        : kScoreboardLoadingText;
}

void UIManagerScript::ShowWatchNotice(const std::string& line) {
    if (watchNoticeText) watchNoticeText->text = line;
    if (engine::GameObject* box = watchNotice.get()) box->SetActive(!line.empty());
}

void UIManagerScript::ShowWatchColumn(bool on) {
    if (bestHeader) bestHeader->SetActive(!on);
    if (watchBestHeader) watchBestHeader->SetActive(on);
}

void UIManagerScript::RetryScoreboard() {
    Click();
    if (AccountServices* online = Accounts()) online->ScoreboardButton();
}
