#pragma once
// The start screen's Versus dialog ("VersusUI"), hidden until the menu's
// Versus button opens it.
#include "Scripts/start_screen/VersusDialog.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"

namespace Scenes {

VersusDialog& BuildVersusDialog(engine::Engine& e, engine::GameObject& canvas, engine::Preferences* preferences);

}  // namespace Scenes
