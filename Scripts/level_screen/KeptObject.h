#pragma once
// The shared body of the components that keep their object across scene
// loads: the first copy becomes the class's `_instance` and its object stays;
// later copies (from a reloaded scene) remove their own object. An instance
// whose object was destroyed counts as absent, so the next copy takes over.
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

template <class Derived>
class KeptObject : public engine::Component {
public:
    KeptObject() {
        needsUpdate_ = false;
        needsStart_ = false;
    }
    static inline engine::Instance<Derived> _instance;
    void Awake() override {
        if (_instance) {
            engine().Destroy(&gameObject());
            return;
        }
        _instance = static_cast<Derived*>(this);
        engine().DontDestroyOnLoad(&gameObject());
    }
};
