/*
 * Takes social sign-in from start-up to hand-over: Awake gets the kit initialised, FBLogin asks
 * the player through a login screen when one is supplied, and AuthCallResult passes the access
 * token to the online controller. Waits on the kit run as routines instead of blocking. Failures
 * the kit reports become a warning on the start screen, or nothing visible when no start screen is
 * loaded.
 */
#include "Scripts/online/FacebookManager.h"

#include "Scripts/online/FirebaseManager.h"
#include "Scripts/online/OnlineMessages.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/online/SocialLoginScreen.h"

namespace {

void SocialWarning(const std::string& message) {
    if (UIManagerScript* ui = online::StartScreen()) ui->OpenFBWarningUI(message);
}

}  // namespace

// Looked up afresh on each use, since it is null while there is no online controller or no
// services; callers check it and do not keep it across a wait.
services::SocialKit* FacebookManager::Kit() const {
    FirebaseManager* online = FirebaseManager::_instance.get();
    services::CloudServices* cloud = online ? online->Services() : nullptr;
    return cloud ? &cloud->Social() : nullptr;
}

void FacebookManager::Awake() {
    services::SocialKit* kit = Kit();
    if (kit && kit->IsInitialized()) {
        ActivateApp();
        return;
    }
    StartRoutine(Initialise());
}

engine::Routine FacebookManager::Initialise() {
    services::SocialKit* kit = Kit();
    if (kit) {
        engine::Task<engine::Unit> init = kit->Init();
        co_await online::Completion(init);
    }
    // Also reached without a kit, and the task's own result is not read: InitCallback asks the kit
    // for its state, so both failures give the same warning.
    InitCallback();
}

void FacebookManager::InitCallback() {
    services::SocialKit* kit = Kit();
    if (kit && kit->IsInitialized())
        ActivateApp();
    else
        SocialWarning(OnlineMessages::kSocialInitError);
}

void FacebookManager::ActivateApp() { ++activations_; }

void FacebookManager::OnHideUnity(bool isGameShown) { engine().SetTimeScale(isGameShown ? 1.0f : 0.0f); }

void FacebookManager::FBLogin() {
    services::SocialKit* kit = Kit();
    if (!kit || !kit->IsInitialized()) {
        SocialWarning(OnlineMessages::kSocialInitError);
        return;
    }
    SocialLoginScreen* screen = showLoginScreen ? showLoginScreen(engine()) : nullptr;
    if (!screen) {
        StartKitLogin();
        return;
    }
    // The screen keeps these callbacks, so they hold a Ref and check it in case this component is
    // gone when they run.
    screen->onGameShown = [self = engine::Ref<FacebookManager>(this)](bool shown) {
        if (FacebookManager* manager = self.get()) manager->OnHideUnity(shown);
    };
    screen->onAnswer = [self = engine::Ref<FacebookManager>(this)](bool signIn) {
        FacebookManager* manager = self.get();
        if (!manager) return;
        // A refusal is sent on as a cancelled result without error text, which AuthCallResult
        // turns into the kSocialNoUser warning.
        if (signIn)
            manager->StartKitLogin();
        else
            manager->AuthCallResult({"", true, std::nullopt});
    };
    screen->Open();
}

void FacebookManager::StartKitLogin() { StartRoutine(LoginRequest()); }

engine::Routine FacebookManager::LoginRequest() {
    services::SocialKit* kit = Kit();
    if (!kit) co_return;
    engine::Task<services::SocialLoginResult> login = kit->LogInWithReadPermissions({"public_profile"});
    co_await online::Completion(login);
    // Result is read only after success; a cancelled or failed task is rebuilt as a result without
    // a token.
    if (login.Succeeded())
        AuthCallResult(login.Result());
    else
        AuthCallResult({login.IsCanceled() ? "" : login.Error().message, login.IsCanceled(), std::nullopt});
}

// A cancelled login carries no error text and leaves nobody logged in.
void FacebookManager::AuthCallResult(const services::SocialLoginResult& result) {
    if (!result.error.empty()) {
        SocialWarning(result.error);
        return;
    }
    services::SocialKit* kit = Kit();
    if (!kit || !kit->IsLoggedIn() || result.cancelled || !result.accessToken) {
        SocialWarning(OnlineMessages::kSocialNoUser);
        return;
    }
    if (FirebaseManager* online = FirebaseManager::_instance.get()) online->FacebookLogin(result.accessToken->tokenString);
}
