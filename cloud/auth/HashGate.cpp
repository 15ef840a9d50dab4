/*
 * Counts running hashes under one mutex and makes callers sleep on a condition variable while
 * every slot is taken.
 */
#include "cloud/auth/HashGate.h"

#include <algorithm>

namespace cloud {

void HashGate::Enter() {
    std::unique_lock lock(mutex_);
    if (running_ >= slots_) {
        ++waited_;
        // The condition is tested again on waking, since a newcomer may have taken the freed slot
        // first.
        free_.wait(lock, [&] { return running_ < slots_; });
    }
    ++running_;
    ++passes_;
    peak_ = std::max(peak_, running_);
}

void HashGate::Leave() {
    {
        std::lock_guard lock(mutex_);
        --running_;
    }
    free_.notify_one();
}

size_t HashGate::peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

size_t HashGate::waited() const {
    std::lock_guard lock(mutex_);
    return waited_;
}

size_t HashGate::passes() const {
    std::lock_guard lock(mutex_);
    return passes_;
}

}  // namespace cloud
