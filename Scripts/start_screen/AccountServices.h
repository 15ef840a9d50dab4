#pragma once
// What the start screen asks of the game's online side, and nothing more:
// whether a player is signed in (and how), whether the game is connected,
// and the account, profile and board calls its buttons start. The online
// controller answers it and reports back to the start screen itself; the
// scene that makes the start screen tells it where to ask.
#include <string>

class AccountServices {
public:
    virtual ~AccountServices() = default;
    virtual bool SignedIn() const = 0;
    // Whether the game counts as connected to its service.
    virtual bool Connected() const = 0;
    // The sign-in was restored at start-up, not typed in just now.
    virtual bool SignedInAutomatically() const = 0;
    // The player signed in through a social network: no e-mail or password of ours.
    virtual bool SocialSignIn() const = 0;
    // A sign-in provider could be added to this account (the service offers a real one).
    virtual bool CanLinkSocial() const = 0;

    virtual void LoginStart(const std::string& email, const std::string& password) = 0;
    virtual void RegisterStart(const std::string& email, const std::string& password, const std::string& username) = 0;
    virtual void SignOut() = 0;

    virtual void ChangeEmailStart(const std::string& newEmail) = 0;
    virtual void ChangePasswordStart(const std::string& newPassword) = 0;
    virtual void ChangeUsernameStart(const std::string& newUsername) = 0;
    virtual void DeleteAccountStart() = 0;
    virtual void SendEmailStart(const std::string& email) = 0;
    virtual void ResetPasswordWithCodeStart(const std::string& code, const std::string& newPassword) = 0;

    // The signed-in profile from the service, or offline from the device.
    virtual void ReloadData() = 0;
    virtual void ReloadDataFromFile() = 0;
    // Loads the board and shows it.
    virtual void ScoreboardButton() = 0;
};
