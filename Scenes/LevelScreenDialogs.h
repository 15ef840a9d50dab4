#pragma once
// The level's dialogs on the kept canvas: the settings panel, the level
// complete and the level failed dialogs, all hidden at the start.
#include <vector>

#include "Scenes/GameResources.h"
#include "Scenes/LevelScreenWidgets.h"

namespace Scenes {

// The controls the in-level screen controller is wired to.
struct DialogWidgets {
    engine::ui::Button* nextLevel = nullptr;
    engine::ui::Button* restart = nullptr;
    engine::ui::Button* closeSettings = nullptr;
    engine::ui::Button* openControls = nullptr;
    std::vector<engine::ui::Button*> menuButtons;
    engine::ui::Toggle* music = nullptr;
    engine::ui::Toggle* sounds = nullptr;
    engine::ui::Slider* musicVolume = nullptr;
    engine::ui::Slider* soundsVolume = nullptr;
};

DialogWidgets BuildDialogs(ScreenBuilder& b, engine::GameObject& canvas, const GameResources& resources);

}  // namespace Scenes
