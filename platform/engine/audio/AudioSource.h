#pragma once
// A player of one clip on a game object, routed into a group of a mixer.
//
// Play starts the clip from its beginning, cutting off what was playing.
// Pause holds the position; a paused source is not playing. A one-shot stops
// by itself at its end; a looping one wraps without a gap. Volume, pitch and
// mute may change while it plays and apply from the next block of the mix.
// Deactivating the object (or disabling the source) stops it; reactivating
// plays it again when `playOnAwake` is set (the next time audio advances).
//
// The mixer moves the position (see AudioMixer.h): a source without an output
// group cannot play.
#include <cstdint>
#include <memory>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/audio/AudioVoice.h"

namespace engine {

class AudioMixerGroup;

class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;
    void OnDestroy() override;

    float volume = 1;  // 0 to 1
    float pitch = 1;   // 0 to 3; 2 plays twice as fast and an octave up
    bool loop = false;
    bool mute = false;  // plays on, silently
    bool playOnAwake = false;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // A new clip stops the source.
    void SetClip(std::shared_ptr<const AudioClip> clip);

    AudioMixerGroup* output() const { return output_; }
    // Routes the source into `group` (null: nowhere, which stops it).
    void SetOutput(AudioMixerGroup* group);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return voice_.playing && !voice_.paused; }
    bool isPaused() const { return voice_.playing && voice_.paused; }

    // Position in the clip, in frames and in seconds (0 when stopped).
    uint64_t timeSamples() const;
    double time() const;
    // Moves the position (kept inside the clip); playing or not stays as it was.
    void SetTimeSamples(uint64_t frame);

private:
    friend class AudioMixer;
    void Unroute();
    void WarnOnce(const char* why);

    std::shared_ptr<const AudioClip> clip_;
    AudioMixerGroup* output_ = nullptr;
    VoiceState voice_;
    bool warned_ = false;
};

}  // namespace engine
