#pragma once
// Timed routines: C++20 coroutines owned by a component.
//
//   engine::Routine Blink() {
//       co_await engine::WaitForSeconds(0.5f);   // game time; frozen while the time scale is 0
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([this] { return done_; });
//   }
//   handle = StartRoutine(Blink());
//
// Caveats, as they bite:
// - Starting a routine runs its first step at once, inside the caller.
// - A wait never ends in the frame it began; routines resume in the frame's
//   routine phase (after every Update), in the order they were started.
// - The routine's frame captures `this` of its component: it is destroyed,
//   without running further, when the owning object is removed. Never hand a
//   routine references to objects it does not own without checking them
//   (ObjectRef) after each wait.
// - StopRoutine() ends it for good; a stopped routine never runs its later steps.
// - Exceptions must not leave a routine (game logic never throws across a frame).
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/engine/Coroutine.h"

namespace engine {

class Engine;

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, Until };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;                 // game or real clock value at which the wait ends
    uint64_t setInFrame = 0;          // frame in which the wait began
    std::function<bool()> predicate;  // for WaitKind::Until
};

class Routine {
public:
    struct promise_type {
        Engine* engine = nullptr;  // set by the engine before the first step
        RoutineWait wait;

        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine to its new owner (the engine).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine; stale handles are harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
// Fills in the wait of the suspending routine; defined by the engine.
void BeginWait(Routine::promise_type& promise, WaitKind kind, double seconds, std::function<bool()> predicate);
}  // namespace detail

struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::GameSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::RealSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::BeginWait(h.promise(), WaitKind::Until, 0, std::move(predicate)); }
    void await_resume() const noexcept {}
};

}  // namespace engine
