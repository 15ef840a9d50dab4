#include "platform/services/client/RequestRunner.h"

namespace services {

RequestRunner::RequestRunner(engine::MainThreadQueue& queue, FaultInjector& faults, size_t threads)
    : queue_(queue), faults_(faults) {
    for (size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

RequestRunner::~RequestRunner() {
    std::deque<Job> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        left.swap(jobs_);
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
    for (auto& job : left) job.cancel();
}

void RequestRunner::Enqueue(std::function<void()> run, std::function<void()> cancel) {
    // Without workers a request runs at once, on the caller's thread; its
    // completion still reaches the game through the queue, in the next frame.
    if (workers_.empty()) {
        run();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(run), std::move(cancel)});
    }
    wake_.notify_one();
}

void RequestRunner::WorkerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.run();
    }
}

}  // namespace services
