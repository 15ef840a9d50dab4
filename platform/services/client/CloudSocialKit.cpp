#include "platform/services/client/CloudSocialKit.h"

#include "platform/services/client/LoopbackRedirect.h"
#include "platform/services/client/OidcCredential.h"

namespace services {
namespace {

struct ProviderEntry {
    std::string name, authorizationEndpoint, clientId, scope;
};

// The providers the service offers now; empty when none (or no answer).
// `demo`: whether it offers the demo network (true when it cannot say).
std::vector<ProviderEntry> OfferedProviders(ServiceClient& client, bool* demo = nullptr) {
    std::vector<ProviderEntry> out;
    auto answer = ServiceClient::Parse(client.Call({"GET", "/v1/social/providers", "", ""}));
    const auto* j = std::get_if<nlohmann::json>(&answer);
    if (demo) *demo = !j || !j->is_object() || j->value("demo", true);
    if (!j || !j->is_object() || !j->contains("providers") || !(*j)["providers"].is_array()) return out;
    for (const auto& p : (*j)["providers"]) {
        if (!p.is_object()) continue;
        ProviderEntry e{p.value("name", ""), p.value("authorizationEndpoint", ""), p.value("clientId", ""),
                        p.value("scope", "openid")};
        const auto& auth = e.authorizationEndpoint;
        if (e.name.empty() || e.clientId.empty() || (auth.rfind("https://", 0) != 0 && auth.rfind("http://", 0) != 0))
            continue;
        out.push_back(std::move(e));
    }
    return out;
}

const ProviderEntry* Pick(const std::vector<ProviderEntry>& offered, const std::string& wanted) {
    for (const auto& p : offered)
        if (p.name == wanted) return &p;
    return offered.empty() ? nullptr : &offered.front();
}

// A provider's error code, for a message: short and plain, whatever it sent.
std::string PlainCode(const std::string& code) {
    std::string out;
    for (unsigned char c : code.substr(0, 40))
        if (std::isalnum(c) || c == '_' || c == '-') out += static_cast<char>(c);
    return out;
}

// Graph paths are ours to send: "me/..." with a plain query, nothing that could
// leave the social routes.
bool IsPlainGraphQuery(const std::string& q) {
    if (q.rfind("me/", 0) != 0 && q != "me") return false;
    if (q.find("..") != std::string::npos) return false;
    for (unsigned char c : q)
        if (!(std::isalnum(c) || c == '/' || c == '?' || c == '&' || c == '=' || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

CloudSocialKit::CloudSocialKit(ServiceClient& client, RequestRunner& runner, std::string account, std::string displayName,
                               std::string provider, UrlOpener openUrl)
    : client_(client),
      runner_(runner),
      account_(std::move(account)),
      displayName_(std::move(displayName)),
      wantedProvider_(std::move(provider)),
      openUrl_(openUrl ? std::move(openUrl) : UrlOpener(&OpenInBrowser)),
      state_(std::make_shared<State>()) {}

// Asks which providers the service offers: the demo network when none (or
// when the service cannot say, as before there were providers).
engine::Task<engine::Unit> CloudSocialKit::Init() {
    auto state = state_;
    return runner_.Run<engine::Unit>("social.init", [this, state]() {
        bool demo = true;
        auto offered = OfferedProviders(client_, &demo);
        const ProviderEntry* chosen = Pick(offered, wantedProvider_);
        std::string name = chosen ? chosen->name : "";
        return Completion<engine::Unit>::Ok({}, [state, name, demo] {
            state->provider = name;
            state->demo = demo;
            state->initialized = true;
        });
    });
}

void CloudSocialKit::CancelLogin() {
    if (state_->cancel) *state_->cancel = true;
}

engine::Task<SocialLoginResult> CloudSocialKit::LogInWithReadPermissions(std::vector<std::string> permissions) {
    auto asResult = [](const engine::TaskError& e) { return SocialLoginResult{e.message, false, std::nullopt}; };
    if (!state_->initialized) return runner_.Run<SocialLoginResult>("social.login", [] {
        return Completion<SocialLoginResult>::Fail({1, "The social kit is not initialised"});
    }, asResult);
    // No demo network and no provider at the start (it was down): the
    // provider may be back, so it is asked for again.
    if (!state_->provider.empty() || !state_->demo) return ProviderLogIn();
    return DemoLogIn(std::move(permissions));
}

// The native-app way: the system browser at the provider, back to a port of
// ours on 127.0.0.1, PKCE so that a code caught on the way is of no use.
engine::Task<SocialLoginResult> CloudSocialKit::ProviderLogIn() {
    auto asResult = [](const engine::TaskError& e) { return SocialLoginResult{e.message, false, std::nullopt}; };
    auto state = state_;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    state_->cancel = cancel;
    // The provider chosen at the start, or (none was up then) the preferred one or the first.
    const bool strict = !state_->provider.empty();
    const std::string wanted = strict ? state_->provider : wantedProvider_;
    const int timeoutMs = loginTimeoutMs;
    return runner_.Run<SocialLoginResult>("social.login", [this, state, cancel, wanted, strict, timeoutMs]() {
        using Fail = Completion<SocialLoginResult>;
        // Asked again: the address may have changed, or the provider gone down since.
        auto offered = OfferedProviders(client_);
        const ProviderEntry* p = Pick(offered, wanted);
        if (!p || (strict && p->name != wanted))
            return Fail::Fail({1, "The sign-in provider cannot be reached now. Try again later."});
        const std::string name = p->name;
        LoopbackRedirect back;
        std::string error;
        if (!back.Open(error)) return Fail::Fail({1, error});
        const std::string verifier = RandomUrlText(), expected = RandomUrlText(), nonce = RandomUrlText();
        if (verifier.empty() || expected.empty() || nonce.empty()) return Fail::Fail({1, "No randomness for the sign-in"});
        const std::string redirect = back.RedirectUri();
        const std::string& auth = p->authorizationEndpoint;
        const std::string url = auth + (auth.find('?') == std::string::npos ? "?" : "&") +
                                "response_type=code&client_id=" + QueryEscape(p->clientId) +
                                "&redirect_uri=" + QueryEscape(redirect) + "&scope=" + QueryEscape(p->scope) +
                                "&state=" + expected + "&nonce=" + nonce + "&code_challenge=" + PkceS256(verifier) +
                                "&code_challenge_method=S256";
        if (!openUrl_(url, error)) return Fail::Fail({1, error.empty() ? "Could not open the browser for the sign-in." : error});
        auto outcome = back.Wait(*cancel, timeoutMs);
        using Kind = LoopbackRedirect::Outcome::Kind;
        if (outcome.kind == Kind::Cancelled) return Fail::Ok(SocialLoginResult{"", true, std::nullopt});
        if (outcome.kind == Kind::TimedOut) return Fail::Fail({1, "The sign-in took too long. Try again."});
        if (outcome.kind != Kind::Arrived) return Fail::Fail({1, "The sign-in did not come back to the game."});
        auto& q = outcome.params;
        if (q["state"] != expected) return Fail::Fail({1, "The sign-in's answer does not belong to this sign-in."});
        if (q.count("error")) {
            if (q["error"] == "access_denied") return Fail::Fail({1, "The sign-in was refused at the provider."});
            return Fail::Fail({1, "The provider ended the sign-in (" + PlainCode(q["error"]) + ")."});
        }
        if (q["code"].empty()) return Fail::Fail({1, "The provider sent no sign-in code."});
        SocialAccessToken token{OidcCredential{name, q["code"], verifier, redirect, nonce}.ToTokenText(), "",
                                {"public_profile"}};
        return Fail::Ok(SocialLoginResult{"", false, token}, [state, token, name] {
            state->token = token;
            state->provider = name;
        });
    }, asResult);
}

engine::Task<SocialLoginResult> CloudSocialKit::DemoLogIn(std::vector<std::string> permissions) {
    auto asResult = [](const engine::TaskError& e) { return SocialLoginResult{e.message, false, std::nullopt}; };
    nlohmann::json body = {{"account", account_}, {"permissions", permissions}};
    if (!displayName_.empty()) body["displayName"] = displayName_;
    std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto state = state_;
    return runner_.Run<SocialLoginResult>("social.login", [this, text, state]() {
        auto answer = ServiceClient::Parse(client_.Call({"POST", "/v1/social:login", "", text}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<SocialLoginResult>::Fail(*err);
        const auto& j = std::get<nlohmann::json>(answer);
        SocialAccessToken token{j.value("accessToken", ""), j.value("userId", ""), {"public_profile"}};
        SocialLoginResult r{"", false, token};
        return Completion<SocialLoginResult>::Ok(r, [state, token] { state->token = token; });
    }, asResult);
}

engine::Task<SocialGraphResult> CloudSocialKit::GraphRequest(const std::string& query) {
    auto asResult = [](const engine::TaskError& e) { return SocialGraphResult{e.message, "", {}}; };
    if (!state_->token || !IsPlainGraphQuery(query)) {
        std::string why = state_->token ? "Unsupported graph request" : "Not logged in to the social network";
        return runner_.Run<SocialGraphResult>("social.graph", [why] {
            return Completion<SocialGraphResult>::Fail({1, why});
        }, asResult);
    }
    std::string token = state_->token->tokenString;
    // A provider's picture was made into the account's photo by the service
    // at its first sign-in; the service's own session reads it.
    if (!state_->provider.empty()) {
        return runner_.Run<SocialGraphResult>("social.graph", [this]() {
            auto res = client_.AuthedCall({"GET", "/v1/social/account/picture", "", ""});
            if (res.status != 200) {
                auto answer = ServiceClient::Parse(res);
                auto* err = std::get_if<engine::TaskError>(&answer);
                return Completion<SocialGraphResult>::Fail(err ? *err : engine::TaskError{1, "Unexpected answer"});
            }
            SocialGraphResult r{"", res.contentType, std::vector<uint8_t>(res.body.begin(), res.body.end())};
            return Completion<SocialGraphResult>::Ok(std::move(r));
        }, asResult);
    }
    return runner_.Run<SocialGraphResult>("social.graph", [this, token, target = "/v1/social/" + query]() {
        auto res = client_.Call({"GET", target, token, ""});
        if (res.status != 200) {
            auto answer = ServiceClient::Parse(res);
            auto* err = std::get_if<engine::TaskError>(&answer);
            return Completion<SocialGraphResult>::Fail(err ? *err : engine::TaskError{1, "Unexpected answer"});
        }
        SocialGraphResult r{"", res.contentType, std::vector<uint8_t>(res.body.begin(), res.body.end())};
        return Completion<SocialGraphResult>::Ok(std::move(r));
    }, asResult);
}

}  // namespace services
