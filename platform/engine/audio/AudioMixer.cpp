/*
 * Mixes the attached sources into one stereo block, or moves them on by the same number of frames
 * without sound. Both paths first let Prepare settle whether a source sounds, then hand its voice
 * a step and a gain; only Render limits the sum afterwards. Groups are held through unique_ptr, so
 * the pointers kept by sources and exposed parameters stay valid when more groups are added.
 */
#include "platform/engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/AudioVoice.h"
#include "platform/engine/audio/SoftLimiter.h"

namespace engine {
namespace {
float Clamp01(float v) {
    // The negated test also catches NaN, which fails every comparison, and turns it into 0.
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}
}  // namespace

AudioMixer::AudioMixer() { groups_.push_back(std::make_unique<AudioMixerGroup>(*this, "Master", nullptr)); }

AudioMixer::~AudioMixer() {
    // Sources may outlive us (a scene torn down after the app's mixer); leave them unrouted.
    for (AudioSource* s : sources_) {
        // With output_ cleared, the source's own Unroute later skips Detach and does not reach
        // into a destroyed mixer.
        s->output_ = nullptr;
        StopVoice(s->voice_);
    }
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name) {
    for (auto& g : groups_)
        if (g->name() == name) return *g;
    groups_.push_back(std::make_unique<AudioMixerGroup>(*this, std::move(name), groups_.front().get()));
    return *groups_.back();
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<AudioMixerGroup*> out;
    for (auto& g : groups_)
        if (g->path().find(subPath) != std::string::npos) out.push_back(g.get());
    return out;
}

void AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
    for (auto& [name, target] : exposed_) {
        if (name == parameter) {
            target = &group;
            return;
        }
    }
    exposed_.emplace_back(std::move(parameter), &group);
}

AudioMixerGroup* AudioMixer::FindExposed(std::string_view parameter) const {
    for (auto& [name, target] : exposed_)
        if (name == parameter) return target;
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    AudioMixerGroup* g = FindExposed(parameter);
    if (!g || std::isnan(db)) return false;
    g->SetVolumeDb(db);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
    AudioMixerGroup* g = FindExposed(parameter);
    if (!g) return false;
    db = g->volumeDb();
    return true;
}

void AudioMixer::Attach(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioMixer::Detach(AudioSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

bool AudioMixer::Prepare(AudioSource& source) {
    const bool active = source.isActiveAndEnabled();
    // Acts only on a change since the last block, so a source that stays active is not restarted
    // by playOnAwake after Stop or the end of its clip.
    if (active != source.voice_.wasActive) {
        source.voice_.wasActive = active;
        if (!active) source.Stop();
        else if (source.playOnAwake) source.Play();
    }
    return source.isPlaying() && ClipPlayable(source.clip_.get());
}

float AudioMixer::GainOf(const AudioSource& source) const {
    if (source.mute) return 0.0f;
    // Needs a routed source, which every entry in sources_ is. Volume 0.5 in a group at -20 dB
    // under a master at 0 dB gives 0.5 * 0.1 = 0.05.
    return Clamp01(source.volume) * source.output_->effectiveGain();
}

void AudioMixer::Render(float* out, size_t frames) {
    // Voices add to what is in the buffer, so it has to start at zero.
    std::fill(out, out + frames * 2, 0.0f);
    for (AudioSource* s : sources_) {
        if (!Prepare(*s)) continue;
        const AudioClip& clip = *s->clip_;
        MixVoice(s->voice_, clip, VoiceStep(clip, s->pitch), s->loop, GainOf(*s), out, frames);
    }
    if (limiter_) {
        limiter_->Process(out, frames);
    } else {
        for (size_t i = 0; i < frames * 2; ++i) out[i] = SoftLimit(out[i]);
    }
    framesElapsed_ += frames;
}

void AudioMixer::UseLimiter() {
    if (!limiter_) limiter_ = std::make_unique<PeakLimiter>();
}

void AudioMixer::Advance(size_t frames) {
    for (AudioSource* s : sources_) {
        if (!Prepare(*s)) continue;
        const AudioClip& clip = *s->clip_;
        // The gain makes no sound here but is stored as lastGain, so a later Render ramps from the
        // right level.
        AdvanceVoice(s->voice_, clip, VoiceStep(clip, s->pitch), s->loop, GainOf(*s), frames);
    }
    framesElapsed_ += frames;
}

}  // namespace engine
