#pragma once
// The online controller: the signed-in user, connectivity, and every online
// operation the save controller, the level-end dialogs and the start screen
// start. This first version answers as for a player who is not signed in:
// no user, online, not deleting, not restored, not a social-network user;
// operations that need a user do nothing.
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

// What the game knows of the signed-in user.
struct SignedInUser {
    std::string UserId;
    std::string DisplayName;
    std::string Email;
};

class FirebaseManager : public engine::Component {
public:
    static inline engine::Instance<FirebaseManager> _instance;
    bool _initialized = false;

    std::optional<SignedInUser> user;
    bool isConnected = true;
    bool _isInDeleteSaveState = false;
    bool _isAutoLogin = false;
    bool _isFBUser = false;

    void Awake() override;

    void UpdateSaveGame(const std::string& _jSonText);
    void UpdateHighScore(int _score);
    void DeleteSaveData();
    void ReloadData();
    void ReloadDataFromFile();
    void LoginStart(const std::string& emailLogin, const std::string& passwordLogin);
    void RegisterStart(const std::string& emailRegister, const std::string& passwordRegister,
                       const std::string& usernameRegister);
    void FacebookLoginButton(const std::string& accessToken);
    void SignOut();
    void ChangeEmailStart(const std::string& newEmail);
    void ChangePasswordStart(const std::string& newPassword);
    void ChangeUsernameStart(const std::string& newusername);
    void DeleteAccountStart();
    void SendEmailStart(const std::string& email);
    void ScoreboardButton();
};
