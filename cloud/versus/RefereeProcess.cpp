/*
 * Runs the replay program as child processes and exchanges lines of JSON with them over pipes.
 * Open, Feed, Forfeit and Close append a line to the queue of the worker chosen by the match
 * number; that worker's one thread, in Run, starts the process, writes the lines, reads the
 * answers and hands them to the sinks. When the process ends, Run reports its open matches as lost
 * and starts another. Run lets go of a worker's mutex before it calls a sink, since the sink may
 * call back into Close, which takes it.
 */
#include "cloud/versus/RefereeProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cloud/runs/VerifierPool.h"
#include "wire/VersusMessage.h"
#include "wire/VersusParser.h"

extern char** environ;

namespace cloud::versus {

// One process, the lines waiting for it and the matches it holds.
struct RefereeProcess::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> lines;
    std::set<uint64_t> matches;
    std::atomic<pid_t> pid{-1};
    std::thread thread;
};

RefereeProcess::RefereeProcess(std::filesystem::path program, int processes, int memoryMib)
    : program_(program.empty() ? VerifierPool::DefaultProgram() : std::move(program)), memoryMib_(memoryMib) {
    // A referee that dies must not take the server with it on the next write.
    signal(SIGPIPE, SIG_IGN);
    // At least one worker, since matches are assigned by a modulo of the count. The vector is
    // complete before the first thread starts and does not change after.
    for (int i = 0; i < std::max(processes, 1); ++i) workers_.push_back(std::make_unique<Worker>());
    for (auto& w : workers_) {
        Worker* worker = w.get();
        w->thread = std::thread([this, worker] { Run(*worker); });
    }
}

RefereeProcess::~RefereeProcess() {
    // Set before the kill, so that a Run loop that sees its process die returns instead of
    // starting another.
    stopping_ = true;
    for (auto& w : workers_) {
        {
            std::lock_guard lock(w->mutex);
            w->wake.notify_all();
        }
        if (const pid_t p = w->pid; p > 0) kill(p, SIGKILL);
    }
    for (auto& w : workers_) w->thread.join();
}

void RefereeProcess::SetSinks(Sink sink, Lost lost, Ended ended) {
    // Sinks are called under this mutex, so once SetSinks returns no call to the old ones is still
    // running.
    std::lock_guard lock(sinkMutex_);
    sink_ = std::move(sink);
    lost_ = std::move(lost);
    ended_ = std::move(ended);
}

pid_t RefereeProcess::ProcessOf(uint64_t match) const { return workers_[match % workers_.size()]->pid; }

// A match number gives the same worker each time (with 4 workers, match 6 goes to worker 2), which
// keeps the lines of a match in order.
void RefereeProcess::Queue(uint64_t match, std::string line) {
    Worker& w = *workers_[match % workers_.size()];
    std::lock_guard lock(w.mutex);
    w.lines.push_back(std::move(line));
    w.wake.notify_all();
}

void RefereeProcess::Open(uint64_t match, const MatchSettings& s) {
    {
        Worker& w = *workers_[match % workers_.size()];
        std::lock_guard lock(w.mutex);
        // Noted before the line is queued, so a process that dies in between still reports this
        // match as lost.
        w.matches.insert(match);
    }
    Queue(match, nlohmann::json{{"op", "open"}, {"m", match}, {"seed", s.seed}, {"level", s.level}, {"speed", s.speed},
                                {"six", s.sixColours}, {"bound", s.attackBoundFrames}}
                     .dump());
}

void RefereeProcess::Feed(uint64_t match, int side, const wire::versus::Message& m) {
    Queue(match, nlohmann::json{{"op", "feed"}, {"m", match}, {"s", side}, {"msg", wire::versus::Text(m, wire::versus::From::Game)}}
                     .dump());
}

