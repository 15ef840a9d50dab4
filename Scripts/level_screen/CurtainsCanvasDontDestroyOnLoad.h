#pragma once
// Keeps the curtain canvas for as long as the app runs: the first copy stays, later copies remove themselves.
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class CurtainsCanvasDontDestroyOnLoad : public engine::Component {
public:
    CurtainsCanvasDontDestroyOnLoad() { needsUpdate_ = false; needsStart_ = false; }
    static inline engine::Instance<CurtainsCanvasDontDestroyOnLoad> _instance;
    void Awake() override {
        if (_instance) {
            engine().Destroy(&gameObject());
            return;
        }
        _instance = this;
        engine().DontDestroyOnLoad(&gameObject());
    }
};
