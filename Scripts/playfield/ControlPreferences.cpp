/*
 * Moves control settings between the preference store and the live objects. Loading range-checks
 * each stored number and parses the stored key table, falling back with a warning when either is
 * bad. The store functions write timing, options and bindings separately, so changing one group
 * leaves the other keys alone.
 */
#include "Scripts/playfield/ControlPreferences.h"

#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/Log.h"

namespace ControlPreferences {
namespace {

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

int StoredInt(const engine::Preferences& prefs, const char* key, int fallback, int lo, int hi) {
    // A key that was never stored is normal, so it takes the fallback without a warning.
    if (!prefs.HasKey(key)) return fallback;
    const int v = prefs.GetInt(key, fallback);
    if (InRange(v, lo, hi)) return v;
    engine::Debug::LogWarning(std::string("preference ") + key + " is out of range; using " + std::to_string(fallback));
    return fallback;
}

}  // namespace

void Load(const engine::Preferences& prefs, LevelSettingsManager& s, engine::Input& input) {
    using LSM = LevelSettingsManager;
    // Each value falls back on its own: a stored delay of -5 becomes the default delay while a
    // valid interval is kept.
    s.SetRepeatTiming(StoredInt(prefs, PreferenceKeys::kRepeatDelay, LSM::kDefaultRepeatDelayMs, 0, LSM::kMaxRepeatDelayMs),
                      StoredInt(prefs, PreferenceKeys::kRepeatInterval, LSM::kDefaultRepeatIntervalMs,
                                LSM::kMinRepeatIntervalMs, LSM::kMaxRepeatIntervalMs));
    s._turnBackEnabled = StoredInt(prefs, PreferenceKeys::kTurnBack, 0, 0, 1) == 1;
    s._hardDropEnabled = StoredInt(prefs, PreferenceKeys::kHardDrop, 0, 0, 1) == 1;
    // The range check comes before the cast, so only 0 to 2 reach the enum. A new mode needs the
    // upper bound raised, or its stored value would load as 0.
    s._touchPad = static_cast<LSM::TouchPad>(StoredInt(prefs, PreferenceKeys::kTouchPad, 0, 0, 2));
    // Returning here keeps the input's current bindings. Settings loaded after this point would be
    // skipped whenever no table is stored.
    if (!prefs.HasKey(PreferenceKeys::kControls)) return;
    // Parsing works on a copy, so text that fails partway cannot leave the live table half
    // changed.
    engine::ControlBindings bindings = input.bindings();
    if (std::string why = bindings.FromText(prefs.GetString(PreferenceKeys::kControls)); !why.empty()) {
        engine::Debug::LogWarning(why + "; using the default controls");
        return;
    }
    input.bindings() = bindings;
}

void StoreTiming(engine::Preferences& prefs, const LevelSettingsManager& s) {
    prefs.SetInt(PreferenceKeys::kRepeatDelay, s._repeatDelayMs);
    prefs.SetInt(PreferenceKeys::kRepeatInterval, s._repeatIntervalMs);
}

void StoreOptions(engine::Preferences& prefs, const LevelSettingsManager& s) {
    prefs.SetInt(PreferenceKeys::kTurnBack, s._turnBackEnabled ? 1 : 0);
    prefs.SetInt(PreferenceKeys::kHardDrop, s._hardDropEnabled ? 1 : 0);
    // The enum's number is what gets stored, so renumbering TouchPad would change the meaning of
    // existing preferences.
    prefs.SetInt(PreferenceKeys::kTouchPad, static_cast<int>(s._touchPad));
}

void StoreBindings(engine::Preferences& prefs, const engine::ControlBindings& bindings) {
    prefs.SetString(bindings.player() == 1 ? PreferenceKeys::kSecondControls : PreferenceKeys::kControls,
                    bindings.ToText());
}

engine::ControlBindings LoadSecondPlayer(const engine::Preferences& prefs) {
    engine::ControlBindings bindings = engine::ControlBindings::Defaults(1);
    if (!prefs.HasKey(PreferenceKeys::kSecondControls)) return bindings;
    if (std::string why = bindings.FromText(prefs.GetString(PreferenceKeys::kSecondControls)); !why.empty())
        engine::Debug::LogWarning(why + "; using player two's default controls");
    return bindings;
}

}  // namespace ControlPreferences
