/*
 * Carries a social login from button press to the online controller. Awake either counts an
 * activation or starts the kit's initialisation, which ends in InitCallback. SocialSignIn and
 * SocialLink differ only in the linking_ flag; both pass through the optional login screen to the
 * kit's login routine. Cancelled, failed and successful logins all meet in AuthCallResult, which
 * shows a warning or hands the access token to CloudManager.
 */
#include "Scripts/online/SocialManager.h"

#include "Scripts/online/CloudManager.h"
#include "Scripts/online/OnlineMessages.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/online/SocialLoginScreen.h"

namespace {

void SocialWarning(const std::string& message) {
    if (UIManagerScript* ui = online::StartScreen()) ui->OpenSocialWarningUI(message);
}

}  // namespace

// Looked up afresh on each call and null when the controller or its services are missing, so
// callers test the result before using it.
services::SocialKit* SocialManager::Kit() const {
    CloudManager* online = CloudManager::_instance.get();
    services::CloudServices* cloud = online ? online->Services() : nullptr;
    return cloud ? &cloud->Social() : nullptr;
}

void SocialManager::Awake() {
    services::SocialKit* kit = Kit();
    if (kit && kit->IsInitialized()) {
        ActivateApp();
        return;
    }
    StartRoutine(Initialise());
}

engine::Routine SocialManager::Initialise() {
    services::SocialKit* kit = Kit();
    if (kit) {
        engine::Task<engine::Unit> init = kit->Init();
        co_await online::Completion(init);
    }
    // Runs even when there was no kit to wait for, so that case also ends in the initialisation
    // warning.
    InitCallback();
}

void SocialManager::InitCallback() {
    services::SocialKit* kit = Kit();
    if (kit && kit->IsInitialized()) {
        ActivateApp();
        // The browser game is back from the provider's sign-in page.
        if (std::optional<services::SocialLoginResult> back = kit->TakeReturnedLogin()) AuthCallResult(*back);
    } else
        SocialWarning(OnlineMessages::kSocialInitError);
}

void SocialManager::ActivateApp() { ++activations_; }

// A time scale of 0 stops game time while the login screen is up; 1 restores normal speed.
void SocialManager::OnHideGame(bool isGameShown) { engine().SetTimeScale(isGameShown ? 1.0f : 0.0f); }

void SocialManager::Warn(const std::string& message) const {
    if (!linking_) {
        SocialWarning(message);
        return;
    }
    if (UIManagerScript* ui = online::StartScreen()) ui->OpenAccSetWarningUI(message);
}

void SocialManager::SocialSignIn() {
    // Set before StartLogin, because Warn and AuthCallResult read the flag to choose the dialog
    // and the controller call.
    linking_ = false;
    StartLogin();
}

void SocialManager::SocialLink() {
    linking_ = true;
    StartLogin();
}

void SocialManager::StartLogin() {
    services::SocialKit* kit = Kit();
    if (!kit || !kit->IsInitialized()) {
        Warn(OnlineMessages::kSocialInitError);
        return;
    }
    SocialLoginScreen* screen = showLoginScreen ? showLoginScreen(engine()) : nullptr;
    if (!screen) {
        StartKitLogin();
        return;
    }
    // The callbacks hold a Ref rather than a bare this and test it on each call, as the screen may
    // answer after this manager has gone.
    screen->onGameShown = [self = engine::Ref<SocialManager>(this)](bool shown) {
        if (SocialManager* manager = self.get()) manager->OnHideGame(shown);
    };
    screen->onProvider = [self = engine::Ref<SocialManager>(this)](const std::string& name) {
        if (SocialManager* manager = self.get())
            if (services::SocialKit* k = manager->Kit()) k->UseProvider(name);
    };
    screen->onAnswer = [self = engine::Ref<SocialManager>(this)](bool signIn) {
        SocialManager* manager = self.get();
        if (!manager) return;
        // Declining builds a cancelled result with no error and no token, so AuthCallResult shows
        // the no-user message without the kit's login having started.
        if (signIn)
            manager->StartKitLogin();
        else
            manager->AuthCallResult({"", true, std::nullopt});
    };
    screen->Open();
}

bool SocialManager::LoginCancellable() const {
    services::SocialKit* kit = Kit();
    return kit && LoginRunning() && kit->LoginWaitsElsewhere();
}

void SocialManager::CancelLogin() {
    if (services::SocialKit* kit = Kit(); kit && LoginRunning()) kit->CancelLogin();
}

void SocialManager::StartKitLogin() { login_ = StartRoutine(LoginRequest()); }

engine::Routine SocialManager::LoginRequest() {
    services::SocialKit* kit = Kit();
    if (!kit) co_return;
    engine::Task<services::SocialLoginResult> login = kit->LogInWithReadPermissions({"public_profile"});
    co_await online::Completion(login);
    if (login.Succeeded())
        AuthCallResult(login.Result());
    else
        AuthCallResult({login.IsCanceled() ? "" : login.Error().message, login.IsCanceled(), std::nullopt});
}

// A cancelled login carries no error text and leaves nobody logged in.
void SocialManager::AuthCallResult(const services::SocialLoginResult& result) {
    // Error text goes first because it is more specific than the general no-user message. A
    // cancelled login has empty text and falls through to the next test.
    if (!result.error.empty()) {
        Warn(result.error);
        return;
    }
    services::SocialKit* kit = Kit();
    if (!kit || !kit->IsLoggedIn() || result.cancelled || !result.accessToken) {
        Warn(OnlineMessages::kSocialNoUser);
        return;
    }
    CloudManager* online = CloudManager::_instance.get();
    if (!online) return;
    if (linking_)
        online->SocialLink(result.accessToken->tokenString);
    else
        online->SocialLogin(result.accessToken->tokenString);
}
