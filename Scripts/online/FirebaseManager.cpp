/*
 * Holds the controller's start-up and sign-out. Awake claims the shared instance that other
 * scripts reach through _instance, and SignOut drops the user; the remaining operations have empty
 * bodies, so calling them changes nothing.
 */
#include "Scripts/online/FirebaseManager.h"

void FirebaseManager::Awake() {
    engine::ClaimPersistentInstance(*this);
    engine::DestroyUninitializedDuplicates<FirebaseManager>(engine());
    // Set last, so the flag is raised only once the instance is claimed and the duplicates are
    // dealt with.
    _initialized = true;
}

void FirebaseManager::UpdateSaveGame(const std::string&) {}
void FirebaseManager::UpdateHighScore(int) {}
void FirebaseManager::DeleteSaveData() {}
void FirebaseManager::ReloadData() {}
void FirebaseManager::ReloadDataFromFile() {}
void FirebaseManager::LoginStart(const std::string&, const std::string&) {}
void FirebaseManager::RegisterStart(const std::string&, const std::string&, const std::string&) {}
void FirebaseManager::FacebookLoginButton(const std::string&) {}
void FirebaseManager::SignOut() { user.reset(); }
void FirebaseManager::ChangeEmailStart(const std::string&) {}
void FirebaseManager::ChangePasswordStart(const std::string&) {}
void FirebaseManager::ChangeUsernameStart(const std::string&) {}
void FirebaseManager::DeleteAccountStart() {}
void FirebaseManager::SendEmailStart(const std::string&) {}
void FirebaseManager::ScoreboardButton() {}
