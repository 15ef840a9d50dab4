#pragma once
// Class-level instances that live in the engine's singletons registry.
//
//   class ScoreManager : public engine::Component {
//   public:
//       static inline engine::Instance<ScoreManager> _instance;
//   };
//
// `_instance` reads like a static field, but holds no state itself: the
// current engine keeps it, and an instance whose object was destroyed reads
// as absent (null). Each test's engine therefore starts with no instances.
#include <typeindex>

#include "platform/engine/Engine.h"

namespace engine {

template <class T>
class Instance {
public:
    T* get() const {
        Engine* e = Engine::CurrentOrNull();
        return e ? static_cast<T*>(e->GetSingleton(Slot())) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }
    Instance& operator=(T* component) {
        if (Engine* e = Engine::CurrentOrNull()) e->SetSingleton(Slot(), component);
        return *this;
    }

private:
    static size_t Slot() {
        static const size_t slot = Engine::SingletonSlot(std::type_index(typeid(T)));
        return slot;
    }
};

// The persistent singleton: when there is no live instance, `self` becomes it
// and its object is kept across scene loads; when another instance exists,
// `self`'s object is destroyed at the end of the frame (the caller's creation
// step goes on, but the copy never reaches its first frame).
// Returns true when `self` is the kept instance.
template <class T>
bool ClaimPersistentInstance(T& self) {
    T* current = T::_instance.get();
    if (!current) {
        T::_instance = &self;
        self.engine().DontDestroyOnLoad(&self.gameObject());
        return true;
    }
    if (current != &self) {
        self.engine().Destroy(&self.gameObject());
        return false;
    }
    return true;
}

// With more than one instance of T loaded, destroys the object of every one
// whose `_initialized` is still false (a fresh copy that came with a reloaded scene).
template <class T>
void DestroyUninitializedDuplicates(Engine& engine) {
    auto all = engine.FindObjectsOfType<T>(true);
    if (all.size() <= 1) return;
    for (T* t : all)
        if (!t->_initialized) engine.Destroy(&t->gameObject());
}

}  // namespace engine
