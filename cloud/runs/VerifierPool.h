#pragma once
// The service's verifier workers: each a thread that leases a proof from the
// store, hands it to its own `pillfall-verify --serve` process and stores the
// verdict. The process runs under a CPU-time limit per proof and a memory
// limit (setrlimit, set by the verifier on itself). Only what the replay
// says, or the proof's own run past a limit, decides a proof: a verifier
// that cannot start, is killed from outside or hangs leaves the proof
// queued, and its worker backs off until the verifier answers its version
// handshake again.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cloud/CloudOptions.h"
#include "cloud/runs/RunService.h"

namespace cloud {

// What /v1/ready says while every verifier worker of the instance is failing.
inline constexpr const char* kNoVerifierRuns = "No verifier runs: proofs wait in the queue";

class VerifierPool {
public:
    VerifierPool(RunService& runs, const VerifierOptions& options);
    ~VerifierPool();  // stops the workers and their processes

    void Wake();

    // Tests: called with each lease and the process that will verify it.
    void OnLeased(std::function<void(const LeasedProof&, pid_t)> f) { onLeased_ = std::move(f); }
    int64_t decided() const { return decided_; }

    // Whether a verifier can run here now: false while every worker's last
    // try to run one failed (a pool of no workers verifies nothing and is never short of one).
    bool CanVerify() const { return options_.workers == 0 || failing_ < options_.workers; }

    // pillfall-verify next to the running program, when it is there.
    static std::filesystem::path DefaultProgram();
    // Runs `program --version` and reads its answer ("pillfall-verify rules
    // version N"): N, or nullopt with `error` saying why it does not run.
    static std::optional<int> Handshake(const std::filesystem::path& program, std::string& error,
                                        int64_t timeoutMs = 10'000);

private:
    struct Process;
    // How one lease ended: decided here (or by the worker that took it over), or given back.
    enum class Outcome { Decided, Lost, Fault };
    void Work(int index);
    Outcome Verify(Process& proc, const LeasedProof& p, const std::string& worker, std::string& fault);
    // Waits `ms` of real time, or less when the pool stops.
    void Pause(int64_t ms);

    RunService& runs_;
    VerifierOptions options_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t wakes_ = 0;
    std::function<void(const LeasedProof&, pid_t)> onLeased_;
    std::atomic<int64_t> decided_{0};
    std::atomic<int> failing_{0};  // workers whose verifier does not run
};

}  // namespace cloud
