#include "platform/services/client/CloudSocialKit.h"

namespace services {
namespace {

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

CloudSocialKit::CloudSocialKit(ServiceClient& client, RequestRunner& runner, std::string account, std::string displayName)
    : client_(client),
      runner_(runner),
      account_(std::move(account)),
      displayName_(std::move(displayName)),
      state_(std::make_shared<State>()) {}

engine::Task<engine::Unit> CloudSocialKit::Init() {
    auto state = state_;
    return runner_.Run<engine::Unit>("social.init", [state]() {
        return Completion<engine::Unit>::Ok({}, [state] { state->initialized = true; });
    });
}

engine::Task<SocialLoginResult> CloudSocialKit::LogInWithReadPermissions(std::vector<std::string> permissions) {
    auto asResult = [](const engine::TaskError& e) { return SocialLoginResult{e.message, false, std::nullopt}; };
    if (!state_->initialized) return runner_.Run<SocialLoginResult>("social.login", [] {
        return Completion<SocialLoginResult>::Fail({1, "The social kit is not initialised"});
    }, asResult);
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
