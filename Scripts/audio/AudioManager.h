#pragma once
// The sound player: every piece of music and every effect, by name. A
// persistent singleton for the app's whole run; everything else calls it
// through `_instance`.
//
// It keeps music going without a gap: each frame, if no music entry plays, it
// starts the theme while the start screen exists and a random level track
// otherwise. The switches only silence (a muted track still counts as
// playing); the levels set the mixer's "MusicVol" and "SoundsVol".
//
// The lists are fixed once the manager is created: entries hold their sources
// and `_virusHitSound` points into `_sounds`.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/audio/Sound.h"
#include "platform/engine/Component.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/audio/AudioMixer.h"

class AudioManager : public engine::Component {
public:
    static inline engine::Instance<AudioManager> _instance;

    // Set in the scene.
    std::vector<Sound> _music;   // [0] is "StartTheme", then the level tracks
    std::vector<Sound> _sounds;  // the effects
    engine::AudioMixer* mixer = nullptr;  // owned by the app; outlives the manager
    engine::Preferences* preferences = nullptr;  // owned by the app; null: the switches are not kept

    // What the manager asks of the screens, wired by the scene so that audio
    // does not depend on them. Both must only look things up (through the
    // screens' `_instance`), never hold on to scene objects. Unset reads as false.
    //   startScreenExists: the start screen controller exists.
    //   hitAnimationsStopped: the in-level screen controller exists and none of
    //   its virus counters is in its hit animation.
    std::function<bool()> startScreenExists;
    std::function<bool()> hitAnimationsStopped;

    bool _isMusicPlaying = false;
    Sound* _virusHitSound = nullptr;
    bool _isMusicOn = true;
    bool _isSoundsOn = true;
    int32_t _prevMusicNumber = 1;

    // Creation: claims the kept instance, then gives every entry its source.
    void Awake() override;
    // First frame: listens for scene loads (the theme after each "StartScene").
    void Start() override;
    // Every frame: the music check, then the "VirusHit" stop.
    void Update() override;

    void PlaySound(std::string_view name);
    // The same, pitched up for step `chainStep` (1, 2, ...) of a chain of
    // clears: a scale step higher each time, up to an octave. Step 1 (or less)
    // plays at the entry's own pitch. Pitch changes only the sound: the
    // source's clock runs faster, which nothing in play reads.
    void PlayChainSound(std::string_view name, int chainStep);
    static float ChainPitch(int chainStep);
    void PlayMusic(std::string_view name);
    void StopMusic();
    void PlayRandomMusic();

    void OffMusic();
    void OnMusic();
    void OffSounds();
    void OnSounds();
    // A switch as a toggle sets it: on or off, kept in the preference store
    // and written at once, so the next launch starts the same way.
    void SetMusicOn(bool on);
    void SetSoundsOn(bool on);
    // The switches as the store keeps them; a key that is absent (a file from
    // before they were kept) or holds anything but 0 or 1 reads as on.
    void LoadSwitches();

    void StopSounds();
    void PauseSounds();
    void ContinuePlaySounds();

    // Slider values from 0.0001 (-80 dB, silence) to 1 (0 dB).
    void SetMusicLevel(float sliderValue);
    void SetSFXLevel(float sliderValue);

private:
    void MakeSources(std::vector<Sound>& list, std::string_view group);
    void PlaySoundAtPitch(std::string_view name, float factor);
    void OnSceneLoaded(const std::string& scene);
    bool AnyMusicPlaying() const;
    static void SetVolumes(std::vector<Sound>& list, bool on);
};
