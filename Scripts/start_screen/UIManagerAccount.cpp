// The account side of the start screen: the checks that need no service,
// the hand-over to the online controller, and the dialogs it reports to.
// Entries are compared as exact texts: case and spaces count.
#include "Scripts/start_screen/UIManagerScript.h"

#include "Scripts/online/OnlineMessages.h"
#include "platform/engine/Log.h"

namespace {

// An unset reference is skipped, here and in the helpers below, so a scene may leave out some of
// these objects.
void SetShown(const engine::ObjectRef& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

// A field that is not set reads as empty, so the checks below treat it like one left blank.
std::string TextOf(const engine::Ref<engine::ui::InputField>& field) { return field ? field->text() : std::string(); }

void Empty(const engine::Ref<engine::ui::InputField>& field) {
    if (field) field->SetText("");
}

void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

// The online side, or null (with a line in the log) when this run has none.
AccountServices* Online(AccountServices* online, std::string_view operation) {
    // The operation's name is used only for the log line; a caller must still test the result
    // before using it.
    if (!online) engine::Debug::LogWarning(std::string("start screen: no online controller for ") + std::string(operation));
    return online;
}

}  // namespace

// The entries are handed over as typed, empty ones included; nothing is checked on this side.
void UIManagerScript::LoginButton() {
    Click();
    if (AccountServices* online = Online(Accounts(), "LoginButton"))
        online->LoginStart(TextOf(emailLoginField), TextOf(passwordLoginField));
}

void UIManagerScript::RegisterButton() {
    Click();
    if (AccountServices* online = Online(Accounts(), "RegisterButton"))
        online->RegisterStart(TextOf(emailRegisterField), TextOf(passwordRegisterField), TextOf(usernameRegisterField));
}

void UIManagerScript::SignOutButton() {
    Click();
    if (AccountServices* online = Online(Accounts(), "SignOutButton")) online->SignOut();
    // The screen returns to its signed-out state at once, without waiting for an answer, and does
    // so even when there is no online controller.
    ShowSignInButtons();
    // Otherwise the last player's e-mail and password would still stand in the dialogs for whoever
    // signs in next.
    ClearLoginFields();
    ClearRegisterFields();
}

void UIManagerScript::ChangeEmailButton() {
    Click();
    const std::string email = TextOf(newemailField);
    // Emptiness is tested first: two blank fields match each other, so the comparison below would
    // let a blank address through to the service.
    if (email.empty()) return OpenAccSetWarningUI("Please enter your new e-mail!");
    // The warning leaves the method before any call is started, and both entries stay as typed for
    // the player to correct.
    if (email != TextOf(confirmemailField)) return OpenAccSetWarningUI("Entered e-mail addresses don't match!");
    if (AccountServices* online = Online(Accounts(), "ChangeEmailButton")) online->ChangeEmailStart(email);
}

void UIManagerScript::ChangePasswordButton() {
    Click();
    const std::string password = TextOf(newPasswordField);
    if (password.empty()) return OpenAccSetWarningUI("Please enter your new password!");
    if (password != TextOf(confirmPasswordField)) return OpenAccSetWarningUI("Entered passwords don't match!");
    if (AccountServices* online = Online(Accounts(), "ChangePasswordButton")) online->ChangePasswordStart(password);
}

void UIManagerScript::ChangeUsernameButton() {
    Click();
    const std::string name = TextOf(newUserNameField);
    if (name.empty()) return OpenAccSetWarningUI("Please enter your new user name!");
    // "Anna" matches neither "anna" nor "Anna " with a space after it.
    if (name != TextOf(confirmUsernameField)) return OpenAccSetWarningUI("Entered names don't match!");
    if (AccountServices* online = Online(Accounts(), "ChangeUsernameButton")) online->ChangeUsernameStart(name);
}

// The sign-in service refuses to delete an account whose sign-in is not
// recent; a restored sign-in never is, so we say so before asking.
void UIManagerScript::DeleteAccountYesButton() {
    Click();
    AccountServices* online = Online(Accounts(), "DeleteAccountYesButton");
    if (online && online->SignedInAutomatically())
        return OpenAccSetWarningUI(
            "This operation is sensitive and requires recent authentication. Please sign out and sign in again "
            "before deleting your account.");
    // Without a controller the restored sign-in check is passed over too, and the line in the log
    // is all that comes of the press.
    if (online) online->DeleteAccountStart();
}

void UIManagerScript::SendEmailYesButton() {
    Click();
    // The address is taken from the sign-in dialog's field, which is why the warning sends the
    // player to the previous screen.
    const std::string email = TextOf(emailLoginField);
    if (email.empty()) return OpenWarningUI("Please enter your e-mail address on previous screen.", "");
    if (AccountServices* online = Online(Accounts(), "SendEmailYesButton")) online->SendEmailStart(email);
}

// The mail's code may come with the line break of a copied line.
void UIManagerScript::ResetWithCodeButton() {
    Click();
    // A copy is trimmed and the field keeps what was entered. Line breaks and spaces go from the
    // end but only spaces from the front, so " 1234 \r\n" becomes "1234"; a space inside the code
    // stays.
    std::string code = TextOf(resetCodeField);
    while (!code.empty() && (code.back() == '\n' || code.back() == '\r' || code.back() == ' ')) code.pop_back();
    while (!code.empty() && code.front() == ' ') code.erase(0, 1);
    const std::string password = TextOf(resetPasswordField);
    // Tested after the trimming, so a code of nothing but spaces counts as missing. The password
    // is not trimmed, since spaces are part of it.
    if (code.empty()) return OpenWarningUI(OnlineMessages::kResetCodeMissing, "");
    if (password.empty()) return OpenWarningUI("Please enter your new password!", "");
    if (password != TextOf(resetPasswordVerifyField)) return OpenWarningUI("Entered passwords don't match!", "");
    if (AccountServices* online = Online(Accounts(), "ResetWithCodeButton"))
        online->ResetPasswordWithCodeStart(code, password);
}

void UIManagerScript::OpenPasswordChangedUI() {
    // The used code and both passwords are wiped before their dialogs close, so opening those
    // again starts blank. The player ends at the sign-in dialog with the notice shown.
    Empty(resetCodeField);
    Empty(resetPasswordField);
    Empty(resetPasswordVerifyField);
    SetShown(ResetCodeUI, false);
    SetShown(ResetPasswordUI, false);
    SetShown(LoginDialogUI, true);
    SetShown(PasswordChangedUI, true);
}

// "Register" fills the registration text; every other type, the empty one
// included, fills the sign-in text.
void UIManagerScript::OpenWarningUI(const std::string& message, const std::string& type) {
    if (type == "Register") {
        // The same WarningUI is shown for both texts, so the one not in use is emptied; an earlier
        // message could otherwise stand beside the new one.
        SetText(warningLoginText, "");
        SetText(warningRegisterText, message);
    } else {
        SetText(warningRegisterText, "");
        SetText(warningLoginText, message);
    }
    SetShown(WarningUI, true);
}

void UIManagerScript::OpenSocialWarningUI(const std::string& message) {
    SetText(SocialWarningLoginText, message);
    SetShown(SocialWarningUI, true);
}

void UIManagerScript::OpenAccSetWarningUI(const std::string& message) {
    SetText(warningAccSetText, message);
    SetShown(AccSetWarningUI, true);
}

// Offline the account settings cannot be reached: the profile comes from
// the device and the button to them is hidden.
void UIManagerScript::ShowUserData(const std::string& name) {
    // Set before the reload is started, so that anything the reload writes comes after this name
    // and is not overwritten by it.
    SetText(usernameField, name);
    AccountServices* online = Online(Accounts(), "ShowUserData");
    // With no controller this is true: the settings button is shown, and no profile load is
    // started.
    const bool connected = !online || online->Connected();
    if (online) {
        if (connected)
            online->ReloadData();
        else
            online->ReloadDataFromFile();
    }
    SetShown(AccSettingsButton, connected);
    SetShown(ButtonsWhenSignedOutUI, false);
    SetShown(UserDataWhenSignedInUI, true);
}

// The counterpart of the end of ShowUserData: both switch the two groups together, so one replaces
// the other.
void UIManagerScript::ShowSignInButtons() {
    SetShown(ButtonsWhenSignedOutUI, true);
    SetShown(UserDataWhenSignedInUI, false);
}

void UIManagerScript::ClearLoginFields() {
    Empty(emailLoginField);
    Empty(passwordLoginField);
}

void UIManagerScript::ClearRegisterFields() {
    Empty(usernameRegisterField);
    Empty(emailRegisterField);
    Empty(passwordRegisterField);
    Empty(passwordRegisterVerifyField);
}

// Only the screen is reset here, and SignOut is not called. The account dialogs close, the
// signed-out buttons and blank fields return, and the notice is shown with the settings screen
// open.
void UIManagerScript::OpenAccSetSuccessUIAfterDeletingAccount() {
    SetShown(DeleteAccountDialogUI, false);
    SetShown(AccountSettingsUI, false);
    DisableScoreboardButton();
    ShowSignInButtons();
    ClearLoginFields();
    ClearRegisterFields();
    SetShown(SettingstUI, true);
    SetShown(SuccessfullDeleteDialog, true);
}

// Puts the screen in its signed-out state and brings the player straight to the sign-in dialog
// with the reason. Unlike sign-out and deletion, it keeps what was typed in the fields.
void UIManagerScript::OfferSignInAgain(const std::string& message) {
    DisableScoreboardButton();
    ShowSignInButtons();
    // These screens serve a signed-in player, so each is closed before the sign-in dialog opens;
    // one left open could still start calls for the account.
    for (const engine::ObjectRef* screen : {&AccountSettingsUI, &ChangeEmailDialogUI, &ChangePasswordDialogUI,
                                            &ChangeUsernameDialogUI, &DeleteAccountDialogUI, &ScoreboardUI})
        SetShown(*screen, false);
    SetShown(RegisterDialogUI, false);
    SetShown(RegisterEmailUI, true);
    SetShown(LoginDialogUI, true);
    // "Login" is not "Register", so the message goes to the sign-in text.
    OpenWarningUI(message, "Login");
    // Loading is ended last, when the dialog and its message are already in place.
    EndLoading();
}
