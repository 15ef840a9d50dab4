/*
 * Drives external verifier processes from a set of threads. Each thread loops in Work: it leases a
 * proof, and Verify sends it to the thread's own child process as a length line plus bytes, reads
 * back one JSON line, and turns that line, or the way the child ended, into a stored verdict or a
 * released lease. A child is started on first need and kept for later proofs until it fails. A
 * Fault puts the thread into a growing wait that only a successful Handshake ends. The threads
 * share the stop flag, the wake count under the mutex, and two atomic counters.
 */
#include "cloud/runs/VerifierPool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "cloud/auth/Secrets.h"

extern char** environ;

namespace cloud {

// One verifier process and the pipes to it.
struct VerifierPool::Process {
    pid_t pid = -1;
    int in = -1, out = -1;  // its standard input (we write), its standard output (we read)
    // Bytes read beyond the last line handed out. They belong to one process, so Stop clears them
    // before another is started.
    std::string buffered;

    bool Start(const VerifierOptions& o) {
        int toChild[2], fromChild[2];
        // Close-on-exec keeps these descriptors out of children that other workers start at the
        // same time; a stray copy of a write end would hide this child's end of file.
        if (pipe2(toChild, O_CLOEXEC) != 0) return false;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]), close(toChild[1]);
            return false;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The copies made on 0 and 1 do not carry the close-on-exec flag, so of the pipes just
        // these two ends stay open in the child.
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
        // While the parent kept the child's write end open, reading `out` could never report end
        // of file after the child died.
        close(toChild[0]), close(fromChild[1]);
        in = toChild[1], out = fromChild[0];
        // posix_spawn returns the error itself, and the content of `pid` is then unspecified; it
        // is reset first so that Stop does not signal an unrelated process.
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
            // A child that has already died stays a zombie until waitpid, so this kill leaves its
            // own end status as it was for Verify to judge.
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

    // A 1200-byte proof goes out as `1200`, a newline and the 1200 bytes. A pipe may take only
    // part of a write, hence the loop. False means the child may hold part of a message, so Verify
    // does not use that process again.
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

    // One line of output, or nullopt when the process closed it, `timeoutMs`
    // passed (`timedOut` set) or the pool stops.
    std::optional<std::string> ReadLine(int64_t timeoutMs, const std::atomic<bool>& stopping, bool& timedOut) {
        timedOut = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (auto nl = buffered.find('\n'); nl != std::string::npos) {
                std::string line = buffered.substr(0, nl);
                buffered.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (stopping) return std::nullopt;
            if (left.count() <= 0) {
                timedOut = true;
                return std::nullopt;
            }
            pollfd pfd{out, POLLIN, 0};
            // Each poll lasts at most a second, so a stop of the pool is noticed within about that
            // time however far off the deadline is: with 4500 ms left it still polls for 1000.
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

namespace {

// Signals a process raises on itself when it fails on what it is doing: an
// abort (what running out of the memory limit ends in), a bad access. Any
// other end (a kill, a stop, an exit) came from outside the proof.
bool CrashedOnItsOwn(int status) {
    if (!WIFSIGNALED(status)) return false;
    switch (WTERMSIG(status)) {
        case SIGABRT: case SIGSEGV: case SIGBUS: case SIGILL: case SIGFPE: return true;
        default: return false;
    }
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status)) {
        const char* name = strsignal(WTERMSIG(status));
        return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + (name ? std::string(" (") + name + ")" : "");
    }
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

}  // namespace

// A server at /opt/app/bin/server looks for /opt/app/bin/pillfall-verify, then
// /opt/app/pillfall-verify/pillfall-verify. When neither exists the first path is returned anyway,
// so that a later error can name it. Without /proc the bare name is used, which posix_spawn takes
// relative to the working directory, not from PATH.
std::filesystem::path VerifierPool::DefaultProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "pillfall-verify";
    auto dir = self.parent_path();
    for (const auto& candidate : {dir / "pillfall-verify", dir.parent_path() / "pillfall-verify" / "pillfall-verify"})
        if (std::filesystem::exists(candidate, ec)) return candidate;
    return dir / "pillfall-verify";
}

std::optional<int> VerifierPool::Handshake(const std::filesystem::path& program, std::string& error, int64_t timeoutMs) {
    int fromChild[2];
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        error = "no pipe to it";
        return std::nullopt;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
    // The program gets an empty standard input instead of the server's.
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::string path = program.string(), flag = "--version";
    char* argv[] = {path.data(), flag.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fromChild[1]);
    if (rc != 0) {
        close(fromChild[0]);
        error = "cannot start " + path + ": " + std::strerror(rc);
        return std::nullopt;
    }
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd pfd{fromChild[0], POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left, 1000))) < 0 && errno != EINTR) break;
        if (!(pfd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[256];
        const ssize_t n = ::read(fromChild[0], buf, sizeof buf);
        if (n <= 0 || out.size() > 4096) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fromChild[0]);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (timedOut) {
        error = path + " did not answer --version within " + std::to_string(timeoutMs / 1000) + " s";
        return std::nullopt;
    }
    static constexpr std::string_view kAnswer = "pillfall-verify rules version ";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.compare(0, kAnswer.size(), kAnswer) != 0) {
        error = path + " is not a verifier that runs here (--version " + DescribeEnd(status) +
                (out.empty() ? "" : ", answering '" + out.substr(0, out.find('\n')).substr(0, 80) + "'") + ")";
        return std::nullopt;
    }
    // From `pillfall-verify rules version 12` and a newline this takes `12`. With nothing after
    // the digits the count wraps to a huge number, which substr cuts to the end of the text.
    const std::string number = out.substr(kAnswer.size(), out.find_first_not_of("0123456789", kAnswer.size()) - kAnswer.size());
    // Five digits at most keep std::stoi within int.
    if (number.empty() || number.size() > 5) {
        error = path + " answers --version with no rules version";
        return std::nullopt;
    }
    return std::stoi(number);
}

