#pragma once
// The one connection to the service that the auth, database and social
// clients share, with the session's tokens. Called from worker threads; the
// token state is guarded here. ID tokens are refreshed on demand: before a
// request when the known one is about to expire, and once more when the
// service calls it expired.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "platform/engine/Task.h"
#include "platform/services/FaultInjector.h"
#include "platform/services/client/SessionFile.h"
#include "platform/services/client/Transport.h"

namespace services {

using Answer = std::variant<nlohmann::json, engine::TaskError>;

class ServiceClient {
public:
    ServiceClient(std::unique_ptr<Transport> transport, FaultInjector& faults, SessionFile file);

    WireResponse Call(const WireRequest& req);
    // With the session's ID token; refreshes it as needed.
    WireResponse AuthedCall(WireRequest req);

    // The session's ID token, refreshed when it is about to expire; the
    // failure's answer when there is none (no session, or the service refused it).
    std::optional<std::string> IdToken(WireResponse& failure);

    // The JSON answer, or the error it carries (code and full text).
    static Answer Parse(const WireResponse& res);

    std::optional<SavedSession> LoadSaved();
    // A sign-in answer with its tokens: the new session, saved to the file.
    void StartSession(const AuthUser& user, const nlohmann::json& answer);
    void UpdateSavedUser(const AuthUser& user);
    // Forgets the session here; returns its tokens, for telling the service.
    struct EndedSession {
        std::string refreshToken, idToken;
    };
    std::optional<EndedSession> EndSession();

    // Called (on a worker) when the service no longer accepts the session.
    void SetOnRevoked(std::function<void()> fn) { onRevoked_ = std::move(fn); }

private:
    std::optional<WireResponse> RefreshOrFailure();

    std::unique_ptr<Transport> transport_;
    FaultInjector& faults_;
    SessionFile file_;
    std::function<void()> onRevoked_;

    std::mutex mutex_;
    std::optional<SavedSession> session_;
    std::string idToken_;
    std::chrono::steady_clock::time_point idExpires_{};
};

}  // namespace services
