// Sign-in by e-mail, registration, the social network's sign-in and its
// picture, and sign-out. Each sign-in ends the same way when it works: the
// user is kept, the start screen shows the profile (which loads it) and the
// scoreboard button is refreshed.
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/OnlineMessages.h"
#include "Scripts/online/OnlineSupport.h"
#include <algorithm>

#include "Scripts/persistence/NoSaveMarker.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/persistence/SaveManager.h"
#include "platform/engine/Log.h"
#include "wire/SocialPictures.h"

namespace {

constexpr float kPictureWaitSeconds = 2.0f;
constexpr const char* kPictureQuery = "me/picture?type=square&height=128&width=128";
static_assert(wire::social::IsPictureSize(128), "the service would refuse the picture the game asks for");

SignedInUser FromAuth(const services::AuthUser& u) { return {u.userId, u.displayName, u.email}; }

std::string FieldText(const engine::Ref<engine::ui::InputField>& field) { return field ? field->text() : ""; }

// A cancelled request carries no code; it gets the catch-all message.
int FailureCode(const engine::TaskError& error, bool cancelled) { return cancelled ? 0 : error.code; }

void SignedInScreens(const std::string& displayName, bool social) {
    UIManagerScript* ui = online::StartScreen();
    if (!ui) return;
    if (social)
        ui->OpenSocialSuccessUI();
    else
        ui->OpenSuccessUI();
    ui->ShowUserData(displayName);
    ui->ClearLoginFields();
    ui->ClearRegisterFields();
    ui->ShowScoreboardButton();
}

}  // namespace

void CloudManager::TrackPlayerCall(engine::RoutineHandle call) {
    std::erase_if(playerCalls_, [this](engine::RoutineHandle h) { return !engine().IsRoutineRunning(h); });
    if (engine().IsRoutineRunning(call)) playerCalls_.push_back(call);
}

bool CloudManager::PlayerCallRunning() const {
    return std::any_of(playerCalls_.begin(), playerCalls_.end(),
                       [this](engine::RoutineHandle h) { return engine().IsRoutineRunning(h); });
}

void CloudManager::LoginStart(const std::string& emailLogin, const std::string& passwordLogin) {
    TrackPlayerCall(StartRoutine(Login(emailLogin, passwordLogin)));
}

void CloudManager::RegisterStart(const std::string& emailRegister, const std::string& passwordRegister,
                                    const std::string& usernameRegister) {
    TrackPlayerCall(StartRoutine(Register(emailRegister, passwordRegister, usernameRegister)));
}

void CloudManager::SocialLoginButton(const std::string& accessToken) { SocialLogin(accessToken); }

engine::RoutineHandle CloudManager::SocialLogin(const std::string& accessToken) {
    const engine::RoutineHandle call = StartRoutine(SocialSignIn(accessToken));
    TrackPlayerCall(call);
    return call;
}

// Before start-up has finished (or when it failed) there is no service to
// ask; the player gets the same message as for a lost connection.
engine::Routine CloudManager::Login(std::string _email, std::string _password) {
    if (!auth) {
        if (UIManagerScript* ui = online::StartScreen()) ui->OpenWarningUI(OnlineMessages::LoginFailure(0), "Login");
        co_return;
    }
    engine::Task<services::AuthUser> request = auth->SignInWithEmailAndPassword(_email, _password);
    _password.clear();
    co_await online::Completion(request);
    if (!request.Succeeded()) {
        const std::string message = OnlineMessages::LoginFailure(FailureCode(request.Error(), request.IsCanceled()),
                                                                 request.IsCanceled() ? "" : request.Error().message);
        if (UIManagerScript* ui = online::StartScreen()) ui->OpenWarningUI(message, "Login");
        co_return;
    }
    user = FromAuth(request.Result());
    _isSocialUser = false;
    _isAutoLogin = false;
    SignedInScreens(user->DisplayName, false);
}

engine::Routine CloudManager::Register(std::string _email, std::string _password, std::string _username) {
    const bool fromGuest = !user;
    UIManagerScript* ui = online::StartScreen();
    if (_username.empty()) {
        if (ui) ui->OpenWarningUI(OnlineMessages::kMissingUsername, "Register");
        co_return;
    }
    if (ui && FieldText(ui->passwordRegisterField) != FieldText(ui->passwordRegisterVerifyField)) {
        ui->OpenWarningUI(OnlineMessages::kPasswordMismatch, "Register");
        co_return;
    }
    if (!auth) {
        if (ui) ui->OpenWarningUI(OnlineMessages::RegisterFailure(0), "Register");
        co_return;
    }
    engine::Task<services::AuthUser> created = auth->CreateUserWithEmailAndPassword(_email, _password);
    _password.clear();
    co_await online::Completion(created);
    if (!created.Succeeded()) {
        const std::string message = OnlineMessages::RegisterFailure(FailureCode(created.Error(), created.IsCanceled()));
        if (UIManagerScript* now = online::StartScreen()) now->OpenWarningUI(message, "Register");
        co_return;
    }
    user = FromAuth(created.Result());

    engine::Task<engine::Unit> named = auth->UpdateDisplayName(_username);
    co_await online::Completion(named);
    if (!named.Succeeded()) {
        if (UIManagerScript* now = online::StartScreen()) now->OpenWarningUI(OnlineMessages::kUsernameSetFailed, "Register");
        co_return;
    }
    if (user) user->DisplayName = _username;
    ui = online::StartScreen();
    StartNewRecord(ui && ui->usernameRegisterField ? FieldText(ui->usernameRegisterField) : _username, fromGuest);
    _isSocialUser = false;
    _isAutoLogin = false;
    if (user) SignedInScreens(user->DisplayName, false);
}

