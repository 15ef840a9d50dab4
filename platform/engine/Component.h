#pragma once
// Component: the unit of game behaviour, attached to a GameObject.
//
// Lifecycle hooks (all on the main loop; never throw out of them):
// - Awake(): once, when the component is created (for a template or scene,
//   after the whole hierarchy exists; for an inactive object, when it first
//   becomes active). Look things up here; other objects may not have started.
// - Start(): once, in the first frame in which the component is enabled, its
//   object active and not condemned, before any Update of that frame.
// - Update(): every frame while enabled, active and started. Read the frame's
//   game-time step from engine().deltaTime(); it is 0 while the time scale is 0.
// - OnLevelWasLoaded(scene): after every scene load, on active objects.
// - OnDestroy(): when the object is removed at the end of a frame (or when a
//   scene load clears it). Do not create objects here.
// - OnApplicationQuit(): once, on every live component, when the app quits.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnLevelWasLoaded(const std::string& /*scene*/) {}
    virtual void OnDestroy() {}
    // When the app is about to quit (the window closes, the runner ends).
    virtual void OnApplicationQuit() {}

    GameObject& gameObject() const { return *object_; }
    // Defined in GameObject.h (inline: every component asks, every frame).
    inline Transform& transform() const;
    inline Engine& engine() const;

    bool enabled = true;
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Timed routines owned by this component (they end with its object).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Named delayed calls: Invoke("Name", seconds of game time) runs the
    // operation registered under that name with DefineInvokable.
    void DefineInvokable(std::string name, std::function<void()> fn);
    void Invoke(std::string_view name, float delaySeconds);
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

protected:
    // Components that only hold data clear these, so the frame skips them.
    bool needsStart_ = true;
    bool needsUpdate_ = true;
    // For a component that learns in Awake (or later) that its Update has
    // nothing more to do, ever: from the next frame the loop no longer visits it.
    void StopUpdates();

private:
    friend class Engine;
    friend class GameObject;

    GameObject* object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool removed_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> invokables_;
};

}  // namespace engine