VerifierPool::VerifierPool(RunService& runs, const VerifierOptions& options) : runs_(runs), options_(options) {
    if (options_.program.empty()) options_.program = DefaultProgram();
    // A verifier that dies must not take the server with it on the next write.
    signal(SIGPIPE, SIG_IGN);
    // Work reads options_ without a lock, so the program path is settled before the first thread
    // starts.
    for (int i = 0; i < options_.workers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

// The flag is set before Wake, which takes the mutex: a thread that has just found its condition
// false is then already waiting when the notify comes. Joining ends the use of the members before
// they are destroyed.
VerifierPool::~VerifierPool() {
    stopping_ = true;
    Wake();
    for (auto& t : threads_) t.join();
}

// Counts instead of setting a flag, so each worker can compare with its own `seen`: a Wake during
// a replay makes that worker's next wait return at once.
void VerifierPool::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_all();
}

void VerifierPool::Pause(int64_t ms) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_.load(); });
}

void VerifierPool::Work(int index) {
    // Names the lease in the store: unique across instances and restarts.
    const std::string worker = NewUserId() + ":" + std::to_string(getpid()) + ":" + std::to_string(index);
    Process proc;
    uint64_t seen = 0;
    bool failing = false;       // counted in failing_
    int64_t backoffMs = 0;      // the wait before the next handshake; 0: the verifier ran last time
    int64_t faultBackoff = 0;   // the last fault's wait: faults in a row, with no verdict between, double it
    while (!stopping_) {
        if (backoffMs > 0) {
            // The last try failed: nothing is leased until a verifier answers again.
            Pause(backoffMs);
            if (stopping_) break;
            std::string why;
            // With a first wait of 500 ms and a limit of 3000, say, failed handshakes wait 500,
            // 1000, 2000, then 3000 each time.
            if (!Handshake(options_.program, why)) {
                std::fprintf(stderr, "pillfall-cloud: verifier worker %d: %s; proofs stay queued, next try in %.1f s\n",
                             index, why.c_str(), static_cast<double>(std::min(backoffMs * 2, options_.faultBackoffMaxMs)) / 1000);
                backoffMs = std::min(backoffMs * 2, options_.faultBackoffMaxMs);
                continue;
            }
            std::fprintf(stderr, "pillfall-cloud: verifier worker %d: the verifier runs again\n", index);
            if (failing) --failing_;
            failing = false;
            // faultBackoff stays as it is: a verifier that answers the handshake but fails on
            // proofs must go on waiting longer.
            backoffMs = 0;
        }
        std::optional<LeasedProof> p;
        try {
            p = runs_.Lease(worker);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pillfall-cloud: verifier worker %d: %s\n", index, e.what());
        }
        // Also reached when Lease threw, so an error in the store is followed by a wait, not a
        // tight loop. The pollMs limit finds proofs no Wake announced, such as one whose lease ran
        // out.
        if (!p) {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(options_.pollMs), [&] { return stopping_ || wakes_ != seen; });
            seen = wakes_;
            continue;
        }
        try {
            std::string fault;
            const Outcome outcome = Verify(proc, *p, worker, fault);
            if (outcome == Outcome::Decided) {
                ++decided_;
                faultBackoff = 0;
            }
            if (outcome == Outcome::Fault) {
                if (!failing) ++failing_;
                failing = true;
                // The floor of 1 matters because a backoffMs of 0 means no fault and would skip
                // the handshake.
                faultBackoff = std::max<int64_t>(
                    1, std::min(faultBackoff > 0 ? faultBackoff * 2 : options_.faultBackoffMs, options_.faultBackoffMaxMs));
                backoffMs = faultBackoff;
                std::fprintf(stderr,
                             "pillfall-cloud: verifier worker %d: %s; run %s level %d stays queued (not counted against "
                             "its proof), next try in %.1f s\n",
                             index, fault.c_str(), p->runId.c_str(), p->level, static_cast<double>(backoffMs) / 1000);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pillfall-cloud: verifier worker %d: %s\n", index, e.what());
        }
    }
    if (failing) --failing_;
    proc.Stop();
}