void RefereeProcess::Forfeit(uint64_t match, int side, const std::string& reason) {
    // A reason with bytes that are not UTF-8 would make a plain dump throw; here they are
    // replaced.
    Queue(match, nlohmann::json{{"op", "forfeit"}, {"m", match}, {"s", side}, {"reason", reason}}.dump(
                     -1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RefereeProcess::Close(uint64_t match) {
    {
        Worker& w = *workers_[match % workers_.size()];
        std::lock_guard lock(w.mutex);
        w.matches.erase(match);
    }
    Queue(match, nlohmann::json{{"op", "close"}, {"m", match}}.dump());
}

void RefereeProcess::Run(Worker& w) {
    while (!stopping_) {
        int toChild[2], fromChild[2];
        // Close-on-exec keeps these ends out of the other workers' children, where a stray copy
        // would hide the end of this pipe. The child gets its own copies as standard input and
        // output below.
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]), close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
        std::string program = program_.string(), flag = "--referee", memFlag = "--memory-mib",
                    mem = std::to_string(memoryMib_);
        char* argv[] = {program.data(), flag.data(), memFlag.data(), mem.data(), nullptr};
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&fa);
        // The child's ends are closed here, or read would not report the end of the stream when
        // the child dies.
        close(toChild[0]), close(fromChild[1]);
        const int in = toChild[1], out = fromChild[0];
        fcntl(out, F_SETFL, O_NONBLOCK);
        w.pid = rc == 0 ? pid : -1;

        // Writes what is queued and reads what comes back until the process
        // ends or the pool stops.
        std::string buffered;
        bool alive = rc == 0;
        while (alive && !stopping_) {
            std::deque<std::string> lines;
            {
                std::unique_lock lock(w.mutex);
                // The wait is short because it also sets how often the output is polled: nothing
                // wakes this thread for an answer.
                w.wake.wait_for(lock, std::chrono::milliseconds(2), [&] { return stopping_ || !w.lines.empty(); });
                // Taken in one swap, so the pipe writes happen without the mutex and callers of
                // Queue do not wait on them.
                lines.swap(w.lines);
            }
            for (std::string& line : lines) {
                line += '\n';
                size_t at = 0;
                while (alive && at < line.size()) {
                    const ssize_t n = write(in, line.data() + at, line.size() - at);
                    if (n > 0) {
                        at += static_cast<size_t>(n);
                    } else if (n < 0 && errno == EINTR) {
                        continue;
                    } else {
                        // With SIGPIPE ignored, a write to a dead process arrives here as EPIPE.
                        alive = false;
                    }
                }
            }
            char chunk[16 * 1024];
            for (;;) {
                const ssize_t n = read(out, chunk, sizeof chunk);
                if (n > 0) {
                    buffered.append(chunk, static_cast<size_t>(n));
                    continue;
                }
                if (n == 0) alive = false;
                if (n < 0 && errno == EINTR) continue;
                break;
            }
            for (size_t end; (end = buffered.find('\n')) != std::string::npos;) {
                const nlohmann::json j = nlohmann::json::parse(buffered.substr(0, end), nullptr, false);
                buffered.erase(0, end + 1);
                // Even its own program's lines are read as untrusted: a bad one is dropped.
                if (j.is_object() && j.contains("m") && j["m"].is_number_unsigned() && j.contains("fields") &&
                    j["fields"].is_array() && j["fields"].size() == 2) {
                    std::lock_guard lock(sinkMutex_);
                    if (ended_) ended_(j["m"].get<uint64_t>(), j["fields"]);
                    continue;
                }
                if (!j.is_object() || !j.contains("m") || !j["m"].is_number_unsigned() || !j.contains("to") ||
                    !j["to"].is_number_integer() || !j.contains("msg") || !j["msg"].is_string())
                    continue;
                wire::versus::Message m;
                if (!wire::versus::Parse(j["msg"].get<std::string>(), wire::versus::From::Service, m).ok()) continue;
                const int to = j["to"].get<int>();
                // The hub uses this number as an index into the two sides.
                if (to < -1 || to > 1) continue;
                std::lock_guard lock(sinkMutex_);
                if (sink_) sink_(j["m"].get<uint64_t>(), to, m);
            }
            // What remains is one unfinished line; past 64 KiB the process counts as broken and is
            // replaced.
            if (buffered.size() > 64 * 1024) alive = false;
        }
        close(in);
        close(out);
        if (rc == 0) {
            // Killed even when it only closed its output, then waited for, so that no zombie is
            // left.
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        w.pid = -1;
        if (stopping_) return;
        // Its matches are gone with it.
        std::set<uint64_t> lostMatches;
        {
            std::lock_guard lock(w.mutex);
            lostMatches.swap(w.matches);
            // Lines left over speak of matches the next process never opened.
            w.lines.clear();
        }
        {
            std::lock_guard lock(sinkMutex_);
            for (uint64_t m : lostMatches)
                if (lost_) lost_(m);
        }
        // If the program cannot be started, the pause keeps this loop from spinning.
        if (rc != 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

}  // namespace cloud::versus
