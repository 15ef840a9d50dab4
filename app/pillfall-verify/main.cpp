// pillfall-verify: replays level proofs on the game's headless core and says
// whether each reaches the end it claims.
//
//   pillfall-verify FILE        one proof (- for standard input); the verdict
//                               and the end state as JSON; exit 0 accepted,
//                               1 refused, 2 unreadable or malformed
//   pillfall-verify --serve     proofs on standard input, each "LENGTH\n" and
//                               that many bytes; one verdict line each on
//                               standard output (how the service's workers run)
//   pillfall-verify --referee   the service's online matches, replayed as their
//                               messages come (see RefereeLoop.h)
//   pillfall-verify --version   "pillfall-verify rules version N": the rules it
//                               replays (the service's handshake before it serves)
#include <CLI/CLI.hpp>
#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "Scenes/GameResources.h"
#include "app/pillfall-verify/RefereeLoop.h"
#include "Scripts/proof/LevelProof.h"
#include "runner/ProofReplay.h"
#include "platform/engine/Log.h"
#include "platform/engine/TextFile.h"

namespace {

constexpr int kRefused = 1, kUsageError = 2;

double CpuSecondsUsed() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The kernel stops the process (SIGXCPU, then SIGKILL a second later) once this
// proof has had `seconds` of CPU on top of what the process used before it.
void LimitCpuForNextProof(int seconds) {
    if (seconds <= 0) return;
    rlimit lim{};
    getrlimit(RLIMIT_CPU, &lim);
    const auto soft = static_cast<rlim_t>(CpuSecondsUsed()) + static_cast<rlim_t>(seconds) + 1;
    lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? soft : std::min<rlim_t>(soft, lim.rlim_max);
    if (lim.rlim_max != RLIM_INFINITY && lim.rlim_max < soft) lim.rlim_cur = lim.rlim_max;
    setrlimit(RLIMIT_CPU, &lim);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

bool LimitMemory(int mib) {
    // AddressSanitizer reserves terabytes of address space for its shadow: the
    // sanitizer build runs without the limit (the CPU limit still holds).
    if (mib <= 0 || kAddressSanitizer) return true;
    rlimit lim{static_cast<rlim_t>(mib) * 1024 * 1024, static_cast<rlim_t>(mib) * 1024 * 1024};
    return setrlimit(RLIMIT_AS, &lim) == 0;
}

nlohmann::ordered_json Malformed(const std::string& why) {
    nlohmann::ordered_json out;
    out["accepted"] = false;
    out["reason"] = why;
    out["malformed"] = true;
    return out;
}

int Serve(int cpuSeconds, bool withState) {
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
    std::string header, bytes;
    while (std::getline(std::cin, header)) {
        size_t length = 0;
        try {
            length = std::stoul(header);
        } catch (const std::exception&) {
            std::fprintf(stderr, "pillfall-verify: expected a proof length, not '%s'\n", header.substr(0, 40).c_str());
            return kUsageError;
        }
        // The service never sends more; a longer one is refused unread past the limit.
        if (length > proof::kMaxBytes * 4) {
            std::fprintf(stderr, "pillfall-verify: a proof of %zu bytes is far over the limit\n", length);
            return kUsageError;
        }
        bytes.resize(length);
        if (!std::cin.read(bytes.data(), static_cast<std::streamsize>(length))) return kUsageError;
        LimitCpuForNextProof(cpuSeconds);
        proof::Decoded d = proof::Decode(bytes);
        nlohmann::ordered_json out;
        if (!d.proof) {
            out = Malformed(d.error);
        } else {
            out = runner::VerdictJson(*d.proof, runner::Verify(*d.proof, resources), withState);
        }
        std::cout << out.dump() << '\n' << std::flush;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Replays Pillfall level proofs and prints the end each reaches"};
    std::string file;
    bool serve = false, noState = false, referee = false;
    int cpuSeconds = 10, memoryMib = 0;
    app.add_option("proof", file, "The proof file (- for standard input)");
    app.add_flag("--serve", serve, "Verify proofs from standard input, each LENGTH\\n and its bytes, one verdict a line");
    app.add_option("--cpu-seconds", cpuSeconds, "CPU time one proof may use before the process is stopped (0: no limit)")
        ->check(CLI::Range(0, 3600));
    app.add_option("--memory-mib", memoryMib, "Address-space limit of the process in MiB (0: none)")
        ->check(CLI::Range(0, 1 << 20));
    app.add_flag("--no-state", noState, "Leave the end state out of the verdict");
    app.add_flag("--referee", referee, "Replay the service's online matches: JSON lines in and out (see RefereeLoop.h)");
    app.set_version_flag("--version", "pillfall-verify rules version " + std::to_string(proof::kRulesVersion),
                         "Print the rules version this verifier replays and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pillfall-verify: %s\n", e.what());
        return kUsageError;
    }
    // The level's own notes (clips a headless run does not make) are no part of a verdict.
    engine::Debug::SetSink([](engine::LogLevel, std::string_view) {});
    if (!LimitMemory(memoryMib)) {
        std::fprintf(stderr, "pillfall-verify: cannot set the memory limit\n");
        return kUsageError;
    }
    if (referee) return verify::RefereeLoop();
    if (serve) {
        if (!file.empty()) {
            std::fprintf(stderr, "pillfall-verify: --serve reads its proofs from standard input, not a file\n");
            return kUsageError;
        }
        return Serve(cpuSeconds, !noState);
    }
    if (file.empty()) {
        std::fprintf(stderr, "pillfall-verify: name a proof file, or - for standard input (--help)\n");
        return kUsageError;
    }
    std::string bytes;
    if (file == "-") {
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        engine::TextFileRead read = engine::ReadTextFile(file);
        if (!read.text) {
            std::fprintf(stderr, "pillfall-verify: cannot read '%s': %s\n", file.c_str(), read.reason.c_str());
            return kUsageError;
        }
        bytes = std::move(*read.text);
    }
    proof::Decoded d = proof::Decode(bytes);
    if (!d.proof) {
        std::fprintf(stderr, "pillfall-verify: %s: %s\n", file.c_str(), d.error.c_str());
        return kUsageError;
    }
    LimitCpuForNextProof(cpuSeconds);
    const runner::Verdict v = runner::Verify(*d.proof);
    std::cout << runner::VerdictJson(*d.proof, v, !noState).dump(2) << '\n';
    return v.accepted ? 0 : kRefused;
}
