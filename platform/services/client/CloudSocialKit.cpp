#include "platform/services/client/CloudSocialKit.h"

#include "platform/services/client/LoopbackRedirect.h"
#include "platform/services/client/OidcCredential.h"
#include "platform/services/client/PageRedirect.h"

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

// What a sign-in sent to the provider, for checking what comes back.
struct Outgoing {
    std::string provider, state, verifier, nonce, redirect;
    nlohmann::json ToJson() const {
        return {{"provider", provider}, {"state", state}, {"verifier", verifier}, {"nonce", nonce}, {"redirect", redirect}};
    }
    static std::optional<Outgoing> FromJson(const std::string& text) {
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object()) return std::nullopt;
        Outgoing o{j.value("provider", ""), j.value("state", ""), j.value("verifier", ""), j.value("nonce", ""),
                   j.value("redirect", "")};
        if (o.provider.empty() || o.state.empty() || o.verifier.empty()) return std::nullopt;
        return o;
    }
};

std::optional<Outgoing> NewOutgoing(const std::string& provider, const std::string& redirect) {
    Outgoing o{provider, RandomUrlText(), RandomUrlText(), RandomUrlText(), redirect};
    if (o.state.empty() || o.verifier.empty() || o.nonce.empty()) return std::nullopt;
    return o;
}

std::string AuthorizationUrl(const ProviderEntry& p, const Outgoing& o) {
    const std::string& auth = p.authorizationEndpoint;
    return auth + (auth.find('?') == std::string::npos ? "?" : "&") + "response_type=code&client_id=" +
           QueryEscape(p.clientId) + "&redirect_uri=" + QueryEscape(o.redirect) + "&scope=" + QueryEscape(p.scope) +
           "&state=" + o.state + "&nonce=" + o.nonce + "&code_challenge=" + PkceS256(o.verifier) +
           "&code_challenge_method=S256";
}

// The provider's answer, checked against what went out: the token to sign in
// with, or the one message for the player.
std::variant<SocialAccessToken, std::string> CheckReturn(std::map<std::string, std::string> q, const Outgoing& o) {
    if (q["state"] != o.state) return std::string("The sign-in's answer does not belong to this sign-in.");
    if (q.count("error")) {
        if (q["error"] == "access_denied") return std::string("The sign-in was refused at the provider.");
        return "The provider ended the sign-in (" + PlainCode(q["error"]) + ").";
    }
    if (q["code"].empty()) return std::string("The provider sent no sign-in code.");
    return SocialAccessToken{OidcCredential{o.provider, q["code"], o.verifier, o.redirect, o.nonce}.ToTokenText(), "",
                             {"public_profile"}};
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
    // The page is back from the provider: what it brings is checked against
    // what it took away, and is the login's result once the kit is up.
    if (PageRedirectAvailable()) {
        const std::string pending = TakePendingSignIn();
        const std::string query = TakePageQuery();
        if (auto out = Outgoing::FromJson(pending)) {
            auto checked = CheckReturn(ParseQuery(query), *out);
            if (auto* why = std::get_if<std::string>(&checked)) {
                state->returned = SocialLoginResult{*why, false, std::nullopt};
            } else {
                state->token = std::get<SocialAccessToken>(checked);
                state->provider = out->provider;
                state->returned = SocialLoginResult{"", false, state->token};
            }
        }
    }
    return runner_.Run<engine::Unit>("social.init", [this, state]() {
        bool demo = true;
        auto offered = OfferedProviders(client_, &demo);
        const ProviderEntry* chosen = Pick(offered, wantedProvider_);
        std::string name = chosen ? chosen->name : "";
        std::vector<std::string> names;
        for (const auto& p : offered) names.push_back(p.name);
        return Completion<engine::Unit>::Ok({}, [state, name, demo, names] {
            state->offered = names;
            if (!name.empty() || !state->token) state->provider = name;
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
    if (PageRedirectAvailable()) return PageLogIn(strict, wanted);
    return runner_.Run<SocialLoginResult>("social.login", [this, state, cancel, wanted, strict, timeoutMs]() {
        using Fail = Completion<SocialLoginResult>;
        // Asked again: the address may have changed, or the provider gone down since.
        auto offered = OfferedProviders(client_);
        const ProviderEntry* p = Pick(offered, wanted);
        if (!p || (strict && p->name != wanted))
            return Fail::Fail({1, "The sign-in provider cannot be reached now. Try again later."});
        LoopbackRedirect back;
        std::string error;
        if (!back.Open(error)) return Fail::Fail({1, error});
        auto out = NewOutgoing(p->name, back.RedirectUri());
        if (!out) return Fail::Fail({1, "No randomness for the sign-in"});
        if (!openUrl_(AuthorizationUrl(*p, *out), error))
            return Fail::Fail({1, error.empty() ? "Could not open the browser for the sign-in." : error});
        auto outcome = back.Wait(*cancel, timeoutMs);
        using Kind = LoopbackRedirect::Outcome::Kind;
        if (outcome.kind == Kind::Cancelled) return Fail::Ok(SocialLoginResult{"", true, std::nullopt});
        if (outcome.kind == Kind::TimedOut) return Fail::Fail({1, "The sign-in took too long. Try again."});
        if (outcome.kind != Kind::Arrived) return Fail::Fail({1, "The sign-in did not come back to the game."});
        auto checked = CheckReturn(std::move(outcome.params), *out);
        if (auto* why = std::get_if<std::string>(&checked)) return Fail::Fail({1, *why});
        SocialAccessToken token = std::get<SocialAccessToken>(checked);
        const std::string name = p->name;
        return Fail::Ok(SocialLoginResult{"", false, token}, [state, token, name] {
            state->token = token;
            state->provider = name;
        });
    }, asResult);
}

// The browser game's way: the page goes to the provider and comes back with
// the code; the task completes only when the page cannot go.
engine::Task<SocialLoginResult> CloudSocialKit::PageLogIn(bool strict, const std::string& wanted) {
    engine::Task<SocialLoginResult> login;
    const std::string page = PageAddress();
    runner_.Run<engine::Unit>("social.login", [this, login, page, strict, wanted]() {
        auto fail = [login](std::string why) {
            return Completion<engine::Unit>::Ok({}, [login, why] { login.SetResult({why, false, std::nullopt}); });
        };
        auto offered = OfferedProviders(client_);
        const ProviderEntry* p = Pick(offered, wanted);
        if (!p || (strict && p->name != wanted)) return fail("The sign-in provider cannot be reached now. Try again later.");
        auto out = NewOutgoing(p->name, page);
        if (!out || page.empty()) return fail("No randomness for the sign-in");
        const std::string url = AuthorizationUrl(*p, *out), pending = out->ToJson().dump();
        return Completion<engine::Unit>::Ok({}, [url, pending] { LeavePageFor(url, pending); });
    });
    return login;
}

void CloudSocialKit::UseProvider(const std::string& name) {
    for (const auto& n : state_->offered)
        if (n == name) state_->provider = name;
}

std::optional<SocialLoginResult> CloudSocialKit::TakeReturnedLogin() {
    auto r = std::move(state_->returned);
    state_->returned.reset();
    return r;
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
