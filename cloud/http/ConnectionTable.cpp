/*
 * Keeps the books on open connections: a newcomer is admitted under the caps, moves between idle
 * and busy, has its answers charged to a shared byte count, and is taken out when it leaves or is
 * closed for room. The groups, idle lists, answer queue and byte total describe the same entries,
 * so they change together under one mutex. The private helpers expect it to be held, except Close,
 * which runs the hooks handed over by Remove after the mutex is released.
 */
#include "cloud/http/ConnectionTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cloud/http/ClientAddress.h"

namespace cloud {

ConnectionTable::ConnectionTable(ConnectionLimits limits, std::function<int64_t()> nowMs)
    : limits_(limits), nowMs_(std::move(nowMs)) {
    if (!nowMs_)
        nowMs_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

std::string ConnectionTable::PrefixOf(const std::string& address) {
    auto ip = IpAddress::Parse(address);
    if (!ip) return address;
    const auto& b = ip->bytes;
    char text[64];
    if (ip->v4) {
        std::snprintf(text, sizeof text, "%u.%u.%u.0/24", b[12], b[13], b[14]);
    } else {
        // Two bytes make one printed group, without leading zeros: 0x0d and 0xb8 give "db8", so
        // 2001:db8:0:1::5 becomes "2001:db8:0:1::/64".
        std::snprintf(text, sizeof text, "%x:%x:%x:%x::/64", b[0] << 8 | b[1], b[2] << 8 | b[3], b[4] << 8 | b[5],
                      b[6] << 8 | b[7]);
    }
    return text;
}

ConnectionTable::Id ConnectionTable::Admit(const std::string& address, bool exempt, Hooks hooks) {
    std::vector<Closing> closing;
    Id id = 0;
    {
        std::lock_guard lock(mutex_);
        std::string prefix = PrefixOf(address);
        Group& mine = addresses_[address];
        Group& near = prefixes_[prefix];
        // The groups nest (an address in its prefix in all), so closing one
        // idle connection of the smallest full group makes room in each.
        std::list<Id>* full = nullptr;
        if (!exempt && limits_.perAddress && mine.count >= limits_.perAddress) full = &mine.idle;
        else if (!exempt && limits_.perPrefix && near.count >= limits_.perPrefix) full = &near.idle;
        else if (entries_.size() >= limits_.total) full = &idleAll_;
        const int64_t now = nowMs_();
        // Allow comes last because it spends: a newcomer refused for want of an idle connection
        // uses up no allowance.
        if (full && (full->empty() || (!exempt && !Allow(mine, now)))) {
            // The lookups above create a group for an address or prefix not held yet; a refused
            // newcomer must not leave an empty one behind.
            if (mine.count == 0) addresses_.erase(address);
            if (near.count == 0) prefixes_.erase(prefix);
            return 0;
        }
        // Saved before Remove, since the victim may be this address's last connection; its group
        // is then erased and `mine` dangles.
        const double allowance = mine.allowance;
        const int64_t allowanceAt = mine.allowanceAt;
        if (full) closing.push_back({Remove(full->front()), false});
        id = next_++;
        Entry& e = entries_[id];
        e.address = address;
        e.prefix = std::move(prefix);
        e.hooks = std::move(hooks);
        // Remove() may have emptied and erased a group: look both up again,
        // keeping what the address has spent of its allowance.
        Group& a = addresses_[e.address];
        ++a.count;
        a.allowance = allowance;
        a.allowanceAt = allowanceAt;
        ++prefixes_[e.prefix].count;
    }
    Close(closing);
    return id;
}

// A negative allowance marks a group that has not been charged before. With a burst of 16 and 8 a
// second, an address that has just spent everything may make room again after 125 ms (125 * 8 /
// 1000 = 1), and is back at the full 16 after two seconds.
bool ConnectionTable::Allow(Group& address, int64_t now) {
    if (limits_.evictionBurst <= 0) return true;
    if (address.allowance < 0) {
        address.allowance = limits_.evictionBurst;
    } else if (now > address.allowanceAt) {
        address.allowance = std::min(limits_.evictionBurst,
                                     address.allowance + static_cast<double>(now - address.allowanceAt) *
                                                             limits_.evictionsPerSecond / 1000.0);
    }
    address.allowanceAt = now;
    if (address.allowance < 1) return false;
    address.allowance -= 1;
    return true;
}

void ConnectionTable::Idle(Id id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.idle) return;
    Entry& e = it->second;
    e.idle = true;
    e.inAll = idleAll_.insert(idleAll_.end(), id);
    auto& a = addresses_[e.address].idle;
    e.inAddress = a.insert(a.end(), id);
    auto& p = prefixes_[e.prefix].idle;
    e.inPrefix = p.insert(p.end(), id);
}

bool ConnectionTable::Busy(Id id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    StopIdling(it->second);
    return true;
}

void ConnectionTable::Queue(Id id, size_t bytes) {
    std::vector<Closing> closing;
    {
        std::lock_guard lock(mutex_);
        auto it = entries_.find(id);
        if (it == entries_.end()) return;
        Entry& e = it->second;
        // A new answer after the last one is all with the kernel starts the
        // clock again: what the kernel still holds of the last is not this
        // client's doing if it reads steadily.
        if (e.charged && e.pending == 0) Uncharge(e);
        // Bytes of an earlier answer still with the kernel stay counted: 300 left there plus a new
        // answer of 1000 make 1300 for this connection, though it now queues last.
        queued_ += bytes;
        e.pending += bytes;
        if (!e.charged) {
            e.charged = true;
            e.queuedAt = nowMs_();
            e.inQueue = queue_.insert(queue_.end(), id);
        }
        CutSlowReaders(id, closing);
    }
    Close(closing);
}

bool ConnectionTable::Crowded() {
    std::vector<Closing> closing;
    bool crowded = false;
    {
        std::lock_guard lock(mutex_);
        // Ids start at 1, so 0 spares nobody.
        CutSlowReaders(0, closing);
        crowded = limits_.queuedBytes && queued_ > limits_.queuedBytes;
    }
    Close(closing);
    return crowded;
}

void ConnectionTable::CutSlowReaders(Id keep, std::vector<Closing>& closing) {
    if (!limits_.queuedBytes || queued_ <= limits_.queuedBytes) return;
    // What the kernel held when we last asked may be gone by now: ask again
    // before closing anyone for it.
    AskKernel();
    // At time 1000 with a limit of 250 ms, an answer queued at 750 may be cut, and one queued at
    // 751 ends the loop.
    const int64_t slowBefore = nowMs_() - limits_.slowAfterMs;
    for (auto q = queue_.begin(); queued_ > limits_.queuedBytes && q != queue_.end();) {
        // Steps on first, because Remove erases the victim's node from queue_ and with it the
        // iterator's place.
        const Id victim = *q++;
        // Oldest first: once one is too young to count as slow, so are the rest.
        if (entries_.at(victim).queuedAt > slowBefore) break;
        if (victim != keep) closing.push_back({Remove(victim), true});
    }
}

void ConnectionTable::Written(Id id, size_t unsent) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    Entry& e = it->second;
    // Swaps the estimate for the kernel's figure: with 1500 pending, none held before and 300
    // unsent, the total falls by 1200. While those 300 remain, the connection keeps its place and
    // time in the queue.
    queued_ = queued_ - e.pending - e.kernel + unsent;
    e.pending = 0;
    e.kernel = unsent;
    if (e.kernel == 0) Uncharge(e);
}

