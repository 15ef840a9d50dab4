#pragma once
// Where one source is in its clip, and how it steps through it. The mixer
// owns the stepping; the source only starts, stops and pauses.
//
// The position is fixed-point (32.32 frames of the clip), so stepping N frames
// at once (headless) lands exactly where rendering N frames one by one (the
// device) lands: a run without sound plays out like a run with it.
#include <cstddef>
#include <cstdint>

#include "platform/engine/AudioClip.h"

namespace engine {

struct VoiceState {
    uint64_t position = 0;  // 32.32 fixed-point frames into the clip
    bool playing = false;
    bool paused = false;
    float lastGain = -1;   // gain at the end of the last block; negative: none yet (no ramp in)
    bool wasActive = false;  // its object was active at the last mix
};

inline constexpr int kVoiceFractionBits = 32;
inline constexpr float kPitchMin = 0.0f;
inline constexpr float kPitchMax = 3.0f;

// A clip the mixer can step through: some frames, a rate, at least one channel,
// and not so long that its end overflows the fixed-point position.
bool ClipPlayable(const AudioClip* clip);

// Position increment per output frame for this clip and pitch (pitch clamped
// to [0, 3]; 0 holds the voice where it is).
uint64_t VoiceStep(const AudioClip& clip, float pitch);

// Adds `frames` output frames of the voice, scaled by a gain that ramps from
// the last block's gain to `gain`, into interleaved stereo `out`. A voice that
// reaches its end stops there (or wraps when looping).
void MixVoice(VoiceState& voice, const AudioClip& clip, uint64_t step, bool loop, float gain, float* out,
              size_t frames);

// The same movement without producing sound.
void AdvanceVoice(VoiceState& voice, const AudioClip& clip, uint64_t step, bool loop, float gain, size_t frames);

void StopVoice(VoiceState& voice);

}  // namespace engine
