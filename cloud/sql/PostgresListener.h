#pragma once
// LISTEN on a connection of its own, in a thread of its own: every
// notification on the channel moves the count on. The connection is pinged
// every `kPingEvery`; while it is down, or has not answered for `kQuietLimit`,
// Heard() says so, and on reconnecting the count moves on (a commit may have
// gone by unheard).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "cloud/sql/ChangeNotices.h"

struct pg_conn;

namespace cloud {

class PostgresListener final : public ChangeNotices {
public:
    PostgresListener(std::string url, std::string channel);
    ~PostgresListener() override;

    std::optional<uint64_t> Heard() const override;

    static constexpr std::chrono::milliseconds kPingEvery{500};
    static constexpr std::chrono::milliseconds kQuietLimit{2000};
    static constexpr const char* kApplicationName = "pillfall-notices";

private:
    void Run();
    bool Connect();
    void Drop();
    void Drain();

    std::string url_;
    std::string channel_;
    pg_conn* conn_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<bool> up_{false};
    std::atomic<uint64_t> count_{0};
    std::atomic<int64_t> lastAnswerNs_{0};  // steady clock
    std::thread thread_;
};

}  // namespace cloud
