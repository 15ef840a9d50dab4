#pragma once
// The referee as `pillfall-verify --referee` processes: each hosts many
// matches (a match stays on the process it was opened on) and speaks one
// JSON object a line both ways. A writer thread feeds each process and a
// reader thread takes its answers, so the hub's calls only queue. A process
// that dies loses its matches (the hub ends them as no contest) and is
// started again for the next ones.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cloud/versus/Referee.h"

namespace cloud::versus {

class RefereeProcess final : public Referee {
public:
    // `program`: pillfall-verify; empty: the one beside the running program.
    // A match's work is bounded by the frame limits of its messages, so the
    // processes run without a CPU limit; `memoryMib` caps each (0: none).
    RefereeProcess(std::filesystem::path program, int processes, int memoryMib = 0);
    ~RefereeProcess() override;

    void SetSinks(Sink sink, Lost lost, Ended ended) override;
    void Open(uint64_t match, const MatchSettings& settings) override;
    void Feed(uint64_t match, int side, const wire::versus::Message& m) override;
    void Forfeit(uint64_t match, int side, const std::string& reason) override;
    void Close(uint64_t match) override;

    // Tests: the process that judges the match.
    pid_t ProcessOf(uint64_t match) const;

private:
    struct Worker;
    void Queue(uint64_t match, std::string line);
    void Run(Worker& w);

    std::filesystem::path program_;
    int memoryMib_;
    std::vector<std::unique_ptr<Worker>> workers_;
    mutable std::mutex sinkMutex_;
    Sink sink_;
    Lost lost_;
    Ended ended_;
    std::atomic<bool> stopping_{false};
};

}  // namespace cloud::versus
