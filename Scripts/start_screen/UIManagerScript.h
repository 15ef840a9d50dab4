#pragma once
// The start screen controller. This first version only holds the Resume
// button's state, which the save controller sets.
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class UIManagerScript : public engine::Component {
public:
    static inline engine::Instance<UIManagerScript> _instance;

    void Awake() override { _instance = this; }

    void ShowResumeButton(bool show) { _resumeShown = show; }
    bool resumeShown() const { return _resumeShown; }

private:
    bool _resumeShown = false;
};
