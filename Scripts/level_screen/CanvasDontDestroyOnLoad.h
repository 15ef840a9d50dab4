#pragma once
// Keeps a canvas of the level scene for the whole run of play: the first copy stays, later copies remove themselves.
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class CanvasDontDestroyOnLoad : public engine::Component {
public:
    CanvasDontDestroyOnLoad() { needsUpdate_ = false; needsStart_ = false; }
    static inline engine::Instance<CanvasDontDestroyOnLoad> _instance;
    void Awake() override {
        if (_instance) {
            engine().Destroy(&gameObject());
            return;
        }
        _instance = this;
        engine().DontDestroyOnLoad(&gameObject());
    }
};
