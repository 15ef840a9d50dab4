#pragma once
// The memory that large reads may hold at once, estimated from the sizes the
// store measures before anything is loaded. A read that does not fit waits
// until earlier ones have answered, so however many clients read at once the
// server's memory for reads stays within the budget instead of growing with
// the number of workers.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cloud {

class ReadBudget {
public:
    explicit ReadBudget(size_t bytes) : total_(bytes) {}

    // What a read of `leaves` leaves and `bytes` bytes holds at its peak: the
    // rows as loaded, the JSON tree built from them and its text.
    static size_t Estimate(size_t leaves, size_t bytes) { return 3 * bytes + 400 * leaves; }

    // Waits until `cost` fits (a cost above the whole budget waits for all of
    // it); the budget has it back when the last copy of the hold is gone.
    std::shared_ptr<void> Reserve(size_t cost) {
        if (total_ == 0) return nullptr;
        if (cost > total_) cost = total_;
        std::unique_lock lock(mutex_);
        ++waiting_;
        room_.wait(lock, [&] { return used_ + cost <= total_; });
        --waiting_;
        used_ += cost;
        return std::shared_ptr<void>(this, [cost](ReadBudget* b) { b->Give(cost); });
    }

    size_t InUse() {
        std::lock_guard lock(mutex_);
        return used_;
    }
    // Reads waiting for room now (one that fits takes it under the same lock
    // and is never counted from outside).
    size_t Waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    void Give(size_t cost) {
        {
            std::lock_guard lock(mutex_);
            used_ -= cost;
        }
        room_.notify_all();
#if defined(__GLIBC__)
        // Each worker thread allocates from a heap of its own, and a heap
        // keeps what it freed: without this, the resident set would grow to
        // the sum of every worker's largest read, whatever the budget.
        malloc_trim(0);
#endif
    }

    std::mutex mutex_;
    std::condition_variable room_;
    size_t total_;
    size_t used_ = 0;
    size_t waiting_ = 0;
};

}  // namespace cloud
