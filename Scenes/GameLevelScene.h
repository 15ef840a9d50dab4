#pragma once
// The level scene "GameLevel": the playfield with its templates, and the
// screen and controllers around it.
#include <memory>

#include "Scenes/GameResources.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"

class LevelSettingsManager;

namespace Scenes {

inline constexpr const char* kGameLevel = "GameLevel";
inline constexpr const char* kStartScene = "StartScene";

inline constexpr int kFieldWidth = 8;
inline constexpr int kFieldHeight = 16;

void BuildGameLevel(engine::Engine& engine, const GameResources& resources);

// The settings holder normally comes from the start screen; a level launched
// on its own (the headless runner, tests) makes one with these settings.
// With preferences, the player's control settings come with it.
LevelSettingsManager& CreateLevelSettings(engine::Engine& engine, float virusLevel, int speedLevel, bool sixColours,
                                          const engine::Preferences* preferences = nullptr);

// Registers every scene of the game with the engine; the scenes keep the resources.
void RegisterScenes(engine::Engine& engine, std::shared_ptr<const GameResources> resources);

}  // namespace Scenes
