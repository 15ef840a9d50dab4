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
    am.preferences = resources.preferences.get();
    for (const auto& clip : resources.music) am._music.push_back({clip->name, clip, kMusicVolume, 1, false, nullptr});
    // Every effect is a one-shot: the giggle after a kill is a short laugh,
    // not a loop that runs for as long as the counters shake.
    for (const auto& clip : resources.effects) am._sounds.push_back({clip->name, clip, kEffectVolume, 1, false, nullptr});
    am.LoadSwitches();  // before any screen shows them
    am.startScreenExists = [] { return static_cast<bool>(UIManagerScript::_instance); };
    am.hitAnimationsStopped = [] {
        auto* ui = InGameUIManager::_instance.get();
        return ui && ui->IsHitAnimationStopped();
    };
}

}  // namespace Scenes
