#pragma once
// Whether the store has room for writes. A write that fails for want of space
// (a full disk, a quota, a file-size limit) marks the store full; from then on
// readiness says not ready, so a load balancer sends writes elsewhere, until
// a probe's write goes through again. Each change is logged once, with its cause.
#include <atomic>
#include <mutex>
#include <string>

namespace cloud {

class StoreSpace {
public:
    void Full(const std::string& cause);
    void Recovered();
    bool full() const { return full_; }
    std::string cause() const;

private:
    std::atomic<bool> full_{false};
    mutable std::mutex mutex_;
    std::string cause_;
};

}  // namespace cloud
