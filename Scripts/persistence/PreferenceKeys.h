#pragma once
// The only keys the game keeps in the preference store, with the value each
// reader assumes while the key is absent.
#include <cstdint>

class PreferenceKeys {
public:
    static constexpr const char* kMusicVolume = "MusicVolume";  // float, slider value
    static constexpr const char* kSoundVolume = "SoundVolume";  // float, slider value
    static constexpr const char* kMusicOn = "MusicOn";          // integer, 1 on (the default), 0 off
    static constexpr const char* kSoundOn = "SoundOn";          // integer, 1 on (the default), 0 off
    static constexpr const char* kLaunchCount = "LaunchCount";  // 32-bit integer
    static constexpr const char* kFullscreen = "Fullscreen";    // integer, 1 fills the screen
    static constexpr const char* kReduceMotion = "ReduceMotion";  // integer, 1: no slides or shakes
    static constexpr const char* kControls = "Controls";        // string, the bindings as JSON
    static constexpr const char* kSecondControls = "ControlsPlayerTwo";  // string, player two's bindings as JSON
    static constexpr const char* kRepeatDelay = "RepeatDelayMs";        // integer, 0 to 500
    static constexpr const char* kRepeatInterval = "RepeatIntervalMs";  // integer, 30 to 300
    static constexpr const char* kTurnBack = "TurnBackEnabled";  // integer, 1 on
    static constexpr const char* kHardDrop = "HardDropEnabled";  // integer, 1 on
    static constexpr const char* kTouchPad = "TouchPad";         // integer, 0 while touched, 1 always, 2 never

    static constexpr float kDefaultVolume = 1.0f;
    static constexpr int32_t kDefaultLaunchCount = 0;
};