engine::Routine CloudManager::SocialSignIn(std::string accessToken) {
    const bool fromGuest = !user;
    if (!auth) {
        if (UIManagerScript* ui = online::StartScreen()) ui->OpenSocialWarningUI(OnlineMessages::SocialLoginFailure(0));
        co_return;
    }
    engine::Task<services::AuthUser> signIn =
        auth->SignInWithCredential(services::SocialCredential::FromAccessToken(accessToken));
    accessToken.clear();
    co_await online::Completion(signIn);
    if (!signIn.Succeeded()) {
        const std::string message =
            OnlineMessages::SocialLoginFailure(FailureCode(signIn.Error(), signIn.IsCanceled()));
        // The player's text is short; the service's own reason (an expired
        // or reused code, a token for another app) is for the log.
        if (!signIn.IsCanceled()) engine::Debug::LogWarning("Social sign-in refused: " + signIn.Error().message);
        if (UIManagerScript* ui = online::StartScreen()) ui->OpenSocialWarningUI(message);
        co_return;
    }
    user = FromAuth(signIn.Result());

    if (std::optional<services::DatabaseReference> record = UserRecord()) {
        engine::Task<services::DataSnapshot> read = record->GetValue();
        co_await online::Completion(read);
        if (!read.Succeeded()) {
            engine::Debug::LogWarning("Failed to register task with " +
                                      (read.IsCanceled() ? std::string("a cancelled request") : read.Error().message));
        } else if (!read.Result().Exists()) {
            // The account's first sign-in: its record starts here.
            StartNewRecord(user ? user->DisplayName : "", fromGuest);
        }
    }

    StartRoutine(PictureRequest());
    co_await engine::WaitForSeconds(kPictureWaitSeconds);
    _isAutoLogin = false;
    _isSocialUser = true;
    if (user) SignedInScreens(user->DisplayName, true);
}

engine::Routine CloudManager::PictureRequest() {
    if (!services_) co_return;
    engine::Task<services::SocialGraphResult> request = services_->Social().GraphRequest(kPictureQuery);
    co_await online::Completion(request);
    FbGetPicture(request.Succeeded() ? request.Result() : services::SocialGraphResult{"no answer", "", {}});
}

// A picture that arrives after the sign-in has finished is still uploaded;
// a failed one uploads the picture kept from an earlier sign-in of this run.
void CloudManager::FbGetPicture(const services::SocialGraphResult& result) {
    if (result.error.empty() && !result.bytes.empty()) {
        if (std::optional<PhotoSprite> sprite = photos_.FromJpeg(result.bytes)) _tempUserPhoto = std::move(sprite);
    }
    if (_tempUserPhoto) UploadPhotoToDB();
}

// The user's files, the social network's own login and the flags stay as
// they are; only the signed-in state ends.
// A guest who makes an account keeps what they played: the signed-out save
// moves to the account (cloud and user save file) and the guest's best score
// becomes its first. The device's copies are set at once, so the profile load
// that follows shows them while the cloud writes are still on their way.
void CloudManager::StartNewRecord(const std::string& name, bool fromGuest) {
    UpdateUsernameDatabase(name);
    SaveManager* saves = SaveManager::_instance.get();
    int best = 0;
    std::optional<std::string> save;
    const std::string signedOutSave = HasStorage() ? SaveFileNames::SignedOutSave(config_.dataFolder) : "";
    if (fromGuest) {
        if (saves) best = std::max(0, saves->guestHighScore);
        if (!signedOutSave.empty() && config_.files->Exists(signedOutSave)) save = config_.files->ReadAllText(signedOutSave);
        if (save && NoSaveMarker::MeansNoSave(*save)) save.reset();
    }
    LoadHighScoreToDB(best);
    UpdateSaveGame(save.value_or(std::string(NoSaveMarker::kText)));
    if (!fromGuest || !user) return;
    if (saves) {
        saves->ForgetGuestBest();
        saves->currentHighScore = best;
    }
    WriteUserDataOnDisk(std::to_string(best), name, "", user->UserId);
    if (!save) return;
    const std::optional<std::string> userSave = UserSaveFile();
    if (userSave && config_.files->WriteAllText(*userSave, *save)) {
        config_.files->Delete(signedOutSave);
        if (saves) saves->_saveDataFromDB = *save;
    }
}

void CloudManager::SignOut() {
    if (auth) auth->SignOut();
    user.reset();
    if (SaveManager* saves = SaveManager::_instance.get()) saves->CheckSaveData();
    if (UIManagerScript* ui = online::StartScreen()) ui->DisableScoreboardButton();
}
