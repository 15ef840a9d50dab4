#include "platform/services/client/LinkedTransports.h"

#include <unistd.h>

#include <exception>

#ifndef __EMSCRIPTEN__
#include "cloud/runs/VerifierPool.h"
#include "platform/services/client/EmbeddedTransport.h"
#endif
#include "platform/services/client/HttpTransport.h"
#include "platform/services/client/OfflineTransport.h"

namespace services {

std::unique_ptr<Transport> MakeHttpTransport(const std::string& baseUrl) {
    return std::make_unique<HttpTransport>(baseUrl);
}

std::unique_ptr<Transport> MakeEmbeddedTransport(const CloudServicesOptions& o, std::string& startupError) {
#ifdef __EMSCRIPTEN__
    // The browser has no service of its own to embed: a page names its server.
    (void)o;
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

}  // namespace services
