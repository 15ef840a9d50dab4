#pragma once
// A level run headless with the whole in-level screen, on resources small
// enough for a test: one-second clips under every name the game plays, a
// mixer with its two groups, and a preference store in a scratch folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "LevelFixture.h"
#include "Scenes/GameResources.h"
#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/persistence/SaveGame.h"
#include "runner/HeadlessRunner.h"
#include "platform/engine/Engine.h"
#include "tests/support/HeadlessLevel.h"

std::shared_ptr<Scenes::GameResources> TestResources();

struct ScreenOptions {
    std::string layout = Bottom({"r......."});
    std::string pills;
    float level = 0;
    int speed = 1;
    bool six = false;
    bool curtainCover = false;
    uint64_t seed = 1;
    // Runs on the fresh engine and resources before the level is prepared
    // (an audio manager switched off, stored volumes).
    std::function<void(engine::Engine&, Scenes::GameResources&)> before;

    static ScreenOptions Settings(float level, int speed, bool six = false) {
        ScreenOptions o;
        o.level = level;
        o.speed = speed;
        o.six = six;
        return o;
    }
    static ScreenOptions Layout(std::string layout, std::string pills = "") {
        ScreenOptions o;
        o.layout = std::move(layout);
        o.pills = std::move(pills);
        return o;
    }
    ScreenOptions& Six(bool on) {
        six = on;
        return *this;
    }
    ScreenOptions& Covered() {
        curtainCover = true;
        return *this;
    }
};

struct ScreenLevel : testsupport::HeadlessLevel {
    std::shared_ptr<Scenes::GameResources> resources = TestResources();
    runner::InputScript script;

    explicit ScreenLevel(const ScreenOptions& options = {});

    void Script(const std::string& text);
    void Run(int64_t frames);
    // Steps frames until `done` holds (checked after each), at most `bound`; returns the frames stepped.
    int64_t RunUntil(const std::function<bool()>& done, int64_t bound = 60 * 60);

    InGameUIManager& ui() const { return *InGameUIManager::_instance; }
    AudioManager& audio() const { return *AudioManager::_instance; }
    bool Playing(const std::string& effect) const;
    // Presses and releases the pointer on the middle of a widget, a frame each.
    void Tap(const engine::GameObject* widget);
    float MixerLevel(const char* parameter) const;
    // Lets the save controller write into the scratch folder.
    void EnableSaving() const;
    // The signed-out saved game on disk, if any.
    std::optional<SaveGame> SavedGame() const;
    int SavedScore(const SaveGame& save) const;
    engine::GameObject* Find(const std::string& path) const;  // "Canvas/LevelFailedUI/RestartButton"
};
