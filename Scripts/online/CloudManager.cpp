#include "Scripts/online/CloudManager.h"

#include "Scripts/online/OnlineMessages.h"
#include "Scripts/online/OnlineSupport.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "platform/engine/Log.h"

namespace {

constexpr const char* kStartScene = "StartScene";
constexpr float kAutoLoginDelaySeconds = 0.5f;

SignedInUser FromAuth(const services::AuthUser& u) { return {u.userId, u.displayName, u.email}; }

}  // namespace

void CloudManager::Configure(Config config) { config_ = std::move(config); }

void CloudManager::Awake() {
    const bool kept = engine::ClaimPersistentInstance(*this);
    engine::DestroyUninitializedDuplicates<CloudManager>(engine());
    // A copy on its way out never reaches its first frame; it must not open
    // the services a second time either.
    if (kept && !_initialized) StartDependencyCheck();
}

// The check reports in a later frame, as the kit's own background check does.
void CloudManager::StartDependencyCheck() {
    if (!config_.makeServices) return;
    services_ = config_.makeServices(engine().mainThread());
    const int status = !services_ ? UnavailableMissing
                       : services_->StartupError().empty() ? Available
                                                           : UnavailableOther;
    if (!services_ || !services_->StartupError().empty())
        engine::Debug::LogWarning("online services unavailable" +
                                  (services_ ? ": " + services_->StartupError() : std::string()));
    engine().mainThread().Post([self = engine::Ref<CloudManager>(this), status] {
        CloudManager* manager = self.get();
        if (!manager) return;
        manager->dependencyStatus = status;
        if (status == Available) manager->InitializeCloud();
    });
}

void CloudManager::InitializeCloud() {
    auth = &services_->Auth();
    authListener_ = auth->AddStateChangedListener([self = engine::Ref<CloudManager>(this)] {
        if (CloudManager* manager = self.get()) manager->AuthStateChanged();
    });
    AuthStateChanged();
    DBReference = services_->Db().RootReference();
    _initialized = true;
}

void CloudManager::AuthStateChanged() {
    if (!auth) return;
    const std::optional<services::AuthUser> current = auth->CurrentUser();
    if (!current) {
        // Sign-out and deletion clear `user` themselves; a session that the
        // service refuses would otherwise leave a profile no request can use.
        if (user && auth->SessionRefused()) SessionRefused();
        return;
    }
    // A new sign-in on this device starts the window in which the service allows a deletion.
    if (!user || user->UserId != current->userId) signedInAt_ = engine().realtime();
    user = FromAuth(*current);
    _isSocialUser = current->email.empty();
}

// The player's files stay on the device for the next sign-in; the start
// screen shows the player signed out and offers the sign-in dialog.
void CloudManager::SessionRefused() {
    engine::Debug::LogWarning("the service no longer accepts the stored sign-in; the player is signed out");
    user.reset();
    _isAutoLogin = false;
    if (SaveManager* saves = SaveManager::_instance.get()) saves->CheckSaveData();
    if (UIManagerScript* ui = online::StartScreen()) ui->OfferSignInAgain(OnlineMessages::kSignInAgain);
}

void CloudManager::Start() {
    engine().SubscribeSceneLoaded(*this, [this](const std::string& scene) { OnSceneLoaded(scene); });
    if (config_.makeProbe) probe_ = config_.makeProbe(services_.get());
    CheckConnectionToDB();
}

void CloudManager::OnDestroy() {
    if (auth && authListener_) auth->RemoveStateChangedListener(authListener_);
    authListener_ = 0;
}

void CloudManager::OnSceneLoaded(const std::string& scene) {
    if (scene == kStartScene) CheckConnectionToDB();
}

engine::RoutineHandle CloudManager::CheckConnectionToDB() { return StartRoutine(ConnectionCheck()); }
engine::RoutineHandle CloudManager::CheckAutoLogin() { return StartRoutine(AutoLoginCheck()); }

// Without a probe (no configuration) there is nothing to ask, and the
// state stays as the callers were told: online, nobody signed in.
engine::Routine CloudManager::ConnectionCheck() {
    if (!probe_) co_return;
    if (!probe_->InternetReachable()) {
        isConnected = false;
        CheckAutoLogin();
        if (UIManagerScript* ui = online::StartScreen()) ui->HideButtonsWhenNotConnected();
        co_await engine::NextFrame();
        co_return;
    }
    engine::Task<engine::Unit> request = probe_->Get(engine().mainThread());
    co_await online::Completion(request);
    if (!request.Succeeded()) {
        isConnected = false;
        CheckAutoLogin();
        if (UIManagerScript* ui = online::StartScreen()) ui->HideButtonsWhenNotConnected();
        co_return;
    }
    isConnected = true;
    // Beside the sign-in, not before it: the start screen waits for nothing new.
    if (services_) StartRoutine(ScoresModeCheck());
    CheckAutoLogin();
}

engine::Routine CloudManager::ScoresModeCheck() {
    engine::Task<std::string> mode = services_->Db().GetScoresMode();
    co_await online::Completion(mode);
    if (mode.Succeeded()) verifiedScores_ = mode.Result() == "verified";
}

engine::Routine CloudManager::AutoLoginCheck() {
    co_await engine::WaitForSeconds(kAutoLoginDelaySeconds);
    UIManagerScript* ui = online::StartScreen();
    if (user) {
        _isAutoLogin = true;
        if (ui) ui->ShowUserData(user->DisplayName);
        if (UIManagerScript* still = online::StartScreen()) still->ShowScoreboardButton();
        co_return;
    }
    if (ui) ui->EndLoading();
}

std::optional<services::DatabaseReference> CloudManager::UserRecord() const {
    if (!user || !DBReference) return std::nullopt;
    return DBReference->Child("users").Child(user->UserId);
}

std::optional<std::string> CloudManager::UserDataFile() const {
    if (!user || !HasStorage()) return std::nullopt;
    return SaveFileNames::UserData(config_.dataFolder, user->UserId);
}

std::optional<std::string> CloudManager::UserSaveFile() const {
    if (!user || !HasStorage()) return std::nullopt;
    return SaveFileNames::UserSave(config_.dataFolder, user->UserId);
}

std::optional<std::string> CloudManager::UnsentDeletionFile() const {
    if (!user || !HasStorage()) return std::nullopt;
    return SaveFileNames::UnsentDeletion(config_.dataFolder, user->UserId);
}

engine::SpriteId CloudManager::PhotoSpriteFor(const std::string& photoText) {
    if (photoText.empty()) return _userMissingPhotoSprite;
    auto sprite = photos_.FromPhotoText(photoText);
    return sprite ? sprite->id : _userMissingPhotoSprite;
}
