#pragma once
// Who holds the server's connections, and who has to go to make room.
//
// Caps on connections (in all, per client address, per network prefix) keep
// one client from holding the server, but refusing at a full cap would shut
// out every new player while idle connections sit on the places. So at a cap
// the connection idle for longest in the full group is closed instead:
// kept-alive connections waiting for a request cost the server only their
// socket, and a client that meets a closed idle connection just opens a new
// one. Only when the full group has no idle connection is the new one refused.
//
// Each address may make room only so often (a small burst, then a steady
// rate): a client that is closed for room and comes straight back would
// otherwise have its returns close its own other connections, each return
// costing the loop a whole session. Past its rate its newcomers are refused,
// which costs an accept and a reset; an address that holds nothing yet starts
// with the whole burst, so a fresh player in a crowded network still gets in.
//
// The table also counts the answer bytes waiting for clients (the text of an
// answer being written, and what the kernel still holds of it) against one
// cap. Past it, connections whose answers have waited for a while (slow
// readers, oldest first) are closed, and no new request is started until the
// queue is under the cap again, so clients that do not read cannot pin the
// server's memory, and fast readers are only held back, never cut.
//
// No sockets in here: each connection comes with a way to close it and a way
// to ask the kernel how much of its output is still unsent.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace cloud {

struct ConnectionLimits {
    size_t total = 10'000;
    size_t perAddress = 256;
    size_t perPrefix = 1024;  // per /24 for IPv4, per /64 for IPv6; 0: no such cap
    size_t queuedBytes = 0;   // answer bytes waiting for clients; 0: no cap
    int64_t slowAfterMs = 250;  // an answer waiting this long marks a slow reader, who may be cut
    // Room made for one address's newcomers: at most `evictionBurst` at once,
    // refilled at `evictionsPerSecond`. 0 burst: no such limit.
    double evictionBurst = 16;
    double evictionsPerSecond = 8;
};

class ConnectionTable {
public:
    using Id = uint64_t;
    struct Hooks {
        // Called outside the table's lock, from any thread; `abort` for a slow
        // reader, whose unsent bytes the kernel should drop rather than keep sending.
        std::function<void(bool abort)> close;
        std::function<size_t()> unsent;  // bytes the kernel still holds; called under the lock
    };

    // `nowMs` is a steady clock in milliseconds (tests pass their own).
    explicit ConnectionTable(ConnectionLimits limits, std::function<int64_t()> nowMs = nullptr);

    // Counts a new connection in; `exempt` ones (trusted proxies, which carry
    // many clients) are free of the per-address and per-prefix caps and of
    // the rate of making room. Returns 0 when a cap is reached and no idle
    // connection can make room, or the address has made room too often
    // lately; otherwise the new id, after closing the idle connection that
    // made room, if any.
    Id Admit(const std::string& address, bool exempt, Hooks hooks);

    // The connection waits for its next request (or its first); only then may it be closed for room.
    void Idle(Id id);
    // A request has started; false when the connection was closed for room meanwhile.
    bool Busy(Id id);

    // An answer of `bytes` is about to be written; past the cap, closes the
    // slow readers that make room (never this one).
    void Queue(Id id, size_t bytes);
    // True while the queue is past its cap after closing the slow readers that
    // make room: a new request should wait before it makes another answer.
    bool Crowded();
    // The answer is all with the kernel, which still holds `unsent` bytes of it.
    void Written(Id id, size_t unsent);

    void Leave(Id id);

    size_t Open() const;
    size_t IdleCount() const;
    // Answer bytes waiting for clients, the kernel's share asked afresh.
    size_t Queued();

    // The group an address shares its per-prefix cap with: "a.b.c.0/24" or the
    // first four groups of an IPv6 address with "::/64"; the address itself
    // when it is no address.
    static std::string PrefixOf(const std::string& address);

private:
    struct Closing {
        Hooks hooks;
        bool abort;
    };
    struct Group {
        size_t count = 0;
        std::list<Id> idle;  // longest idle first
        // The address's room-making allowance (address groups only); a group
        // made afresh starts full.
        double allowance = -1;
        int64_t allowanceAt = 0;
    };
    struct Entry {
        std::string address, prefix;
        Hooks hooks;
        bool idle = false;
        std::list<Id>::iterator inAll, inAddress, inPrefix;
        size_t pending = 0;  // answer bytes still in our memory
        size_t kernel = 0;   // bytes the kernel held when last asked
        bool charged = false;
        int64_t queuedAt = 0;  // when the answer being written (or the last one) was queued
        std::list<Id>::iterator inQueue;
    };

    // Takes one from the address's allowance, refilled for the time since it was last looked at.
    bool Allow(Group& address, int64_t now);
    // Asks the kernel again what the connections it held bytes for still hold.
    void AskKernel();
    // Closes slow readers, oldest first, until the queue is under the cap; never `keep`.
    void CutSlowReaders(Id keep, std::vector<Closing>& closing);
    void StopIdling(Entry& e);
    void Uncharge(Entry& e);
    // Takes `id` out of every count; its hooks go to the caller.
    Hooks Remove(Id id);
    void Close(std::vector<Closing>& closing);

    ConnectionLimits limits_;
    std::function<int64_t()> nowMs_;
    mutable std::mutex mutex_;
    Id next_ = 1;
    std::unordered_map<Id, Entry> entries_;
    std::unordered_map<std::string, Group> addresses_, prefixes_;
    std::list<Id> idleAll_;
    std::list<Id> queue_;  // connections holding answer bytes, oldest answer first
    size_t queued_ = 0;
};

}  // namespace cloud
