#pragma once
// One level run headless the way `pillfall --headless` runs it: a fresh
// engine, the level prepared from its options (on the given resources, or the
// runner's own silent, undrawn ones), stepped through the level runner, its
// state read as the runner prints it. The playfield, in-level screen, replay
// and proof tests all start from this.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "runner/HeadlessRunner.h"
#include "runner/LevelLayout.h"
#include "runner/LevelState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/NullAudioDevice.h"

namespace testsupport {

// `level` with a test's own field: `layout` 16 lines of 8 characters, top row
// first, and `pills` a pill list ("" for either: the seeded placement and
// pills). A layout or list that does not parse fails the test.
inline runner::LevelOptions WithField(runner::LevelOptions level, const std::string& layout,
                                      const std::string& pills) {
    if (!layout.empty()) {
        auto parsed = runner::ParseLayout(layout, 8, 16);
        EXPECT_EQ(parsed.error, "");
        level.layout = parsed.pieces;
    }
    if (!pills.empty()) {
        auto parsed = runner::ParsePillList(pills);
        EXPECT_EQ(parsed.error, "");
        level.pills = parsed.pills;
    }
    return level;
}

class HeadlessLevel {
    // The resources a prepared level runs on outlive the engine (declared
    // first, so destroyed last): its objects hold on to their clips and mixer.
    std::shared_ptr<const Scenes::GameResources> resources_;

public:
    std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>();
    int64_t framesBefore = 0;  // engine frames stepped by the preparation

    // Loads the level so that the next step is its frame 1. With `nullAudio`
    // the run's sound goes to a null device on the resources' mixer, as a
    // headless run's does: tracks end and one-shots stop on the engine's time.
    void Prepare(const runner::LevelOptions& level, std::shared_ptr<const Scenes::GameResources> resources = nullptr,
                 bool nullAudio = false) {
        resources_ = std::move(resources);
        framesBefore = runner::PrepareLevel(*engine, level, resources_);
        if (nullAudio && resources_ && resources_->mixer) device_.emplace(*resources_->mixer);
    }

    // Run options from where the prepared level stands, for `frames` frames.
    runner::RunOptions Options(int64_t frames) {
        runner::RunOptions run;
        run.frames = frames;
        run.framesBeforeLevel = framesBefore;
        if (device_) run.audio = &*device_;
        return run;
    }
    // Steps the level; returns the frames stepped.
    int64_t Play(const runner::RunOptions& run) { return runner::RunLevel(*engine, run); }
    nlohmann::ordered_json State() const { return runner::LevelStateJson(*engine); }

private:
    std::optional<engine::NullAudioDevice> device_;
};

}  // namespace testsupport
