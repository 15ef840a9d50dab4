#pragma once
// The player's control settings in the preference store: the key and button
// of each action, the sideways repeat timing, the optional actions and
// whether the touch pad shows. Read once when the settings holder is made,
// written as each control changes.
//
// The store is a file the player can edit: a value that is out of range or
// unreadable is dropped with one line in the log, and the default stands.
#include "Scripts/playfield/LevelSettingsManager.h"
#include "platform/engine/Input.h"
#include "platform/engine/Preferences.h"

namespace ControlPreferences {

// Into the holder and the input's bindings.
void Load(const engine::Preferences& prefs, LevelSettingsManager& settings, engine::Input& input);
void StoreTiming(engine::Preferences& prefs, const LevelSettingsManager& settings);
void StoreOptions(engine::Preferences& prefs, const LevelSettingsManager& settings);
// Under the key of the table's player.
void StoreBindings(engine::Preferences& prefs, const engine::ControlBindings& bindings);
// Player two's table (a match's side two); its defaults when none is stored
// or the stored one is unreadable.
engine::ControlBindings LoadSecondPlayer(const engine::Preferences& prefs);

}  // namespace ControlPreferences