void ConnectionTable::Leave(Id id) {
    std::lock_guard lock(mutex_);
    // The connection may already have been closed for room, and Remove does not check for an
    // unknown id.
    if (entries_.count(id)) Remove(id);
}

size_t ConnectionTable::Open() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

size_t ConnectionTable::IdleCount() const {
    std::lock_guard lock(mutex_);
    return idleAll_.size();
}

size_t ConnectionTable::Queued() {
    std::lock_guard lock(mutex_);
    AskKernel();
    return queued_;
}

void ConnectionTable::AskKernel() {
    for (auto q = queue_.begin(); q != queue_.end();) {
        Entry& e = entries_.at(*q++);
        if (e.kernel == 0) continue;
        const size_t now = e.hooks.unsent ? e.hooks.unsent() : 0;
        queued_ = queued_ - e.kernel + now;
        e.kernel = now;
        if (e.pending == 0 && e.kernel == 0) Uncharge(e);
    }
}

void ConnectionTable::StopIdling(Entry& e) {
    if (!e.idle) return;
    e.idle = false;
    idleAll_.erase(e.inAll);
    addresses_[e.address].idle.erase(e.inAddress);
    prefixes_[e.prefix].idle.erase(e.inPrefix);
}

// Gives up the place in queue_ alone; queued_ is left to the caller, since Queue needs the old
// bytes to stay counted.
void ConnectionTable::Uncharge(Entry& e) {
    if (!e.charged) return;
    e.charged = false;
    queue_.erase(e.inQueue);
}

// The id must exist. StopIdling has to run before the groups are dropped: it erases from their
// idle lists, and its lookup would create a missing group anew.
ConnectionTable::Hooks ConnectionTable::Remove(Id id) {
    auto it = entries_.find(id);
    Entry& e = it->second;
    StopIdling(e);
    queued_ -= e.pending + e.kernel;
    Uncharge(e);
    for (auto* groups : {&addresses_, &prefixes_}) {
        const std::string& key = groups == &addresses_ ? e.address : e.prefix;
        auto g = groups->find(key);
        if (g != groups->end() && --g->second.count == 0) groups->erase(g);
    }
    Hooks hooks = std::move(e.hooks);
    entries_.erase(it);
    return hooks;
}

void ConnectionTable::Close(std::vector<Closing>& closing) {
    for (auto& c : closing)
        if (c.hooks.close) c.hooks.close(c.abort);
}

}  // namespace cloud
