#pragma once
// Failures on demand, for tests: the next request of an operation fails with
// a code and text, is cancelled, never completes, or answers late (after a
// time, or when the test opens a gate). Operation names:
//   auth.signIn auth.signInWithCredential auth.createUser auth.updateDisplayName
//   auth.updateEmail auth.updatePassword auth.deleteUser auth.sendPasswordReset auth.confirmPasswordReset
//   db.set db.remove db.get db.getOrdered db.scoreboard
//   social.init social.login social.graph
// A rule may name one operation, a family ("db.") or every one ("*").
// Thread-safe: rules are set by the test, taken by the request that starts.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// A hold the test lets go of: a request held by it runs at once, then keeps
// its answer until the test opens the gate. The counts let the test wait for
// "the request has run" and "its answer is on the main thread's queue"
// instead of guessing with sleeps.
class FaultGate {
public:
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    int Held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    int Released() const {
        std::lock_guard lock(mutex_);
        return released_;
    }

    // The request's side: its work is done; waits for the gate (a test that
    // never opens it lets go after a minute, so a failed test cannot hang).
    void Hold() {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [&] { return open_; });
    }
    // Its answer has been posted to the main thread.
    void Passed() {
        std::lock_guard lock(mutex_);
        ++released_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int held_ = 0, released_ = 0;
};

struct Fault {
    enum class Kind { Fail, Cancel, Hang, Delay, Held };
    Kind kind = Kind::Fail;
    int code = 1;
    std::string message = "Injected failure";
    int delayMs = 0;  // Delay: the request runs at once, its answer is held back this long
    std::shared_ptr<FaultGate> gate;  // Held: the request runs at once, its answer waits for the gate

    static Fault Fail(int code, std::string message) { return {Kind::Fail, code, std::move(message), 0, nullptr}; }
    static Fault Cancel() { return {Kind::Cancel, 0, "", 0, nullptr}; }
    static Fault Hang() { return {Kind::Hang, 0, "", 0, nullptr}; }
    static Fault Delay(int ms) { return {Kind::Delay, 0, "", ms, nullptr}; }
    static Fault Held(std::shared_ptr<FaultGate> gate) { return {Kind::Held, 0, "", 0, std::move(gate)}; }
};

class FaultInjector {
public:
    // `times` < 0: until cleared.
    void Inject(std::string operation, Fault fault, int times = 1) {
        std::lock_guard lock(mutex_);
        rules_.push_back({std::move(operation), std::move(fault), times});
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        rules_.clear();
    }
    // Every request fails as if the network were down while set.
    void SetOffline(bool offline) {
        std::lock_guard lock(mutex_);
        offline_ = offline;
    }
    bool Offline() const {
        std::lock_guard lock(mutex_);
        return offline_;
    }

    std::optional<Fault> Take(const std::string& operation) {
        std::lock_guard lock(mutex_);
        for (auto it = rules_.begin(); it != rules_.end(); ++it) {
            if (!Matches(it->operation, operation)) continue;
            Fault f = it->fault;
            if (it->times > 0 && --it->times == 0) rules_.erase(it);
            return f;
        }
        return std::nullopt;
    }

private:
    static bool Matches(const std::string& rule, const std::string& op) {
        if (rule == "*" || rule == op) return true;
        return !rule.empty() && rule.back() == '.' && op.rfind(rule, 0) == 0;
    }
    struct Rule {
        std::string operation;
        Fault fault;
        int times;
    };
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    bool offline_ = false;
};

}  // namespace services
