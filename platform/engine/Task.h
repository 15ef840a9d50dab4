#pragma once
// Task<T>: the result of an online request, polled once per frame by a routine
// (IsCompleted / IsFaulted / IsCanceled, then Result() or Error()).
//
// Background threads never touch game objects. A worker finishes a task by
// handing the completion to a MainThreadQueue; the engine drains that queue at
// the start of every frame, so a task's state only ever changes on the main loop.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct TaskError {
    int code = 0;          // the service's published error code; 0 when it gave none
    std::string message;   // readable text; never holds a secret
};

// Completions posted from any thread, run on the main loop.
class MainThreadQueue {
public:
    void Post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    // Runs everything posted so far; returns how many ran. Main loop only.
    size_t Drain() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(pending_);
        }
        for (auto& fn : batch) fn();
        return batch.size();
    }
    bool Empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

enum class TaskStatus { Running, Succeeded, Faulted, Canceled };

template <class T>
class Task {
public:
    struct State {
        TaskStatus status = TaskStatus::Running;
        std::optional<T> result;
        TaskError error;
    };

    Task() : state_(std::make_shared<State>()) {}

    bool IsCompleted() const { return state_->status != TaskStatus::Running; }
    bool IsFaulted() const { return state_->status == TaskStatus::Faulted; }
    bool IsCanceled() const { return state_->status == TaskStatus::Canceled; }
    bool Succeeded() const { return state_->status == TaskStatus::Succeeded; }
    TaskStatus Status() const { return state_->status; }
    const T& Result() const { return *state_->result; }
    const TaskError& Error() const { return state_->error; }

    // Completion, main loop only (a worker posts these through a MainThreadQueue).
    void SetResult(T value) const {
        if (IsCompleted()) return;
        state_->result = std::move(value);
        state_->status = TaskStatus::Succeeded;
    }
    void SetError(TaskError error) const {
        if (IsCompleted()) return;
        state_->error = std::move(error);
        state_->status = TaskStatus::Faulted;
    }
    void SetCanceled() const {
        if (IsCompleted()) return;
        state_->status = TaskStatus::Canceled;
    }

    static Task FromResult(T value) {
        Task t;
        t.SetResult(std::move(value));
        return t;
    }
    static Task FromError(TaskError error) {
        Task t;
        t.SetError(std::move(error));
        return t;
    }

private:
    std::shared_ptr<State> state_;
};

// For requests without a value.
struct Unit {};

}  // namespace engine
