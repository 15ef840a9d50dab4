#pragma once
// What every scene of one run of the app shares: the drawn sprites, the
// synthesized clips and the mixer. Made once at start-up, then only read
// (the mixer's levels change, but it stays the same mixer).
#include <memory>
#include <vector>

#include "Assets/SpriteAtlas.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/audio/AudioMixer.h"

namespace Scenes {

struct GameResources {
    std::shared_ptr<const Assets::SpriteAtlas> atlas;  // null when nothing is drawn
    std::vector<std::shared_ptr<const engine::AudioClip>> music;    // [0] the theme, then level tracks
    std::vector<std::shared_ptr<const engine::AudioClip>> effects;  // by name
    std::shared_ptr<engine::AudioMixer> mixer;                      // groups "Music", "Sounds"
};

struct ResourceOptions {
    bool art = true;
    bool audio = true;
};

// Builds the atlas and the clips (a few hundred milliseconds) and a mixer
// with its groups and exposed levels "MusicVol" and "SoundsVol".
std::shared_ptr<const GameResources> LoadResources(const ResourceOptions& options);

}  // namespace Scenes
