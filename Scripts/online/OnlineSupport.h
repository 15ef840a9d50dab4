#pragma once
// Small pieces the online controller's routines share.
#include "Scripts/start_screen/UIManagerScript.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/services/AuthUser.h"

struct SignedInUser;

namespace online {

// The service wait: once per frame, whether the request has completed.
template <class T>
engine::WaitUntil Completion(const engine::Task<T>& task) {
    return engine::WaitUntil([task] { return task.IsCompleted(); });
}

// The start screen of the loaded scene, if there is one.
inline UIManagerScript* StartScreen() { return UIManagerScript::_instance.get(); }

}  // namespace online
