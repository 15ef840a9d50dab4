#pragma once
// Our service's social kit. When the service offers OpenID Connect providers
// (GET /v1/social/providers), a login sends the system browser to the
// provider's sign-in with PKCE and waits for it to come back to a loopback
// port; the code it brings is the "access token" the game signs in with.
// Otherwise it is the demo social network's kit: it logs in as the account
// named in the settings and reads that account's picture.
#include <atomic>
#include <functional>
#include <memory>

#include "platform/services/SocialKit.h"
#include "platform/services/client/RequestRunner.h"
#include "platform/services/client/ServiceClient.h"

namespace services {

// Shows an address in a browser; false, with the reason, when it cannot.
using UrlOpener = std::function<bool(const std::string& url, std::string& error)>;

class CloudSocialKit final : public SocialKit {
public:
    // `provider`: the one to use when the service offers several (empty: its
    // first). `openUrl` empty: the system browser.
    CloudSocialKit(ServiceClient& client, RequestRunner& runner, std::string account, std::string displayName,
                   std::string provider = "", UrlOpener openUrl = {});

    engine::Task<engine::Unit> Init() override;
    bool IsInitialized() const override { return state_->initialized; }
    engine::Task<SocialLoginResult> LogInWithReadPermissions(std::vector<std::string> permissions) override;
    bool IsLoggedIn() const override { return state_->token.has_value(); }
    std::optional<SocialAccessToken> CurrentAccessToken() const override { return state_->token; }
    void LogOut() override { state_->token.reset(); }
    void CancelLogin() override;
    bool LoginWaitsElsewhere() const override { return !state_->provider.empty() || !state_->demo; }
    // The demo network's logins name an account; only a provider's can be linked.
    bool CanLink() const override { return !state_->provider.empty(); }
    std::optional<SocialLoginResult> TakeReturnedLogin() override;
    std::vector<std::string> ProviderNames() const override { return state_->offered; }
    void UseProvider(const std::string& name) override;
    engine::Task<SocialGraphResult> GraphRequest(const std::string& query) override;

    // The provider a login goes through; empty: the demo network.
    const std::string& providerName() const { return state_->provider; }
    // How long a login waits for the browser to come back.
    int loginTimeoutMs = 5 * 60 * 1000;

private:
    struct State {
        bool initialized = false;
        std::string provider;  // set by Init when the service offers providers
        bool demo = true;      // the service offers the demo network
        std::vector<std::string> offered;  // every provider it offered at Init
        std::optional<SocialAccessToken> token;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::optional<SocialLoginResult> returned;  // the page came back from the provider
    };
    engine::Task<SocialLoginResult> PageLogIn(bool strict, const std::string& wanted);
    engine::Task<SocialLoginResult> ProviderLogIn();
    engine::Task<SocialLoginResult> DemoLogIn(std::vector<std::string> permissions);

    ServiceClient& client_;
    RequestRunner& runner_;
    std::string account_;
    std::string displayName_;
    std::string wantedProvider_;
    UrlOpener openUrl_;
    std::shared_ptr<State> state_;
};

}  // namespace services
