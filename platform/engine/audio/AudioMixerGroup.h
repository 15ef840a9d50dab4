#pragma once
// One bus of the mix ("Master", "Music", "Sounds"). Sources route into a
// group; every group but the master feeds the master. Owned by its mixer.
#include <string>
#include <utility>

#include "platform/engine/audio/Decibels.h"

namespace engine {

class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
        : mixer_(&mixer), name_(std::move(name)), parent_(parent) {}
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& name() const { return name_; }
    // "Master" for the master, "Master/<name>" for the others.
    std::string path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }
    AudioMixer& mixer() const { return *mixer_; }
    AudioMixerGroup* parent() const { return parent_; }

    float volumeDb() const { return volumeDb_; }
    void SetVolumeDb(float db) { volumeDb_ = ClampDb(db); }
    // This group's gain times its parents', as a linear factor.
    float effectiveGain() const { return DbToGain(volumeDb_) * (parent_ ? parent_->effectiveGain() : 1.0f); }

private:
    AudioMixer* mixer_;
    std::string name_;
    AudioMixerGroup* parent_;
    float volumeDb_ = 0;
};

}  // namespace engine
