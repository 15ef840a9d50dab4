#pragma once
// Time as the service sees it, in milliseconds since the epoch. Token expiry,
// the recent-sign-in rule and rate-limit windows all read it, so tests can move
// time forward instead of waiting.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace cloud {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() const = 0;
};

class SystemClock final : public Clock {
public:
    int64_t NowMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMs = 1'700'000'000'000) : now_(startMs) {}
    int64_t NowMs() const override { return now_.load(); }
    void Advance(int64_t ms) { now_ += ms; }

private:
    std::atomic<int64_t> now_;
};

}  // namespace cloud
