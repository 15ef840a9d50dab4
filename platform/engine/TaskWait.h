#pragma once
// Waiting for a Task inside a timed routine:
//
//   const auto request = service.RequestReviewFlow();
//   auto done = engine::WaitForTask(request);
//   co_await done;
//
// The predicate holds its own copy of the task (a task is a handle to shared
// state) and is made here, outside the coroutine: GCC 12 miscompiles lambdas
// that capture coroutine locals, and temporaries with destructors inside a
// co_await expression. Keep the awaitable in a named variable, as above.
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"

namespace engine {

template <class T>
WaitUntil WaitForTask(const Task<T>& task) {
    return WaitUntil([task] { return task.IsCompleted(); });
}

}  // namespace engine
