#pragma once
// The demo social network's kit: logs in as the account named in the
// settings, reads that account's picture.
#include <memory>

#include "platform/services/SocialKit.h"
#include "platform/services/client/RequestRunner.h"
#include "platform/services/client/ServiceClient.h"

namespace services {

class CloudSocialKit final : public SocialKit {
public:
    CloudSocialKit(ServiceClient& client, RequestRunner& runner, std::string account, std::string displayName);

    engine::Task<engine::Unit> Init() override;
    bool IsInitialized() const override { return state_->initialized; }
    engine::Task<SocialLoginResult> LogInWithReadPermissions(std::vector<std::string> permissions) override;
    bool IsLoggedIn() const override { return state_->token.has_value(); }
    std::optional<SocialAccessToken> CurrentAccessToken() const override { return state_->token; }
    void LogOut() override { state_->token.reset(); }
    engine::Task<SocialGraphResult> GraphRequest(const std::string& query) override;

private:
    struct State {
        bool initialized = false;
        std::optional<SocialAccessToken> token;
    };
    ServiceClient& client_;
    RequestRunner& runner_;
    std::string account_;
    std::string displayName_;
    std::shared_ptr<State> state_;
};

}  // namespace services
