#pragma once
// The service's verifier workers: each a thread that leases a proof from the
// store, hands it to its own `pillfall-verify --serve` process and stores the
// verdict. The process runs under a CPU-time limit per proof and a memory
// limit (setrlimit, set by the verifier on itself); one that dies is
// restarted, and its proof goes back to the queue, or is refused when the
// CPU limit stopped it.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cloud/CloudOptions.h"
#include "cloud/runs/RunService.h"

namespace cloud {

class VerifierPool {
public:
    VerifierPool(RunService& runs, const VerifierOptions& options);
    ~VerifierPool();  // stops the workers and their processes

    void Wake();

    // Tests: called with each lease and the process that will verify it.
    void OnLeased(std::function<void(const LeasedProof&, pid_t)> f) { onLeased_ = std::move(f); }
    int64_t decided() const { return decided_; }

    // pillfall-verify next to the running program, when it is there.
    static std::filesystem::path DefaultProgram();

private:
    struct Process;
    void Work(int index);
    bool Verify(Process& proc, const LeasedProof& p, const std::string& worker);

    RunService& runs_;
    VerifierOptions options_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    uint64_t wakes_ = 0;
    std::function<void(const LeasedProof&, pid_t)> onLeased_;
    std::atomic<int64_t> decided_{0};
};

}  // namespace cloud
