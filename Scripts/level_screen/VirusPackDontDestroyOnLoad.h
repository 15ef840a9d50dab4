#pragma once
// Keeps the virus counters (tag "VirusPack") for the whole run of play: the first copy stays, later copies remove themselves.
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class VirusPackDontDestroyOnLoad : public engine::Component {
public:
    VirusPackDontDestroyOnLoad() { needsUpdate_ = false; needsStart_ = false; }
    static inline engine::Instance<VirusPackDontDestroyOnLoad> _instance;
    void Awake() override {
        if (_instance) {
            engine().Destroy(&gameObject());
            return;
        }
        _instance = this;
        engine().DontDestroyOnLoad(&gameObject());
    }
};
