#pragma once
// A reference to a game object that knows when the object is gone.
// Holds a slot index and a generation: once the object is removed at the end
// of a frame, every ObjectRef to it reads as absent (null), as the game's
// "does it still exist" tests expect.
#include <cstdint>

namespace engine {

class Engine;
class GameObject;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const GameObject* obj);  // NOLINT: a reference is made from an object freely

    inline GameObject* get() const;  // defined in Engine.h (GameObject.h brings it): asked many times a frame
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { *this = ObjectRef(); }

    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const GameObject* o) const { return get() == o; }

private:
    Engine* engine_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// A reference to a component, absent once its object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c);  // NOLINT

    T* get() const { return object_.alive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }
    bool operator==(const T* o) const { return get() == o; }

private:
    ObjectRef object_;
    T* ptr_ = nullptr;
};

}  // namespace engine
