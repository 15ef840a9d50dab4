#pragma once
// A worker thread that is asked to stop and joined when it goes, and the flag
// it reads: what std::jthread and std::stop_token give, for the standard
// libraries that lack them (the browser build's).
#include <atomic>
#include <memory>
#include <thread>
#include <utility>

namespace engine {

class StopFlag {
public:
    StopFlag() = default;  // a flag nobody raises: the work runs to its end
    bool stop_requested() const { return state_ && state_->load(std::memory_order_relaxed); }

private:
    friend class StoppableThread;
    explicit StopFlag(std::shared_ptr<const std::atomic<bool>> state) : state_(std::move(state)) {}
    std::shared_ptr<const std::atomic<bool>> state_;
};

class StoppableThread {
public:
    StoppableThread() = default;
    // Runs work(flag, args...) on a new thread.
    template <typename Work, typename... Args>
    explicit StoppableThread(Work&& work, Args&&... args)
        : stop_(std::make_shared<std::atomic<bool>>(false)),
          thread_(std::forward<Work>(work), StopFlag(stop_), std::forward<Args>(args)...) {}
    StoppableThread(StoppableThread&&) noexcept = default;
    StoppableThread& operator=(StoppableThread&& other) noexcept {
        StopAndJoin();
        stop_ = std::move(other.stop_);
        thread_ = std::move(other.thread_);
        return *this;
    }
    StoppableThread(const StoppableThread&) = delete;
    StoppableThread& operator=(const StoppableThread&) = delete;
    ~StoppableThread() { StopAndJoin(); }

    void request_stop() {
        if (stop_) stop_->store(true, std::memory_order_relaxed);
    }

private:
    void StopAndJoin() {
        request_stop();
        if (thread_.joinable()) thread_.join();
    }

    std::shared_ptr<std::atomic<bool>> stop_;  // before thread_: the thread reads it from its start
    std::thread thread_;
};

}  // namespace engine
