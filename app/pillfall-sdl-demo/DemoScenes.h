#pragma once
// Two scenes for looking at the front end: "Widgets" (every widget of the
// kit, the touch pad) and "World" (sprites, animation, rotation, depth).
#include "platform/engine/Engine.h"

namespace demo {

struct DemoSettings {
    float curtainCutOff = 1.2f;  // below 1.1 the curtain shows
    bool focusField = false;     // start with text in the e-mail field, focused
};

void RegisterDemoScenes(engine::Engine& engine, DemoSettings settings);

}  // namespace demo
