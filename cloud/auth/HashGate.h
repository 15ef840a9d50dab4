#pragma once
// How many password hashes may run at once. Each Argon2id hash holds its whole
// memory cost (64 MiB by default) while it runs, so with 32 workers signing
// players in the process would swing by gigabytes; past the limit a hash waits
// here for one to finish, which costs no throughput (hashing is bound by
// memory bandwidth long before it runs out of cores).
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace cloud {

class HashGate {
public:
    explicit HashGate(size_t slots) : slots_(slots ? slots : 1) {}

    // Holds a slot for its lifetime.
    class Pass {
    public:
        explicit Pass(HashGate& gate) : gate_(gate) { gate_.Enter(); }
        ~Pass() { gate_.Leave(); }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        HashGate& gate_;
    };

    size_t slots() const { return slots_; }
    // The most hashes that ever ran at once, and how many had to wait: what an
    // operator (and a test) looks at to see the bound hold.
    size_t peak() const;
    size_t waited() const;
    size_t passes() const;  // hashes run in all

private:
    void Enter();
    void Leave();

    const size_t slots_;
    mutable std::mutex mutex_;
    std::condition_variable free_;
    size_t running_ = 0, peak_ = 0, waited_ = 0, passes_ = 0;
};

}  // namespace cloud
