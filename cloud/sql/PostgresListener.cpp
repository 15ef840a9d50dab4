/*
 * A background thread holds the listening connection and turns each notification into a step of
 * count_, reconnecting after a failure. Callers of Heard see only atomics and never wait on the
 * network; conn_ has no lock, as the thread alone uses it until the destructor has joined it.
 */
#include "cloud/sql/PostgresListener.h"

#include <libpq-fe.h>

#include "cloud/late/PqApi.h"
#include <poll.h>

#include <cerrno>

namespace cloud {
namespace {

int64_t SteadyNs() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

void IgnoreNotice(void*, const char*) {}

}  // namespace

PostgresListener::PostgresListener(std::string url, std::string channel)
    : url_(std::move(url)), channel_(std::move(channel)) {
    thread_ = std::thread([this] { Run(); });
}

PostgresListener::~PostgresListener() {
    stop_ = true;
    thread_.join();
    Drop();
}

std::optional<uint64_t> PostgresListener::Heard() const {
    if (!up_.load()) return std::nullopt;
    // A ping stuck on a silent server leaves up_ true, so the age of the last answer is checked
    // too.
    const auto quiet = std::chrono::nanoseconds(SteadyNs() - lastAnswerNs_.load());
    if (quiet > kQuietLimit) return std::nullopt;
    return count_.load();
}

bool PostgresListener::Connect() {
    // Named, so an operator can tell it from the pool's connections.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    // The URL comes last because libpq lets later settings win: one that names its own timeout
    // overrides the 5 seconds.
    const char* values[] = {"5", kApplicationName, url_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        Drop();
        return false;
    }
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
    // The channel is ours (a fixed name), never a client's text.
    PGresult* r = PQexec(conn_, ("LISTEN " + channel_).c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        Drop();
        return false;
    }
    lastAnswerNs_ = SteadyNs();
    // Listening from now: whatever was committed while away is caught by
    // the one look at the store this count's move brings about.
    ++count_;
    // Set last, so a reader that sees it true also finds the new answer time and the moved count.
    up_ = true;
    return true;
}

void PostgresListener::Drop() {
    up_ = false;
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

void PostgresListener::Drain() {
    while (PGnotify* n = PQnotifies(conn_)) {
        ++count_;
        PQfreemem(n);
    }
}

void PostgresListener::Run() {
    auto lastPing = std::chrono::steady_clock::now();
    while (!stop_) {
        if (!conn_ && !Connect()) {
            // About 200 ms between attempts, slept in slices so that a stop is noticed within one
            // of them.
            for (int i = 0; i < 4 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        pollfd p{PQsocket(conn_), POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR) {
            Drop();
            continue;
        }
        if (ready > 0) {
            if (!PQconsumeInput(conn_)) {
                Drop();
                continue;
            }
            Drain();
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPing >= kPingEvery) {
            lastPing = now;
            PGresult* r = PQexec(conn_, "SELECT 1");
            const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
            if (!ok || PQstatus(conn_) != CONNECTION_OK) {
                Drop();
                continue;
            }
            lastAnswerNs_ = SteadyNs();
            // PQexec may have read notifications along with its answer; poll would not report
            // those, as they have already left the socket.
            Drain();
        }
    }
}

}  // namespace cloud
