#include "platform/engine/audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/AudioFormat.h"

namespace engine {
namespace {

constexpr uint64_t kFractionMask = (uint64_t{1} << kVoiceFractionBits) - 1;
constexpr float kFractionScale = 1.0f / 4294967296.0f;
constexpr size_t kRampFrames = 512;           // ~12 ms: long enough to hide a volume jump's click
constexpr size_t kMaxAdvanceChunk = size_t{1} << 20;  // keeps step * frames far from overflow
constexpr int kMaxClipRate = 384000;

uint64_t EndOf(const AudioClip& clip) { return static_cast<uint64_t>(clip.frames()) << kVoiceFractionBits; }

// Wraps or ends a voice that has run past its clip; false when it ended.
bool SettleAtEnd(VoiceState& voice, uint64_t end, bool loop) {
    if (voice.position < end) return true;
    if (loop) {
        voice.position %= end;
        return true;
    }
    StopVoice(voice);
    return false;
}

struct Frame {
    float l = 0, r = 0;
};

Frame ReadFrame(const float* data, int channels, size_t index) {
    const float* f = data + index * static_cast<size_t>(channels);
    return channels > 1 ? Frame{f[0], f[1]} : Frame{f[0], f[0]};
}

}  // namespace

bool ClipPlayable(const AudioClip* clip) {
    if (!clip || clip->channels < 1 || clip->sampleRate < 1 || clip->sampleRate > kMaxClipRate) return false;
    const size_t n = clip->frames();
    return n > 0 && n < (size_t{1} << 31);
}

uint64_t VoiceStep(const AudioClip& clip, float pitch) {
    if (!(pitch > kPitchMin)) return 0;
    pitch = std::min(pitch, kPitchMax);
    const double ratio = static_cast<double>(pitch) * clip.sampleRate / kOutputSampleRate;
    return static_cast<uint64_t>(std::llround(ratio * 4294967296.0));
}

void StopVoice(VoiceState& voice) {
    voice.playing = false;
    voice.paused = false;
    voice.position = 0;
}

namespace {

// The mixing loop over any way of reading a clip's frames.
template <class Read>
void MixFrames(VoiceState& voice, const AudioClip& clip, uint64_t step, bool loop, float gain, float* out, size_t frames,
               Read read) {
    const uint64_t end = EndOf(clip);
    const size_t n = clip.frames();
    const float from = voice.lastGain < 0 ? gain : voice.lastGain;
    const size_t ramp = from == gain ? 0 : std::min(frames, kRampFrames);
    voice.lastGain = gain;
    for (size_t i = 0; i < frames; ++i) {
        if (!SettleAtEnd(voice, end, loop)) return;
        const size_t index = static_cast<size_t>(voice.position >> kVoiceFractionBits);
        const uint64_t fraction = voice.position & kFractionMask;
        const Frame a = read(index);
        // Past the last frame a one-shot fades into silence; a loop into its first frame.
        // A whole-frame position needs no neighbour (a stream then reads each frame once).
        const Frame b = fraction == 0 ? a : index + 1 < n ? read(index + 1) : loop ? read(0) : Frame{};
        const float frac = static_cast<float>(fraction) * kFractionScale;
        const float g = i < ramp ? from + (gain - from) * static_cast<float>(i + 1) / static_cast<float>(ramp) : gain;
        out[2 * i] += (a.l + (b.l - a.l) * frac) * g;
        out[2 * i + 1] += (a.r + (b.r - a.r) * frac) * g;
        voice.position += step;
    }
    SettleAtEnd(voice, end, loop);
}

}  // namespace

void MixVoice(VoiceState& voice, const AudioClip& clip, uint64_t step, bool loop, float gain, float* out,
              size_t frames) {
    const int ch = clip.channels;
    if (clip.stream) {
        // Silence held at silence makes nothing: a muted stream only keeps its time.
        if (gain == 0.0f && voice.lastGain == 0.0f) {
            AdvanceVoice(voice, clip, step, loop, gain, frames);
            return;
        }
        StreamedSamples& stream = *clip.stream;
        MixFrames(voice, clip, step, loop, gain, out, frames, [&](size_t index) {
            const float* f = stream.Frame(index);
            return ch > 1 ? Frame{f[0], f[1]} : Frame{f[0], f[0]};
        });
        return;
    }
    const float* data = clip.sampleData();
    if (!data) {
        // Samples still to come (or none kept): time moves on in silence.
        if (clip.late) clip.late->Want();
        AdvanceVoice(voice, clip, step, loop, gain, frames);
        voice.lastGain = 0;  // the samples, once there, fade in rather than click in
        return;
    }
    MixFrames(voice, clip, step, loop, gain, out, frames, [&](size_t index) { return ReadFrame(data, ch, index); });
}

void AdvanceVoice(VoiceState& voice, const AudioClip& clip, uint64_t step, bool loop, float gain, size_t frames) {
    const uint64_t end = EndOf(clip);
    voice.lastGain = gain;
    if (!SettleAtEnd(voice, end, loop)) return;
    while (frames > 0) {
        const size_t chunk = std::min(frames, kMaxAdvanceChunk);
        voice.position += step * chunk;
        if (!SettleAtEnd(voice, end, loop)) return;
        frames -= chunk;
    }
}

}  // namespace engine
