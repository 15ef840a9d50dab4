/*
 * Playback controls that only set flags and a position in the voice; the mixer acts on them in its
 * next block. A source is on a mixer's list while output_ is set, so the two must change together.
 */
#include "platform/engine/audio/AudioSource.h"

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioMixer.h"

namespace engine {

AudioSource::AudioSource() {
    // Pure data for the frame: the mixer moves it, not Update.
    needsStart_ = false;
    needsUpdate_ = false;
}

AudioSource::~AudioSource() { Unroute(); }

void AudioSource::OnDestroy() { Unroute(); }

void AudioSource::Unroute() {
    if (output_) output_->mixer().Detach(*this);
    // OnDestroy and the destructor both come here; the null makes the second run skip Detach.
    output_ = nullptr;
    StopVoice(voice_);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    StopVoice(voice_);
    clip_ = std::move(clip);
}

void AudioSource::SetOutput(AudioMixerGroup* group) {
    if (group == output_) return;
    AudioMixer* from = output_ ? &output_->mixer() : nullptr;
    AudioMixer* to = group ? &group->mixer() : nullptr;
    // A move between groups of one mixer keeps the source attached, so its place in the mix order
    // and its playback carry on.
    if (from != to) {
        if (from) from->Detach(*this);
        if (to) to->Attach(*this);
    }
    output_ = group;
    if (!output_) StopVoice(voice_);
}

void AudioSource::WarnOnce(const char* why) {
    if (warned_) return;
    warned_ = true;
    Debug::LogWarning("AudioSource on '" + gameObject().name + "' cannot play: " + why);
}

void AudioSource::Play() {
    if (!output_) return WarnOnce("it has no output group");
    if (!ClipPlayable(clip_.get())) return WarnOnce("its clip is missing or empty");
    if (!isActiveAndEnabled()) return WarnOnce("it is disabled or its object is inactive");
    voice_.position = 0;
    voice_.playing = true;
    voice_.paused = false;
    // Negative means no earlier gain, so the first block starts at its full level instead of
    // ramping from the previous sound's.
    voice_.lastGain = -1;
    // Playing counts as seen active, or the next mix would take it for a fresh activation.
    voice_.wasActive = true;
}

void AudioSource::Stop() { StopVoice(voice_); }

void AudioSource::Pause() {
    if (voice_.playing) voice_.paused = true;
}

void AudioSource::UnPause() { voice_.paused = false; }

uint64_t AudioSource::timeSamples() const { return voice_.position >> kVoiceFractionBits; }

double AudioSource::time() const {
    if (!clip_ || clip_->sampleRate <= 0) return 0;
    // The divisor is 2^32, which keeps the fraction of a frame: frame 22050 of a 44100 Hz clip
    // gives 0.5.
    return static_cast<double>(voice_.position) / 4294967296.0 / clip_->sampleRate;
}

void AudioSource::SetTimeSamples(uint64_t frame) {
    const uint64_t n = clip_ ? clip_->frames() : 0;
    if (n == 0) return;
    // A position at n counts as the end and would stop a one-shot in the next block.
    if (frame >= n) frame = n - 1;
    voice_.position = frame << kVoiceFractionBits;
}

}  // namespace engine
