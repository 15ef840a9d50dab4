#pragma once
// The whole start scene, headless, in a data folder of its own: the real
// scene builder with a sound player whose two click effects can be heard
// (their sources play), a web page opener that only records, and a review
// service that never prompts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Scenes/GameLevelScene.h"
#include "Scenes/GameResources.h"
#include "Scenes/StartScene.h"
#include "Scripts/audio/AudioManager.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/start_screen/UIManagerScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/services/review/FakeReviewService.h"
#include "tests/support/TempFolder.h"

namespace starttest {

constexpr float kDt = 1.0f / 60;

using testsupport::TempFolder;

inline std::shared_ptr<const engine::AudioClip> Clip(const std::string& name, double seconds) {
    auto c = std::make_shared<engine::AudioClip>();
    c->name = name;
    c->channels = 1;
    c->samples.assign(static_cast<size_t>(seconds * c->sampleRate), 0.05f);
    return c;
}

class StartSceneTest : public ::testing::Test {
protected:
    StartSceneTest() {
        mixer_.ExposeVolume("MusicVol", mixer_.AddGroup("Music"));
        mixer_.ExposeVolume("SoundsVol", mixer_.AddGroup("Sounds"));
    }
    ~StartSceneTest() override { engine_.reset(); }

    // Loads the start scene and runs its first frame. `before` runs on the
    // fresh engine first (a sound player already switched off, say).
    void Launch(const std::function<void(engine::Engine&)>& before = {}) {
        if (!resources_) {
            Scenes::ResourceOptions options = Scenes::ResourceOptions::Headless();
            options.dataFolder = folder.path();
            options.settings.privacyUrl = privacyUrl;
            resources_ = Scenes::LoadResources(options);
        }
        engine_ = std::make_unique<engine::Engine>();
        MakeAudio();
        if (before) before(*engine_);
        Scenes::RegisterScenes(*engine_, resources_);
        Scenes::StartSceneHooks hooks;
        hooks.openWebPage = [this](const std::string& address) {
            opened.push_back(address);
            return true;
        };
        hooks.reviewService = services::FakeReviewService::Factory(reviews);
        hooks.createOnline = [](engine::Engine& en, const Scenes::GameResources&) {
            en.CreateObject("CloudManager").AddComponent<CloudManager>();
        };
        engine_->RegisterScene(Scenes::kStartScene, [this, hooks](engine::Engine& en) {
            Scenes::BuildStartScene(en, *resources_, hooks);
        });
        engine_->LoadScene(Scenes::kStartScene);
        Step();
    }

    engine::Engine& e() { return *engine_; }
    // What the review service was asked.
    std::shared_ptr<services::FakeReviewService::Record> reviews = std::make_shared<services::FakeReviewService::Record>();
    UIManagerScript& ui() { return *UIManagerScript::_instance.get(); }
    const Scenes::GameResources& resources() const { return *resources_; }

    // Launched, past the loading screen and the first launch's how-to-play: the menu, waiting.
    void LaunchToMenu() {
        Launch();
        ui().EndLoading();
        if (ui().HowToPlayUI->activeSelf()) ui().CloseHowToPlayUI();
        Step();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->Step(kDt);
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }

    // The first object of that name, shown or not.
    engine::GameObject* Named(const std::string& name) const {
        for (engine::GameObject* o : engine_->objects())
            if (o->name == name && !o->condemned()) return o;
        return nullptr;
    }
    bool Shown(const std::string& name) const {
        engine::GameObject* o = Named(name);
        return o && o->activeInHierarchy();
    }

    // A press and a release at the middle of the object, as a finger would.
    void Tap(const std::string& name) {
        engine::GameObject* o = Named(name);
        ASSERT_NE(o, nullptr) << name;
        const engine::ui::Rect r = o->GetComponent<engine::ui::RectTransform>()->CanvasRect();
        const float x = r.x + r.width / 2, y = r.y + r.height / 2;
        engine_->input().SetPointer(x, y, true);
        Step();
        engine_->input().SetPointer(x, y, false);
        Step();
    }

    bool Playing(const std::string& sound) const {
        AudioManager* audio = AudioManager::_instance.get();
        if (!audio) return false;
        for (const Sound& s : audio->_sounds)
            if (s._name == sound && s._source) return s._source->isPlaying();
        return false;
    }
    // "ButtonClick", "OptionsClick", "both" or "" for what played since the last call.
    std::string TakeSound() {
        const bool click = Playing("ButtonClick"), options = Playing("OptionsClick");
        if (AudioManager* audio = AudioManager::_instance.get()) audio->StopSounds();
        if (click && options) return "both";
        return click ? "ButtonClick" : options ? "OptionsClick" : "";
    }

    TempFolder folder;
    std::string privacyUrl = "https://pillfall.example/privacy";
    std::vector<std::string> opened;

private:
    void MakeAudio() {
        engine::Engine::Batch batch(*engine_);  // the lists are in place before it makes the sources
        engine::GameObject& obj = engine_->CreateObject("AudioManager");
        auto& am = obj.AddComponent<AudioManager>();
        am.mixer = &mixer_;
        am._music.push_back({"StartTheme", Clip("StartTheme", 30), 0.5f, 1, true, nullptr});
        am._music.push_back({"Track1", Clip("Track1", 30), 0.5f, 1, true, nullptr});
        for (const char* name : {"ButtonClick", "OptionsClick"})
            am._sounds.push_back({name, Clip(name, 5), 1, 1, false, nullptr});
        am.startScreenExists = [] { return static_cast<bool>(UIManagerScript::_instance); };
        // The switches as the app's own player keeps them.
        am.preferences = resources_->preferences.get();
        am.LoadSwitches();
    }

    engine::AudioMixer mixer_;
    std::shared_ptr<const Scenes::GameResources> resources_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace starttest
