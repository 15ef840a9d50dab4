// Account maintenance: e-mail, password and user-name changes, linking a
// social sign-in, deleting the account, the password-reset mail and the
// user-name save button. Each makes one request and shows one message for
// its outcome; nothing is retried.
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/OnlineMessages.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "platform/engine/Log.h"
#include "platform/services/AuthError.h"

namespace {

constexpr const char* kCanceledText = "The request was canceled.";
constexpr const char* kNoServiceText = "The sign-in service is not available.";

// Cancelled first (where the routine tests it), then code 1, then the rest
// with the service's full text.
template <class T>
std::string FailureMessage(const engine::Task<T>& task, const OnlineMessages::AccountTexts& texts) {
    if (task.IsCanceled()) return texts.cancelled;
    if (task.Error().code == 1) return texts.code1;
    return texts.otherPrefix + task.Error().message;
}

// The service wants a recent sign-in for a change of the sign-in data: the
// player needs to know what to do, not the service's wording.
template <class T>
bool NeedsFreshSignIn(const engine::Task<T>& task) {
    return !task.IsCanceled() && task.Error().code == services::auth_error::kRequiresRecentLogin;
}

void AccountWarning(const std::string& message) {
    if (UIManagerScript* ui = online::StartScreen()) ui->OpenAccSetWarningUI(message);
}

void AccountSuccess() {
    if (UIManagerScript* ui = online::StartScreen()) ui->OpenAccSetSuccessUI();
}

// A refused e-mail or password change shows the message that fits it: a
// sign-in too old for the service asks for a fresh one. False when it went through.
template <typename T>
bool WarnOfRefusedChange(const engine::Task<T>& request, const char* signInAgain,
                         const OnlineMessages::AccountTexts& texts) {
    if (request.Succeeded()) return false;
    AccountWarning(NeedsFreshSignIn(request) ? std::string(signInAgain) : FailureMessage(request, texts));
    return true;
}

}  // namespace

void CloudManager::ChangeEmailStart(const std::string& newEmail) { TrackPlayerCall(StartRoutine(ChangeEmail(newEmail))); }
void CloudManager::ChangePasswordStart(const std::string& newPassword) {
    TrackPlayerCall(StartRoutine(ChangePassword(newPassword)));
}
void CloudManager::ChangeUsernameStart(const std::string& newusername) {
    TrackPlayerCall(StartRoutine(ChangeUsername(newusername)));
}
void CloudManager::SendEmailStart(const std::string& email) { TrackPlayerCall(StartRoutine(SendEmail(email))); }
void CloudManager::ResetPasswordWithCodeStart(const std::string& code, const std::string& newPassword) {
    TrackPlayerCall(StartRoutine(ResetPasswordWithCode(code, newPassword)));
}

bool CloudManager::CanLinkSocial() const {
    services::CloudServices* cloud = Services();
    return cloud && cloud->Social().CanLink();
}

engine::RoutineHandle CloudManager::SocialLink(const std::string& accessToken) {
    const engine::RoutineHandle call = StartRoutine(LinkSocialSignIn(accessToken));
    TrackPlayerCall(call);
    return call;
}

// The account stays signed in whatever the answer; on success the provider
// signs in to it from now on.
engine::Routine CloudManager::LinkSocialSignIn(std::string accessToken) {
    if (!auth) {
        AccountWarning(kNoServiceText);
        co_return;
    }
    engine::Task<engine::Unit> link =
        auth->LinkCredential(services::SocialCredential::FromAccessToken(accessToken));
    accessToken.clear();
    co_await online::Completion(link);
    if (!link.Succeeded()) {
        if (!link.IsCanceled()) engine::Debug::LogWarning("Linking a social sign-in refused: " + link.Error().message);
        AccountWarning(link.IsCanceled() ? OnlineMessages::LinkFailure(services::auth_error::kFailure, "")
                                         : OnlineMessages::LinkFailure(link.Error().code, link.Error().message));
        co_return;
    }
    AccountSuccess();
}

// The removal of the record and of the files comes before the service has
// answered the deletion. A restored session is refused here too, since the
// service would refuse the deletion only after the data are gone.
void CloudManager::DeleteAccountStart() {
    if (!user || _isAutoLogin) return;
    // The service refuses a deletion once the sign-in is older than five
    // minutes; by then the record and the files would already be gone. Refuse
    // it here first, with the service's own answer, and keep everything.
    if (engine().realtime() - signedInAt_ > kRecentSignInSeconds) {
        const auto stale = engine::Task<engine::Unit>::FromError(
            {services::auth_error::kRequiresRecentLogin,
             "This operation is sensitive and requires recent authentication. Log in again before retrying this "
             "request."});
        AccountWarning(FailureMessage(stale, OnlineMessages::kDeleteAccount));
        return;
    }
    TrackPlayerCall(StartRoutine(DeleteDatabaseRecord(user->UserId)));
    TrackPlayerCall(StartRoutine(DeleteAccount()));
}

void CloudManager::SaveDataButton() {
    UIManagerScript* ui = online::StartScreen();
    const std::string name = ui && ui->usernameField ? ui->usernameField->text : "";
    UpdateUsernameAuth(name);
    UpdateUsernameDatabase(name);
}

engine::RoutineHandle CloudManager::UpdateUsernameAuth(const std::string& _username) {
    return StartRoutine(SetDisplayName(_username));
}

