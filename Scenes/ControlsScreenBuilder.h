#pragma once
// The Controls screen's widgets, one layout for the menu and the pause panel.
#include "Scripts/controls/ControlsScreen.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"

namespace Scenes {

// Built hidden under `canvas`; the caller says where Back leads (onClosed)
// and opens it with ControlsScreen::Open.
ControlsScreen& BuildControlsScreen(engine::Engine& engine, engine::GameObject& canvas, engine::Preferences* preferences);

}  // namespace Scenes
