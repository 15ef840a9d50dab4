#include "Scenes/AudioSetup.h"

#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/start_screen/UIManagerScript.h"

namespace Scenes {
namespace {

// Entry volumes: music sits under the effects so that moves stay audible.
constexpr float kMusicVolume = 0.55f;
constexpr float kEffectVolume = 0.9f;

}  // namespace

void CreateAudioManager(engine::Engine& engine, const GameResources& resources) {
    if (AudioManager::_instance) return;  // the app's manager is already there
    engine::GameObject& obj = engine.CreateObject("AudioManager");
    auto& am = obj.AddComponent<AudioManager>();
    am.mixer = resources.mixer.get();
    for (const auto& clip : resources.music) am._music.push_back({clip->name, clip, kMusicVolume, 1, false, nullptr});
    for (const auto& clip : resources.effects) {
        // The giggle repeats until the last counter's hit animation is over.
        const bool loop = clip->name == "VirusHit";
        am._sounds.push_back({clip->name, clip, kEffectVolume, 1, loop, nullptr});
    }
    am.startScreenExists = [] { return static_cast<bool>(UIManagerScript::_instance); };
    am.hitAnimationsStopped = [] {
        auto* ui = InGameUIManager::_instance.get();
        return ui && ui->IsHitAnimationStopped();
    };
}

}  // namespace Scenes