engine::Routine CloudManager::ChangeEmail(std::string _newEmail) {
    if (!user || !auth) co_return;
    engine::Task<engine::Unit> request = auth->UpdateEmail(_newEmail);
    co_await online::Completion(request);
    if (WarnOfRefusedChange(request, OnlineMessages::kSignInAgainForEmail, OnlineMessages::kChangeEmail)) co_return;
    // A shared server keeps the old address until the code it mailed to the
    // new one is used: nothing has changed yet, so nothing is stamped.
    const std::optional<services::AuthUser> now = auth->CurrentUser();
    if (now && now->email != _newEmail) {
        if (UIManagerScript* ui = online::StartScreen()) ui->OpenConfirmEmailUI();
        co_return;
    }
    UpdateLastUpdateDate();
    AccountSuccess();
}

engine::Routine CloudManager::ChangePassword(std::string _newPassword) {
    if (!user || !auth) co_return;
    engine::Task<engine::Unit> request = auth->UpdatePassword(_newPassword);
    _newPassword.clear();
    co_await online::Completion(request);
    if (WarnOfRefusedChange(request, OnlineMessages::kSignInAgainForPassword, OnlineMessages::kChangePassword)) co_return;
    UpdateLastUpdateDate();
    AccountSuccess();
}

// Only the record's name changes; the sign-in profile keeps its display name.
// A cancelled write is no success: it counts as a failure of its own text.
engine::Routine CloudManager::ChangeUsername(std::string _username) {
    std::optional<services::DatabaseReference> record = UserRecord();
    if (!record) co_return;
    engine::Task<engine::Unit> request = record->Child("username").SetValue(_username);
    co_await online::Completion(request);
    if (!request.Succeeded()) {
        const OnlineMessages::AccountTexts& t = OnlineMessages::kChangeUsername;
        AccountWarning(!request.IsCanceled() && request.Error().code == 1 ? std::string(t.code1)
                       : request.IsCanceled()                             ? std::string(t.otherPrefix) + kCanceledText
                                                                          : t.otherPrefix + request.Error().message);
        co_return;
    }
    UpdateLastUpdateDate();
    AccountSuccess();
    if (UIManagerScript* ui = online::StartScreen()) ui->ShowUserData(_username);
}

engine::Routine CloudManager::DeleteDatabaseRecord(std::string _userId) {
    if (!DBReference) co_return;
    engine::Task<engine::Unit> request = DBReference->Child("users").Child(_userId).RemoveValue();
    co_await online::Completion(request);
}

engine::Routine CloudManager::DeleteAccount() {
    if (!user || !auth) co_return;
    if (HasStorage()) {
        if (std::optional<std::string> data = UserDataFile()) config_.files->Delete(*data);
        if (std::optional<std::string> save = UserSaveFile()) config_.files->Delete(*save);
        if (std::optional<std::string> marker = UnsentDeletionFile(); marker && config_.files->Exists(*marker))
            config_.files->Delete(*marker);
    }
    engine::Task<engine::Unit> request = auth->DeleteUser();
    co_await online::Completion(request);
    if (!request.Succeeded()) {
        AccountWarning(FailureMessage(request, OnlineMessages::kDeleteAccount));
        co_return;
    }
    // Proofs of a gone account's runs have nowhere to go; kept until now in case the deletion failed.
    if (HasStorage())
        if (std::optional<std::string> proofs = SaveFileNames::UnsentProofs(config_.dataFolder, user->UserId);
            proofs && config_.files->Exists(*proofs))
            config_.files->Delete(*proofs);
    if (UIManagerScript* ui = online::StartScreen()) ui->OpenAccSetSuccessUIAfterDeletingAccount();
    user.reset();
}

engine::Routine CloudManager::SendEmail(std::string _email) {
    if (!auth) {
        if (UIManagerScript* ui = online::StartScreen()) ui->OpenWarningUI(OnlineMessages::ResetFailure(kNoServiceText), "");
        co_return;
    }
    engine::Task<engine::Unit> request = auth->SendPasswordResetEmail(_email);
    co_await online::Completion(request);
    UIManagerScript* ui = online::StartScreen();
    if (!ui) co_return;
    if (request.IsCanceled()) {
        ui->OpenWarningUI(OnlineMessages::kResetCancelled, "");
    } else if (request.Succeeded()) {
        ui->OpenSuccessfulEmailUI();
    } else {
        ui->OpenWarningUI(OnlineMessages::ResetFailure(request.Error().message), "");
    }
}

engine::Routine CloudManager::ResetPasswordWithCode(std::string code, std::string newPassword) {
    if (!auth) {
        if (UIManagerScript* ui = online::StartScreen()) ui->OpenWarningUI(OnlineMessages::ResetCodeFailure(0, kNoServiceText), "");
        co_return;
    }
    engine::Task<engine::Unit> request = auth->ConfirmPasswordReset(code, newPassword);
    newPassword.clear();
    co_await online::Completion(request);
    UIManagerScript* ui = online::StartScreen();
    if (!ui) co_return;
    if (request.Succeeded()) {
        ui->OpenPasswordChangedUI();
        co_return;
    }
    const int failure = request.IsCanceled() ? 0 : request.Error().code;
    ui->OpenWarningUI(OnlineMessages::ResetCodeFailure(failure, request.IsCanceled() ? kCanceledText : request.Error().message), "");
}

engine::Routine CloudManager::SetDisplayName(std::string _username) {
    if (!user || !auth) co_return;
    engine::Task<engine::Unit> request = auth->UpdateDisplayName(_username);
    co_await online::Completion(request);
    if (request.Succeeded()) UpdateLastUpdateDate();
}
