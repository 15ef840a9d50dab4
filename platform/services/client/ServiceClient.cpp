/*
 * Sends requests to the service through one transport and keeps the session with its short-lived
 * ID token. An authenticated call takes the cached token, or trades the refresh token for a new
 * one, then sends the request and judges the answer with Parse. One mutex guards the session, the
 * ID token and its expiry. It is released before network calls and file writes, so another thread
 * may replace or end the session in between.
 */
#include "platform/services/client/ServiceClient.h"

#include "platform/services/AuthError.h"
#include "wire/AccountFields.h"
#include "wire/ErrorAnswer.h"

namespace services {
namespace {

namespace field = wire::account;

// A token with a minute or less left counts as expired, so that it does not run out on the way:
// one that lives 3600 seconds is replaced from second 3540 on.
constexpr auto kRefreshMargin = std::chrono::seconds(60);
const char* const kNetworkText = "A network error (such as timeout, interrupted connection or unreachable host) has occurred.";

// Wraps a local refusal as an HTTP-style answer, so callers handle it on the same path as one from
// the service.
WireResponse Synthetic(int status, int code, const std::string& message) {
    return {status, wire::error_answer::Body(code, message).dump(), "application/json", ""};
}

}  // namespace

ServiceClient::ServiceClient(std::unique_ptr<Transport> transport, FaultInjector& faults, SessionFile file)
    : transport_(std::move(transport)), faults_(faults), file_(std::move(file)) {}

WireResponse ServiceClient::Call(const WireRequest& req) {
    if (faults_.Offline()) return {0, "", "", "offline"};
    return transport_->Send(req);
}

Answer ServiceClient::Parse(const WireResponse& res) {
    // Has to come before the status and JSON checks: an unreached service leaves an empty body,
    // which would otherwise be reported as not JSON.
    if (res.status == 0) return engine::TaskError{auth_error::kFailure, std::string(kNetworkText) + " [" + res.networkError + "]"};
    // Parsed without exceptions: bad text gives a discarded value, which is_object() below
    // rejects. An HTML page with status 502 so ends as code 1 with the status in its text.
    auto j = nlohmann::json::parse(res.body, nullptr, false);
    if (res.status >= 400) {
        namespace ea = wire::error_answer;
        if (j.is_object() && j.contains(ea::kError) && j[ea::kError].is_object()) {
            const auto& e = j[ea::kError];
            int code = e.contains(ea::kCode) && e[ea::kCode].is_number_integer() ? e[ea::kCode].get<int>() : 1;
            std::string msg =
                e.contains(ea::kMessage) && e[ea::kMessage].is_string() ? e[ea::kMessage].get<std::string>() : "";
            return engine::TaskError{code, msg};
        }
        return engine::TaskError{1, "The service answered HTTP " + std::to_string(res.status)};
    }
    if (j.is_discarded()) return engine::TaskError{1, "The service gave an answer that is not JSON"};
    return j;
}

std::optional<SavedSession> ServiceClient::LoadSaved() {
    auto saved = file_.Load();
    std::lock_guard lock(mutex_);
    session_ = saved;
    // The file holds no ID token, so the next authenticated call has to refresh first.
    idToken_.clear();
    return saved;
}

void ServiceClient::StartSession(const AuthUser& user, const nlohmann::json& answer) {
    SavedSession s{user, answer.value(field::kRefreshToken, "")};
    // The lifetime comes as decimal text. A missing field is taken as an hour; text that is no
    // number gives 0, so the token counts as expired at once.
    long seconds = std::strtol(answer.value(field::kExpiresIn, "3600").c_str(), nullptr, 10);
    {
        std::lock_guard lock(mutex_);
        session_ = s;
        idToken_ = answer.value(field::kIdToken, "");
        idExpires_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    }
    file_.Save(s);
}

void ServiceClient::UpdateSavedUser(const AuthUser& user) {
    std::optional<SavedSession> s;
    {
        std::lock_guard lock(mutex_);
        // An update may arrive after a sign-out or a change of account; the id check keeps it out
        // of another user's session.
        if (!session_ || session_->user.userId != user.userId) return;
        session_->user = user;
        s = session_;
    }
    file_.Save(*s);
}

std::optional<ServiceClient::EndedSession> ServiceClient::EndSession() {
    std::optional<EndedSession> ended;
    {
        std::lock_guard lock(mutex_);
        // The tokens are copied out before they are cleared below. With no session the result
        // stays empty, yet the file is removed all the same.
        if (session_) ended = EndedSession{session_->refreshToken, idToken_};
        session_.reset();
        idToken_.clear();
    }
    file_.Remove();
    return ended;
}

// An empty result means success; a value is the failure to hand on. Call it without holding
// mutex_, which it locks itself and which is not recursive.
std::optional<WireResponse> ServiceClient::RefreshOrFailure() {
    std::string refresh;
    {
        std::lock_guard lock(mutex_);
        if (!session_) return Synthetic(401, auth_error::kNoSignedInUser, "No user is signed in.");
        refresh = session_->refreshToken;
    }
    auto res = Call({"POST", "/v1/token", "", nlohmann::json{{field::kRefreshToken, refresh}}.dump()});
    auto answer = Parse(res);
    if (std::holds_alternative<engine::TaskError>(answer)) {
        // These two are taken as a refusal of the refresh token and end the session. After a
        // network failure or a 500 the session stays, so a later call can try again.
        if (res.status == 401 || res.status == 400) {
            EndSession();
            if (onRevoked_) onRevoked_();
        }
        return res;
    }
    const auto& j = std::get<nlohmann::json>(answer);
    long seconds = std::strtol(j.value(field::kExpiresIn, "3600").c_str(), nullptr, 10);
    std::lock_guard lock(mutex_);
    // The session may have ended or changed during the network call. Comparing refresh tokens
    // keeps an answer for the old session from giving its ID token to the new one.
    if (!session_ || session_->refreshToken != refresh) return Synthetic(401, auth_error::kNoSignedInUser, "No user is signed in.");
    idToken_ = j.value(field::kIdToken, "");
    idExpires_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    return std::nullopt;
}

std::optional<std::string> ServiceClient::IdToken(WireResponse& failure) {
    {
        std::lock_guard lock(mutex_);
        if (!idToken_.empty() && std::chrono::steady_clock::now() + kRefreshMargin < idExpires_) return idToken_;
    }
    if (auto refused = RefreshOrFailure()) {
        failure = *refused;
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    return idToken_;
}

WireResponse ServiceClient::AuthedCall(WireRequest req) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string token;
        {
            std::lock_guard lock(mutex_);
            if (!idToken_.empty() && std::chrono::steady_clock::now() + kRefreshMargin < idExpires_) token = idToken_;
        }
        if (token.empty()) {
            if (auto failure = RefreshOrFailure()) return *failure;
            std::lock_guard lock(mutex_);
            token = idToken_;
        }
        req.bearer = token;
        auto res = Call(req);
        auto answer = Parse(res);
        auto* err = std::get_if<engine::TaskError>(&answer);
        bool stale = res.status == 401 && err &&
                     (err->code == auth_error::kUserTokenExpired || err->code == auth_error::kInvalidUserToken);
        // Only an expired or invalid token earns a second try; a 401 with another code goes
        // straight back to the caller.
        if (!stale || attempt == 1) return res;
        std::lock_guard lock(mutex_);
        // Another thread may have refreshed meanwhile, so only the token that was refused is
        // dropped.
        if (idToken_ == token) idToken_.clear();
    }
    return Synthetic(401, auth_error::kInvalidUserToken, "The session is no longer valid.");
}

}  // namespace services
