#pragma once
// The hosted sign-in service as the game's online components use it.
//
// Every request returns at once with a Task that the caller polls once per
// frame; it completes during MainThreadQueue::Drain on the main loop, never on
// another thread. State-change listeners also run there. The signed-in user is
// kept across runs (its refresh token lives in the data folder, readable by
// the owner only), so CurrentUser() is set from the start, even offline.
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Task.h"
#include "platform/services/AuthUser.h"

namespace services {

class AuthService {
public:
    virtual ~AuthService() = default;

    virtual std::optional<AuthUser> CurrentUser() const = 0;
    // The service refused the stored session (the password or e-mail changed,
    // or the account went, on another device): the last change of the
    // current user to none came from the service, not from this device.
    // False again after the next sign-in.
    virtual bool SessionRefused() const = 0;

    // Called on the main loop after the current user changed (sign-in,
    // sign-out, deletion, a revoked session, a display-name change).
    virtual int AddStateChangedListener(std::function<void()> listener) = 0;
    virtual void RemoveStateChangedListener(int id) = 0;

    virtual engine::Task<AuthUser> SignInWithEmailAndPassword(const std::string& email, const std::string& password) = 0;
    virtual engine::Task<AuthUser> SignInWithCredential(const SocialCredential& credential) = 0;
    virtual engine::Task<AuthUser> CreateUserWithEmailAndPassword(const std::string& email,
                                                                  const std::string& password) = 0;

    // Operations on the current user; they fail with kNoSignedInUser without one.
    virtual engine::Task<engine::Unit> UpdateDisplayName(const std::string& displayName) = 0;
    virtual engine::Task<engine::Unit> UpdateEmail(const std::string& email) = 0;
    virtual engine::Task<engine::Unit> UpdatePassword(const std::string& password) = 0;
    virtual engine::Task<engine::Unit> DeleteUser() = 0;
    // Adds the provider identity that `credential` proves to the current
    // user's account: the provider signs in to it from then on. Only a
    // provider's code can be linked.
    virtual engine::Task<engine::Unit> LinkCredential(const SocialCredential& credential) = 0;

    virtual engine::Task<engine::Unit> SendPasswordResetEmail(const std::string& email) = 0;
    // Sets a new password with the code of a reset mail; no user need be signed in.
    virtual engine::Task<engine::Unit> ConfirmPasswordReset(const std::string& code, const std::string& newPassword) = 0;

    // Ends the session on this device at once (the refresh token is forgotten).
    virtual void SignOut() = 0;
};

}  // namespace services
