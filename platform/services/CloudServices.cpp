#include "platform/services/CloudServices.h"

#include <unistd.h>

#include <exception>

#include "platform/services/client/CloudAuthService.h"
#include "platform/services/client/CloudDatabase.h"
#include "platform/services/client/CloudSocialKit.h"
#ifndef __EMSCRIPTEN__
#include "cloud/runs/VerifierPool.h"
#include "platform/services/client/EmbeddedTransport.h"
#endif
#include "platform/services/client/HttpTransport.h"
#include "platform/services/client/OfflineTransport.h"
#include "platform/services/client/RequestRunner.h"
#include "platform/services/client/ServiceClient.h"

namespace services {
namespace {

std::unique_ptr<Transport> MakeTransport(const CloudServicesOptions& o, std::string& startupError) {
    if (o.endpoint == "off") return std::make_unique<OfflineTransport>("the cloud is switched off");
    if (o.endpoint.rfind("http://", 0) == 0 || o.endpoint.rfind("https://", 0) == 0)
        return std::make_unique<HttpTransport>(o.endpoint);
    if (o.endpoint != "embedded") {
        startupError = "unknown cloud endpoint (use embedded, off or an http(s) URL)";
        return std::make_unique<OfflineTransport>(startupError);
    }
#ifdef __EMSCRIPTEN__
    // The browser has no service of its own to embed: a page names its server.
    startupError = "no embedded cloud in the browser (use off or an http(s) URL)";
    return std::make_unique<OfflineTransport>(startupError);
#else
    cloud::CloudOptions cloudOptions;
    if (o.embeddedArgon2Ops) cloudOptions.argon2OpsLimit = o.embeddedArgon2Ops;
    if (o.embeddedArgon2MemBytes) cloudOptions.argon2MemLimitBytes = o.embeddedArgon2MemBytes;
    if (!o.embeddedVerifier.empty()) {
        // A board that claims to be verified but cannot verify would take no score at all.
        std::string problem;
        const std::filesystem::path program = FindVerifier(o.embeddedVerifier, problem);
        if (program.empty()) {
            startupError = "the embedded cloud's verified board cannot start: " + problem;
            return std::make_unique<OfflineTransport>(startupError);
        }
        cloudOptions.scores = cloud::ScoreMode::Verified;
        cloudOptions.verifier.program = program;
        // One player's proofs, one at a time; nothing else shares this store,
        // so new proofs wake the worker and it need not look often.
        cloudOptions.verifier.workers = 1;
        cloudOptions.verifier.pollMs = 5000;
    }
    try {
        return std::make_unique<EmbeddedTransport>(o.dataFolder / "cloud", cloudOptions, o.embeddedClockSeconds);
    } catch (const std::exception& e) {
        startupError = std::string("the embedded cloud could not start: ") + e.what();
        return std::make_unique<OfflineTransport>(startupError);
    }
#endif
}

}  // namespace

std::filesystem::path FindVerifier(const std::filesystem::path& named, std::string& error) {
#ifdef __EMSCRIPTEN__
    (void)named;
    error = "no verifier in the browser";
    return {};
#else
    const std::filesystem::path program = named.empty() ? cloud::VerifierPool::DefaultProgram() : named;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0) {
        error = "no verifier program at " + program.string() + (named.empty() ? " (name one with --verifier)" : "");
        return {};
    }
    // The service starts it later, from wherever the game then stands.
    return std::filesystem::absolute(program, ec);
#endif
}

// Declaration order is destruction order in reverse: the runner goes first, so
// no worker is still inside a client when the clients go.
struct CloudServices::Parts {
    std::string startupError;
    FaultInjector faults;
    std::unique_ptr<ServiceClient> client;
    std::unique_ptr<CloudAuthService> auth;
    std::unique_ptr<CloudDatabase> db;
    std::unique_ptr<CloudSocialKit> social;
    std::unique_ptr<RequestRunner> runner;
};

CloudServices::CloudServices(const CloudServicesOptions& o, engine::MainThreadQueue& queue)
    : parts_(std::make_unique<Parts>()) {
    auto& p = *parts_;
    auto transport = MakeTransport(o, p.startupError);
    std::string endpoint = transport->Endpoint();
    p.client = std::make_unique<ServiceClient>(std::move(transport), p.faults,
                                               SessionFile(o.dataFolder / "cloud-session.json", endpoint));
    p.runner = std::make_unique<RequestRunner>(queue, p.faults, o.workerThreads);
    p.auth = std::make_unique<CloudAuthService>(*p.client, *p.runner);
    p.db = std::make_unique<CloudDatabase>(*p.client, *p.runner);
    p.social = std::make_unique<CloudSocialKit>(*p.client, *p.runner, o.socialAccount, o.socialDisplayName);
}

CloudServices::~CloudServices() {
    // Stop the workers before the clients they call into.
    parts_->runner.reset();
}

AuthService& CloudServices::Auth() { return *parts_->auth; }
Database& CloudServices::Db() { return *parts_->db; }
SocialKit& CloudServices::Social() { return *parts_->social; }
FaultInjector& CloudServices::Faults() { return parts_->faults; }
const std::string& CloudServices::StartupError() const { return parts_->startupError; }

}  // namespace services
