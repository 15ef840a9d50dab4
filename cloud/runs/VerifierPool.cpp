#include "cloud/runs/VerifierPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cloud/auth/Secrets.h"

extern char** environ;

namespace cloud {

// One verifier process and the pipes to it.
struct VerifierPool::Process {
    pid_t pid = -1;
    int in = -1, out = -1;  // its standard input (we write), its standard output (we read)
    std::string buffered;

    bool Start(const VerifierOptions& o) {
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) return false;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]), close(toChild[1]);
            return false;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
        const std::string program = o.program.string();
        const std::string cpu = std::to_string(o.cpuSeconds), mem = std::to_string(o.memoryMib);
        std::vector<std::string> args = {program, "--serve", "--no-state", "--cpu-seconds", cpu, "--memory-mib", mem};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(toChild[0]), close(fromChild[1]);
        in = toChild[1], out = fromChild[0];
        if (rc != 0) {
            pid = -1;
            Stop();
            return false;
        }
        return true;
    }

    // Closes the pipes and reaps the process; returns how it ended (waitpid's status).
    int Stop() {
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        in = out = -1;
        buffered.clear();
        int status = 0;
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        return status;
    }

    // Waits for the process to end by itself (it already closed its output).
    int Reap() {
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        in = out = -1;
        buffered.clear();
        return status;
    }

    bool Send(const std::string& proof) {
        const std::string msg = std::to_string(proof.size()) + "\n" + proof;
        size_t sent = 0;
        while (sent < msg.size()) {
            const ssize_t n = ::write(in, msg.data() + sent, msg.size() - sent);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // One line of output, or nullopt when the process closed it, `timeoutMs` passed or the pool stops.
    std::optional<std::string> ReadLine(int64_t timeoutMs, const std::atomic<bool>& stopping) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (auto nl = buffered.find('\n'); nl != std::string::npos) {
                std::string line = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || stopping) return std::nullopt;
            pollfd pfd{out, POLLIN, 0};
            if (poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000))) < 0 && errno != EINTR)
                return std::nullopt;
            if (!(pfd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(out, buf, sizeof buf);
            if (n <= 0) return std::nullopt;
            buffered.append(buf, static_cast<size_t>(n));
        }
    }
};

std::filesystem::path VerifierPool::DefaultProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "pillfall-verify";
    auto dir = self.parent_path();
    for (const auto& candidate : {dir / "pillfall-verify", dir.parent_path() / "pillfall-verify" / "pillfall-verify"})
        if (std::filesystem::exists(candidate, ec)) return candidate;
    return dir / "pillfall-verify";
}

VerifierPool::VerifierPool(RunService& runs, const VerifierOptions& options) : runs_(runs), options_(options) {
    if (options_.program.empty()) options_.program = DefaultProgram();
    // A verifier that dies must not take the server with it on the next write.
    signal(SIGPIPE, SIG_IGN);
    for (int i = 0; i < options_.workers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

VerifierPool::~VerifierPool() {
    stopping_ = true;
    Wake();
    for (auto& t : threads_) t.join();
}

void VerifierPool::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_all();
}

void VerifierPool::Work(int index) {
    // Names the lease in the store: unique across instances and restarts.
    const std::string worker = NewUserId() + ":" + std::to_string(getpid()) + ":" + std::to_string(index);
    Process proc;
    uint64_t seen = 0;
    while (!stopping_) {
        std::optional<LeasedProof> p;
        try {
            p = runs_.Lease(worker);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pillfall-cloud: verifier worker %d: %s\n", index, e.what());
        }
        if (!p) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(options_.pollMs), [&] { return stopping_ || wakes_ != seen; });
            seen = wakes_;
            continue;
        }
        try {
            if (Verify(proc, *p, worker)) ++decided_;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pillfall-cloud: verifier worker %d: %s\n", index, e.what());
        }
    }
    proc.Stop();
}

bool VerifierPool::Verify(Process& proc, const LeasedProof& p, const std::string& worker) {
    if (auto refused = RunService::RefuseUnreplayed(p, options_.maxAttempts)) return runs_.Decide(p, worker, *refused);
    if (proc.pid < 0 && !proc.Start(options_)) {
        std::fprintf(stderr, "pillfall-cloud: cannot start the verifier %s\n", options_.program.c_str());
        runs_.Release(p, worker);
        return false;
    }
    if (onLeased_) onLeased_(p, proc.pid);
    // A proof stops at its CPU limit; the wall-clock wait allows for a busy machine.
    const int64_t waitMs = std::max<int64_t>(options_.leaseMs - 1000, int64_t{options_.cpuSeconds} * 3000);
    std::optional<std::string> line;
    if (proc.Send(p.proof)) line = proc.ReadLine(waitMs, stopping_);
    if (!line) {
        const int status = proc.pid > 0 ? proc.Stop() : 0;
        if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU)) {
            ProofVerdict v;
            v.reason = "the replay ran past the verifier's time limit of " + std::to_string(options_.cpuSeconds) + " s";
            return runs_.Decide(p, worker, v);
        }
        // Not the proof's fault as far as anyone knows: back to the queue, for
        // this worker's new process or another's.
        runs_.Release(p, worker);
        return false;
    }
    const nlohmann::json j = nlohmann::json::parse(*line, nullptr, false);
    if (!j.is_object()) {
        proc.Stop();
        runs_.Release(p, worker);
        return false;
    }
    ProofVerdict v;
    v.accepted = j.value("accepted", false);
    v.reason = j.value("reason", std::string());
    if (j.contains("replayed")) v.score = j["replayed"].value("score", int64_t{0});
    if (j.contains("next")) {
        v.nextVirusLevel = j["next"].value("virusLevel", 0);
        v.nextSpeed = j["next"].value("speed", 1);
    }
    if (v.accepted && v.score != p.claimedScore) {
        v.accepted = false;
        v.reason = "the replay scores " + std::to_string(v.score) + ", the proof claims " + std::to_string(p.claimedScore);
    }
    return runs_.Decide(p, worker, v);
}

}  // namespace cloud
