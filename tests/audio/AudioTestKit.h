#pragma once
// Small clips and the game's mixer layout for the audio tests.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"

namespace audiotest {

// A mono clip whose frame i holds 0.5 * i / frames: every position is recognisable
// and the whole clip stays below the limiter's knee.
inline std::shared_ptr<const engine::AudioClip> Ramp(size_t frames, int rate = 44100) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = "ramp";
    c->sampleRate = rate;
    c->channels = 1;
    for (size_t i = 0; i < frames; ++i) c->samples.push_back(0.5f * static_cast<float>(i) / static_cast<float>(frames));
    return c;
}

inline float RampAt(size_t frames, double position) { return static_cast<float>(0.5 * position / static_cast<double>(frames)); }

// A constant clip, `channels` wide (stereo: left `value`, right -`value`).
inline std::shared_ptr<const engine::AudioClip> Level(size_t frames, float value, int channels = 1, int rate = 44100) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = "level";
    c->sampleRate = rate;
    c->channels = channels;
    for (size_t i = 0; i < frames; ++i) {
        c->samples.push_back(value);
        if (channels > 1) c->samples.push_back(-value);
    }
    return c;
}

inline std::shared_ptr<const engine::AudioClip> Seconds(double seconds, float value = 0.1f) {
    return Level(static_cast<size_t>(seconds * 44100), value);
}

// Groups "Music" and "Sounds" with "MusicVol" and "SoundsVol" exposed, as the game sets them up.
inline void GameLayout(engine::AudioMixer& mixer) {
    mixer.ExposeVolume("MusicVol", mixer.AddGroup("Music"));
    mixer.ExposeVolume("SoundsVol", mixer.AddGroup("Sounds"));
}

// Renders `frames` frames and returns them (interleaved stereo).
inline std::vector<float> RenderFrames(engine::AudioMixer& mixer, size_t frames) {
    std::vector<float> out(frames * 2);
    mixer.Render(out.data(), frames);
    return out;
}

}  // namespace audiotest
