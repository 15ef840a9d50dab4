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
// The table also counts the answer bytes waiting for slow clients (the text
// of an answer being written, and what the kernel still holds of it) against
// one cap; past it, the connections whose answers have waited longest are
// closed, so clients that do not read cannot pin the server's memory.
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
};

class ConnectionTable {
public:
    using Id = uint64_t;
    struct Hooks {
        std::function<void()> close;     // called outside the table's lock, from any thread
        std::function<size_t()> unsent;  // bytes the kernel still holds; called under the lock
    };

    explicit ConnectionTable(ConnectionLimits limits) : limits_(limits) {}

    // Counts a new connection in; `exempt` ones (trusted proxies, which carry
    // many clients) are free of the per-address and per-prefix caps. Returns 0
    // when a cap is reached and no idle connection can make room; otherwise
    // the new id, after closing the idle connection that made room, if any.
    Id Admit(const std::string& address, bool exempt, Hooks hooks);

    // The connection waits for its next request (or its first); only then may it be closed for room.
    void Idle(Id id);
    // A request has started; false when the connection was closed for room meanwhile.
    bool Busy(Id id);

    // An answer of `bytes` is about to be written; closes the connections
    // whose answers have waited longest while the cap is passed (never this one).
    void Queue(Id id, size_t bytes);
    // The answer is all with the kernel, which still holds `unsent` bytes of it.
    void Written(Id id, size_t unsent);

    void Leave(Id id);

    size_t Open() const;
    // Answer bytes waiting for clients, the kernel's share asked afresh.
    size_t Queued();

    // The group an address shares its per-prefix cap with: "a.b.c.0/24" or the
    // first four groups of an IPv6 address with "::/64"; the address itself
    // when it is no address.
    static std::string PrefixOf(const std::string& address);

private:
    struct Group {
        size_t count = 0;
        std::list<Id> idle;  // longest idle first
    };
    struct Entry {
        std::string address, prefix;
        Hooks hooks;
        bool idle = false;
        std::list<Id>::iterator inAll, inAddress, inPrefix;
        size_t pending = 0;  // answer bytes still in our memory
        size_t kernel = 0;   // bytes the kernel held when last asked
        bool charged = false;
        std::list<Id>::iterator inQueue;
    };

    // Asks the kernel again what the connections it held bytes for still hold.
    void AskKernel();
    void StopIdling(Entry& e);
    void Uncharge(Entry& e);
    // Takes `id` out of every count; its hooks go to the caller.
    Hooks Remove(Id id);
    void Close(std::vector<Hooks>& closing);

    ConnectionLimits limits_;
    mutable std::mutex mutex_;
    Id next_ = 1;
    std::unordered_map<Id, Entry> entries_;
    std::unordered_map<std::string, Group> addresses_, prefixes_;
    std::list<Id> idleAll_;
    std::list<Id> queue_;  // connections holding answer bytes, oldest answer first
    size_t queued_ = 0;
};

}  // namespace cloud
