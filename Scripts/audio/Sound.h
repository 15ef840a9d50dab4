#pragma once
// One named entry of the music or sound-effect list. The scene fills in the
// name, clip and settings; the audio manager makes the source at creation.
#include <memory>
#include <string>

#include "platform/engine/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"

struct Sound {
    std::string _name;
    std::shared_ptr<const engine::AudioClip> _clip;
    float _volume = 1;  // 0 to 1
    float _pitch = 1;   // 0.1 to 3
    bool _loop = false;
    // On the manager's own object, so it lives exactly as long as the entry.
    engine::AudioSource* _source = nullptr;
};