// Settles one lease in rising order of cost: the checks without a replay, then a process if none
// is running, then the replay. Outcome::Fault is kept for ends that blame the verifier; Lost also
// covers a crash on the proof, which returns the lease but causes no backoff.
VerifierPool::Outcome VerifierPool::Verify(Process& proc, const LeasedProof& p, const std::string& worker,
                                           std::string& fault) {
    const auto decide = [&](const ProofVerdict& v) { return runs_.Decide(p, worker, v) ? Outcome::Decided : Outcome::Lost; };
    if (auto refused = RunService::RefuseUnreplayed(p, options_.maxAttempts)) return decide(*refused);
    if (proc.pid < 0 && !proc.Start(options_)) {
        fault = "cannot start the verifier " + options_.program.string();
        runs_.Release(p, worker, false);
        return Outcome::Fault;
    }
    if (onLeased_) onLeased_(p, proc.pid);
    // A proof stops at its CPU limit; the wall-clock wait allows for a busy machine.
    const int64_t waitMs = std::max<int64_t>(options_.leaseMs - 1000, int64_t{options_.cpuSeconds} * 3000);
    std::optional<std::string> line;
    bool timedOut = false;
    if (proc.Send(p.proof)) line = proc.ReadLine(waitMs, stopping_, timedOut);
    if (!line) {
        // Stop comes before the checks below because they need the end status, and it leaves pid
        // at -1 so that the next proof gets a new process.
        const int status = proc.pid > 0 ? proc.Stop() : 0;
        if (stopping_) {
            runs_.Release(p, worker, false);
            return Outcome::Lost;
        }
        if (timedOut) {
            fault = "the verifier gave no verdict within " + std::to_string(waitMs / 1000) + " s and was stopped";
        } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
            ProofVerdict v;
            v.reason = "the replay ran past the verifier's time limit of " + std::to_string(options_.cpuSeconds) + " s";
            return decide(v);
        } else if (CrashedOnItsOwn(status)) {
            // Counted: a proof that makes the verifier fail every time is refused after maxAttempts.
            std::fprintf(stderr, "pillfall-cloud: the verifier %s on run %s level %d (attempt %d of %d)\n",
                         DescribeEnd(status).c_str(), p.runId.c_str(), p.level, p.attempts, options_.maxAttempts);
            runs_.Release(p, worker, true);
            return Outcome::Lost;
        } else {
            fault = "the verifier " + DescribeEnd(status) + " from outside its limits";
        }
        runs_.Release(p, worker, false);
        return Outcome::Fault;
    }
    const nlohmann::json j = nlohmann::json::parse(*line, nullptr, false);
    // With exceptions off, bad JSON parses to a discarded value, which is no object either. The
    // process is dropped, since a late line from it could be taken as the answer to the next
    // proof.
    if (!j.is_object()) {
        proc.Stop();
        fault = "the verifier answered no verdict ('" + line->substr(0, 60) + "')";
        runs_.Release(p, worker, false);
        return Outcome::Fault;
    }
    ProofVerdict v;
    v.accepted = j.value("accepted", false);
    v.reason = j.value("reason", std::string());
    if (j.contains("replayed")) v.score = j["replayed"].value("score", int64_t{0});
    if (j.contains("next")) {
        v.nextVirusLevel = j["next"].value("virusLevel", 0);
        v.nextSpeed = j["next"].value("speed", 1);
    }
    // A proof that replays well can still fail here: replayed 1200 against claimed 1250 is
    // refused, with 1200 kept as the score.
    if (v.accepted && v.score != p.claimedScore) {
        v.accepted = false;
        v.reason = "the replay scores " + std::to_string(v.score) + ", the proof claims " + std::to_string(p.claimedScore);
    }
    return decide(v);
}

}  // namespace cloud
