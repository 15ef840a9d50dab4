// bench_verify [--proofs N] [--clients N] [--rounds N] [--verifiers N] [--store SPEC]
//
// (a) Autoplayed level-20 levels at speed 3, each made into a proof, then fed
//     through one `pillfall-verify --serve` process: proofs per second of the
//     verifier's own CPU time (per core; target at least 100).
// (b) N clients each play a level, submit its proof and poll the scoreboard
//     until the verified score shows: the delay from the submission's answer
//     to the board, against a service with --verifiers workers.
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>

#include "BenchServer.h"
#include "Scripts/persistence/Base64.h"
#include "Scripts/proof/LevelProof.h"
#include "runner/ProofReplay.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Base64(const std::string& bytes) {
    return ::Base64::Encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

double CpuSeconds(const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void VerifierThroughput(int count) {
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    std::string input;
    uint64_t frames = 0;
    int complete = 0, unended = 0;
    for (uint64_t seed = 1000; seed < 1000u + static_cast<uint64_t>(count) + static_cast<uint64_t>(unended); ++seed) {
        const proof::LevelProof p = runner::PlayAutoplayProof({20, 3, false, seed, 0}, resources);
        // A level the bot neither clears nor loses within the hour has no end to claim: the game sends no proof.
        if (p.end == proof::End::None) {
            ++unended;
            continue;
        }
        frames += p.frames;
        complete += p.end == proof::End::Complete;
        const std::string bytes = proof::Encode(p);
        input += std::to_string(bytes.size()) + "\n" + bytes;
    }
    // PF_BENCH_KEEP_PROOFS=FILE keeps the input, for profiling the verifier on it.
    const char* keep = std::getenv("PF_BENCH_KEEP_PROOFS");
    const auto file = keep ? std::filesystem::path(keep)
                           : std::filesystem::temp_directory_path() / ("pf-bench-proofs-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << input;
    const std::string cmd = std::string("'") + PILLFALL_VERIFY_BINARY + "' --serve --no-state < '" + file.string() + "'";
    const auto t0 = Clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    char line[4096];
    int accepted = 0, verdicts = 0;
    while (fgets(line, sizeof line, p)) {
        ++verdicts;
        accepted += std::strstr(line, "\"accepted\":true") != nullptr;
    }
    pclose(p);
    const double wall = bench::MsSince(t0) / 1000;
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    if (!keep) std::filesystem::remove(file);
    const double cpu = CpuSeconds(children);
    std::printf("(a) %d level-20 proofs (%d cleared, %.0f frames each on average, %zu bytes in all; %d levels left "
                "out that ran an hour without an end): %d accepted\n",
                count, complete, static_cast<double>(frames) / count, input.size(), unended, accepted);
    std::printf("    one verifier process: %.2f s wall, %.2f s CPU (start-up included): %.0f proofs/s per core, "
                "%.0f frames/s (target >= 100 proofs/s)\n",
                wall, cpu, verdicts / cpu, static_cast<double>(frames) / cpu);
}

void SubmissionDelay(const std::string& store, int clients, int rounds, int verifiers) {
    cloud::CloudOptions o;
    o.argon2OpsLimit = 1;
    o.argon2MemLimitBytes = 8 * 1024;
    o.scores = cloud::ScoreMode::Verified;
    o.verifier.program = PILLFALL_VERIFY_BINARY;
    o.verifier.workers = verifiers;
    bench::BenchServer server(store, o);
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    std::mutex mutex, playing;
    std::vector<double> delays;
    std::atomic<int> failures{0}, ready{0};
    std::atomic<uint32_t> longest{0};  // frames of the longest level played
    std::atomic<bool> advanced{false};
    std::vector<std::thread> threads;
    auto t0 = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            auto http = bench::Connect(server.port());
            const bench::Account a = bench::SignUp(*http, "verify" + std::to_string(c) + "@bench.invalid");
            const httplib::Headers auth = {{"Authorization", "Bearer " + a.idToken}};
            // First every client's runs and their levels, played one at a time (the engine is one per process);
            // then all clients submit together.
            std::vector<std::pair<std::string, proof::LevelProof>> levels;
            for (int r = 0; r < rounds; ++r) {
                auto run = http->Post("/v1/runs", auth, "{}", "application/json");
                if (!run || run->status != 200) {
                    std::fprintf(stderr, "run start failed: %s\n", run ? run->body.c_str() : "no answer");
                    ++failures;
                    continue;
                }
                const auto j = nlohmann::json::parse(run->body);
                std::lock_guard lock(playing);
                // Level 5 at speed 3: cleared by the bot, a few thousand frames.
                levels.emplace_back(j["runId"].get<std::string>(),
                                    runner::PlayAutoplayProof({5, 3, false, j["seed"].get<uint64_t>(), 0}, resources));
            }
            for (const auto& l : levels) {
                uint32_t seen = longest;
                while (l.second.frames > seen && !longest.compare_exchange_weak(seen, l.second.frames)) {
                }
            }
            ++ready;
            while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (c == 0) {
                // The bot plays far faster than a player: the service's clock moves on by the longest
                // level's time at 60 frames a second, so every proof arrives as a real game's would.
                server.AdvanceClock(int64_t{longest.load()} * 1000 / 60 + 1000);
                t0 = Clock::now();
                advanced = true;
            }
            while (!advanced) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const auto& [runId, p] : levels) {
                const std::string body = nlohmann::json{{"proof", Base64(proof::Encode(p))}}.dump();
                auto sent = http->Post("/v1/runs/" + runId + "/levels/1/proof", auth, body, "application/json");
                if (!sent || sent->status != 202) {
                    std::fprintf(stderr, "submission failed: %s\n", sent ? sent->body.c_str() : "no answer");
                    ++failures;
                    continue;
                }
                const auto submitted = Clock::now();
                const auto until = submitted + std::chrono::seconds(60);
                bool seen = false;
                while (!seen && Clock::now() < until) {
                    // The verdict, then the board as the game asks for it: the player's own row and score.
                    auto got = http->Get("/v1/runs/" + runId, auth);
                    const auto state = got && got->status == 200 ? nlohmann::json::parse(got->body, nullptr, false)
                                                                 : nlohmann::json();
                    const std::string verdict = state.is_object() ? state["levels"][0].value("state", "") : "";
                    if (verdict == "refused") {
                        std::fprintf(stderr, "refused: %s\n", got->body.c_str());
                        break;
                    }
                    if (verdict == "accepted") {
                        auto board = http->Get("/v1/scoreboard?orderBy=%22HighScore%22&top=1&uid=" + a.uid, auth);
                        const auto j = board && board->status == 200 ? nlohmann::json::parse(board->body, nullptr, false)
                                                                     : nlohmann::json();
                        seen = j.is_object() && j["user"].is_object() &&
                               j["user"]["value"].value("HighScore", int64_t{-1}) >= int64_t{p.endScore};
                    }
                    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                if (!seen) {
                    std::fprintf(stderr, "no verdict on the board for run %s\n", runId.c_str());
                    ++failures;
                    continue;
                }
                std::lock_guard lock(mutex);
                delays.push_back(bench::MsSince(submitted));
            }
        });
    }
    for (auto& t : threads) t.join();
    std::printf("(b) %d clients x %d submissions, %d verifier processes, %s: submission to board p50 %.1f ms, "
                "p99 %.1f ms, max %.1f ms; %d failures; %.1f s in all\n",
                clients, rounds, verifiers, store.substr(0, store.find(':')).c_str(), bench::Percentile(delays, 0.5),
                bench::Percentile(delays, 0.99), bench::Percentile(delays, 1.0), failures.load(),
                bench::MsSince(t0) / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    int proofs = 200, clients = 32, rounds = 5, verifiers = 4;
    std::string store;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--proofs") proofs = std::atoi(argv[i + 1]);
        else if (flag == "--clients") clients = std::atoi(argv[i + 1]);
        else if (flag == "--rounds") rounds = std::atoi(argv[i + 1]);
        else if (flag == "--verifiers") verifiers = std::atoi(argv[i + 1]);
        else if (flag == "--store") store = argv[i + 1];
    }
    if (store.empty()) {
        const auto path = std::filesystem::temp_directory_path() / ("pf-bench-verify-" + std::to_string(getpid()) + ".sqlite");
        store = "sqlite:" + path.string();
    }
    if (proofs > 0) VerifierThroughput(proofs);
    if (clients > 0) SubmissionDelay(store, clients, rounds, verifiers);
    return 0;
}
