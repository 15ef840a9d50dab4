#include "Scenes/GameResources.h"

#include <future>

#include "Assets/Music.h"
#include "Assets/SoundEffects.h"

namespace Scenes {

std::shared_ptr<const GameResources> LoadResources(const ResourceOptions& options) {
    auto r = std::make_shared<GameResources>();
    r->mixer = std::make_shared<engine::AudioMixer>();
    r->mixer->ExposeVolume("MusicVol", r->mixer->AddGroup("Music"));
    r->mixer->ExposeVolume("SoundsVol", r->mixer->AddGroup("Sounds"));
    std::future<std::vector<engine::AudioClip>> music;
    if (options.audio) music = std::async(std::launch::async, [] { return Assets::BuildMusic(); });
    if (options.art) r->atlas = std::make_shared<const Assets::SpriteAtlas>(Assets::BuildSprites());
    if (options.audio) {
        for (auto& clip : music.get()) r->music.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
        for (auto& clip : Assets::BuildSoundEffects())
            r->effects.push_back(std::make_shared<const engine::AudioClip>(std::move(clip)));
    }
    return r;
}

}  // namespace Scenes
