#pragma once
// The game's software mixer: named groups under a master, exposed decibel
// parameters, and the mix itself (resampling, volume, group gain, then a soft
// limiter, or the true-peak limiter when asked for) into interleaved float
// stereo at 44.1 kHz.
//
// Threading and time: the mixer and every source live on the main loop. Audio
// time moves only when the mixer is asked for frames, once per frame, by the
// output device (AudioDevice::Pump):
//   - in the window, the device renders as many frames as the sound card has
//     consumed since the last frame into a ring that its callback drains, so
//     sources follow the card's clock and the audio thread never sees them;
//   - headless, the null device advances by the engine's real step, so a run
//     with a fixed step plays out the same every time.
// A source that reaches the end of its clip stops inside Render/Advance; the
// game sees it as not playing from the next Update on.
//
// Lifetime: sources attach themselves when given an output group and detach
// when destroyed; a mixer that goes first cuts its sources loose (they stop
// and play nothing until routed again).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/audio/AudioMixerGroup.h"
#include "platform/engine/audio/PeakLimiter.h"

namespace engine {

class AudioSource;

class AudioMixer {
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    AudioMixerGroup& master() { return *groups_.front(); }
    // A group under the master; the existing one when the name is taken.
    AudioMixerGroup& AddGroup(std::string name);
    // Groups whose path ("Master/Music") contains `subPath`, master first, then
    // in the order they were added. Empty when none matches.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath) const;

    // An exposed parameter is a name for one group's volume, in decibels.
    void ExposeVolume(std::string parameter, AudioMixerGroup& group);
    // False (and nothing changes) for an unknown name or NaN; otherwise the
    // level is kept inside [-80, 20] dB, -80 being silence.
    bool SetFloat(std::string_view parameter, float db);
    bool GetFloat(std::string_view parameter, float& db) const;

    // Mixes `frames` frames into `out` (2 * frames floats), replacing what was there.
    void Render(float* out, size_t frames);
    // The final mix goes through a look-ahead limiter that holds its true peak
    // under -1 dBFS (PeakLimiter), instead of the soft limiter. It delays the
    // sound by a millisecond and a half, nothing else; what the app plays.
    void UseLimiter();
    const PeakLimiter* limiter() const { return limiter_.get(); }
    // Moves every source on by `frames` frames without producing sound.
    void Advance(size_t frames);

    uint64_t framesElapsed() const { return framesElapsed_; }
    size_t sourceCount() const { return sources_.size(); }

private:
    friend class AudioSource;
    void Attach(AudioSource& source);
    void Detach(AudioSource& source);
    AudioMixerGroup* FindExposed(std::string_view parameter) const;
    // Applies activation changes (a deactivated source stops, play-on-awake
    // starts); true when the source should sound in this block.
    bool Prepare(AudioSource& source);
    float GainOf(const AudioSource& source) const;

    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;  // [0] is the master
    std::vector<std::pair<std::string, AudioMixerGroup*>> exposed_;
    std::vector<AudioSource*> sources_;  // attach order: the mix sums in this order
    uint64_t framesElapsed_ = 0;
    std::unique_ptr<PeakLimiter> limiter_;
};

}  // namespace engine
