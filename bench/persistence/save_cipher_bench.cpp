// One save's cipher work, ours against the same work through libmcrypt and
// OpenSSL: encrypt a score, encrypt the SaveGame text that carries it, then
// decrypt both. Four key derivations of 1000 iterations each, on both sides,
// as the format requires.
//
// Prints the ratio ours / reference of the median times and exits 1 when ours
// is slower (ratio above 1.0).
#include <benchmark/benchmark.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ReferenceSaveCipher.h"
#include "Scripts/persistence/SaveGame.h"
#include "Scripts/persistence/SaveTextCipher.h"
#include "Scripts/persistence/SavedScore.h"

namespace {

constexpr const char* kPassword = "MintHarbor";

std::string SaveJsonWith(const std::string& score) { return SaveGame{score, 12, 2, 1}.ToJson(); }

void OursSaveCipherWork(benchmark::State& state) {
    for (auto _ : state) {
        const std::string score = SavedScore::Encrypt(123456, kPassword).value();
        const std::string save = SaveTextCipher::Encrypt(SaveJsonWith(score), kPassword).value();
        const std::string json = SaveTextCipher::Decrypt(save, kPassword).value();
        const int32_t back = SavedScore::Decrypt(SaveGame::FromJson(json).value().Score, kPassword).value();
        benchmark::DoNotOptimize(back);
    }
}

reference::Bytes Fresh32() {
    reference::Bytes b(32);
    RAND_bytes(b.data(), 32);
    return b;
}

void ReferenceSaveCipherWork(benchmark::State& state) {
    for (auto _ : state) {
        const std::string score = reference::Encrypt("123456", kPassword, Fresh32(), Fresh32());
        const std::string save = reference::Encrypt(SaveJsonWith(score), kPassword, Fresh32(), Fresh32());
        const std::string json = *reference::Decrypt(save, kPassword);
        const std::string digits = *reference::Decrypt(SaveGame::FromJson(json).value().Score, kPassword);
        benchmark::DoNotOptimize(digits);
    }
}

// Keeps every repetition's time per benchmark so main can take medians.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        std::vector<double>& t = times_[name];
        if (t.empty()) return 0;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

BENCHMARK(OursSaveCipherWork)->Unit(benchmark::kMicrosecond)->Repetitions(15);
BENCHMARK(ReferenceSaveCipherWork)->Unit(benchmark::kMicrosecond)->Repetitions(15);

int main(int argc, char** argv) {
    // Interleave the repetitions of both sides, so a burst of load on the
    // machine lands on both rather than on one.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args;
    args.reserve(static_cast<size_t>(argc) + 2);
    args.push_back(argv[0]);
    args.push_back(interleave.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    int count = argc + 1;
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.Median("OursSaveCipherWork");
    const double theirs = reporter.Median("ReferenceSaveCipherWork");
    if (ours <= 0 || theirs <= 0) return 0;  // filtered out by --benchmark_filter
    const double ratio = ours / theirs;
    std::printf("save cipher work: ours %.1f us, libmcrypt+OpenSSL %.1f us, ratio %.3f (must be <= 1.0)\n", ours,
                theirs, ratio);
    return ratio <= 1.0 ? 0 : 1;
}
