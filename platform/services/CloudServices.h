#pragma once
// The hosted services the game talks to, built from the settings' cloud
// endpoint: "embedded" (the default: the service core runs inside the game,
// storing under the data folder), "off" (every request fails as offline), or a
// URL of a pillfall-cloud server. All three behave the same to the game.
//
// Completions are posted to `queue`, which must outlive this object; the
// engine drains it every frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Task.h"
#include "platform/services/AuthService.h"
#include "platform/services/Database.h"
#include "platform/services/FaultInjector.h"
#include "platform/services/SocialKit.h"

namespace services {

struct CloudServicesOptions {
    std::filesystem::path dataFolder;
    std::string endpoint = "embedded";
    std::string socialAccount = "player";  // the demo social network's identity (a setting)
    std::string socialDisplayName;         // empty: the account name
    // Which of the service's sign-in providers the social login uses (empty:
    // the first it offers), and how it shows the provider's sign-in (empty:
    // the system browser; tests follow the address themselves).
    std::string socialProvider;
    std::function<bool(const std::string& url, std::string& error)> openUrl;
    size_t workerThreads = 4;  // 0: each request runs inside the call (headless runs)
    // Password-hashing cost of the embedded service; 0 keeps the real default.
    // Tests lower it, nothing else should.
    uint64_t embeddedArgon2Ops = 0;
    size_t embeddedArgon2MemBytes = 0;
    // Empty: the embedded service's board is open (the game writes
    // `HighScore`). Else it is verified: the service replays each level's
    // proof with this program (pillfall-verify) before a score counts.
    std::filesystem::path embeddedVerifier;
    // The embedded service's time in seconds, read on the thread that sends
    // each request: a headless run's own clock (which runs faster than the
    // wall), so that its levels take the time they play; none: the system clock.
    std::function<double()> embeddedClockSeconds;
};

// The verifier a verified embedded board runs: `named` when given, else
// pillfall-verify beside the running program. Empty, with `error` set to one
// line, when it is not a program this user can run.
std::filesystem::path FindVerifier(const std::filesystem::path& named, std::string& error);

// Where a match socket goes and the token it greets with.
struct MatchTicket {
    std::string url;    // the server's address (http:// or https://)
    std::string token;  // the signed-in player's ID token; never logged
};

class CloudServices {
public:
    CloudServices(const CloudServicesOptions& options, engine::MainThreadQueue& queue);
    ~CloudServices();
    CloudServices(const CloudServices&) = delete;
    CloudServices& operator=(const CloudServices&) = delete;

    AuthService& Auth();
    Database& Db();
    SocialKit& Social();
    FaultInjector& Faults();

    // For online versus: the server's address and a fresh ID token of the
    // signed-in player. Fails without a user, and when the services are not a
    // server's (embedded or off: matches need other players).
    engine::Task<MatchTicket> Ticket();

    // Why the services run offline although they were not asked to (the
    // embedded store could not be opened); empty otherwise.
    const std::string& StartupError() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace services
