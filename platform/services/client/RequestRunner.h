#pragma once
// Runs requests on a few worker threads and completes their tasks on the main
// loop: a finished job posts its completion to the MainThreadQueue, which the
// engine drains each frame. Injected faults are applied here, before a request
// starts. The queue must outlive the runner; the runner joins its workers when
// it is destroyed and cancels jobs that never started. With no worker threads
// a request runs inside the call that starts it (still completing through the
// queue): a headless run then completes every request in the same frame
// whatever the machine's speed, so it replays exactly.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/services/FaultInjector.h"

namespace services {

// What a job hands back: a value or an error, plus state changes to make on
// the main loop just before the task completes.
template <class T>
struct Completion {
    std::optional<T> value;
    std::optional<engine::TaskError> error;
    std::function<void()> onMain;

    static Completion Ok(T v, std::function<void()> then = {}) { return {std::move(v), std::nullopt, std::move(then)}; }
    static Completion Fail(engine::TaskError e) { return {std::nullopt, std::move(e), {}}; }
};

class RequestRunner {
public:
    RequestRunner(engine::MainThreadQueue& queue, FaultInjector& faults, size_t threads);
    ~RequestRunner();
    RequestRunner(const RequestRunner&) = delete;
    RequestRunner& operator=(const RequestRunner&) = delete;

    // `asResult`, when given, turns a failure into a value (the social kit
    // reports failures inside its results).
    template <class T>
    engine::Task<T> Run(const std::string& operation, std::function<Completion<T>()> work,
                        std::function<T(const engine::TaskError&)> asResult = {}) {
        engine::Task<T> task;
        auto finish = [task, asResult](Completion<T> c) {
            if (c.onMain) c.onMain();
            if (c.value) task.SetResult(std::move(*c.value));
            else if (asResult) task.SetResult(asResult(*c.error));
            else task.SetError(std::move(*c.error));
        };
        std::optional<Fault> fault = faults_.Take(operation);
        int holdBackMs = 0;
        std::shared_ptr<FaultGate> gate;
        if (fault && fault->kind == Fault::Kind::Delay) {
            holdBackMs = fault->delayMs;
            fault.reset();
        } else if (fault && fault->kind == Fault::Kind::Held) {
            gate = fault->gate;
            fault.reset();
        }
        if (fault) {
            if (fault->kind == Fault::Kind::Hang) return task;
            if (fault->kind == Fault::Kind::Cancel) {
                queue_.Post([task] { task.SetCanceled(); });
                return task;
            }
            auto err = engine::TaskError{fault->code, fault->message};
            queue_.Post([finish, err] { finish(Completion<T>::Fail(err)); });
            return task;
        }
        Enqueue([this, finish, holdBackMs, gate, work = std::move(work)] {
            auto c = std::make_shared<Completion<T>>(work());
            if (holdBackMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(holdBackMs));
            if (gate) gate->Hold();
            queue_.Post([finish, c] { finish(std::move(*c)); });
            if (gate) gate->Passed();
        },
                [this, task] { queue_.Post([task] { task.SetCanceled(); }); });
        return task;
    }

    // A task that fails on the next drain, for requests refused before they start.
    template <class T>
    engine::Task<T> FailLater(engine::TaskError error) {
        engine::Task<T> task;
        queue_.Post([task, error] { task.SetError(error); });
        return task;
    }

    void PostToMain(std::function<void()> fn) { queue_.Post(std::move(fn)); }

private:
    struct Job {
        std::function<void()> run;
        std::function<void()> cancel;
    };
    void Enqueue(std::function<void()> run, std::function<void()> cancel);
    void WorkerLoop();

    engine::MainThreadQueue& queue_;
    FaultInjector& faults_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace services
