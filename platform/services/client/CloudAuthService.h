/*
 * Declares an auth service that keeps only the current user, the refusal flag and the listeners
 * itself, and leaves sessions to the client and scheduling to the runner. The public calls that
 * reach the service return tasks, while the state getters answer at once from the shared block.
 */
#pragma once
// The sign-in service over a ServiceClient: the same code for the embedded and
// the HTTP service. Main-loop state (the current user, the listeners) lives in
// a shared block so completions still land safely if they outlive this object.
#include <map>
#include <memory>

#include "platform/services/AuthService.h"
#include "platform/services/client/RequestRunner.h"
#include "platform/services/client/ServiceClient.h"

namespace services {

class CloudAuthService final : public AuthService {
public:
    CloudAuthService(ServiceClient& client, RequestRunner& runner);

    // Returns a copy, so a value the caller keeps does not follow later changes.
    std::optional<AuthUser> CurrentUser() const override { return state_->user; }
    bool SessionRefused() const override { return state_->refused; }
    int AddStateChangedListener(std::function<void()> listener) override;
    void RemoveStateChangedListener(int id) override;

    engine::Task<AuthUser> SignInWithEmailAndPassword(const std::string& email, const std::string& password) override;
    engine::Task<AuthUser> SignInWithCredential(const SocialCredential& credential) override;
    engine::Task<AuthUser> CreateUserWithEmailAndPassword(const std::string& email, const std::string& password) override;
    engine::Task<engine::Unit> UpdateDisplayName(const std::string& displayName) override;
    engine::Task<engine::Unit> UpdateEmail(const std::string& email) override;
    engine::Task<engine::Unit> UpdatePassword(const std::string& password) override;
    engine::Task<engine::Unit> DeleteUser() override;
    engine::Task<engine::Unit> LinkCredential(const SocialCredential& credential) override;
    engine::Task<engine::Unit> SendPasswordResetEmail(const std::string& email) override;
    engine::Task<engine::Unit> ConfirmPasswordReset(const std::string& code, const std::string& newPassword) override;
    void SignOut() override;

private:
    struct State {
        std::optional<AuthUser> user;
        // Set when the client reports a revoked session while a user is present; cleared by the
        // next user that is set.
        bool refused = false;
        // Ordered by id, so listeners are called in the order they were added.
        std::map<int, std::function<void()>> listeners;
        int nextId = 1;
        // Changes the user and then calls the listeners.
        void Set(std::optional<AuthUser> u);
    };

    engine::Task<AuthUser> SignIn(const std::string& operation, const std::string& target, nlohmann::json body);
    // The default target serves the profile changes; linking passes its own.
    engine::Task<engine::Unit> Update(const std::string& operation, nlohmann::json body,
                                      const std::string& target = "/v1/accounts:update");

    // Neither the client nor the runner is owned; both must outlive this object and the tasks it
    // has started.
    ServiceClient& client_;
    RequestRunner& runner_;
    std::shared_ptr<State> state_;
};

}  // namespace services
