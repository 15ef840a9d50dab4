#pragma once
// Input scripts: one entry a line, "FRAME ACTION" or "FIRST-LAST ACTION",
// ACTION one of left, right, down (held in those frames), rotate, turnback
// or drop (pressed in that frame; the last two are the optional actions,
// which a script that uses them turns on); '#' starts a comment. Frames
// count from 1, the level scene's first frame. A line "timing DELAY
// INTERVAL" gives the sideways repeat timing in milliseconds that the
// script was played with; without it, the default timing.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"

namespace runner {

enum Action : uint8_t { kLeft = 1, kRight = 2, kDown = 4, kRotate = 8, kTurnBack = 16, kDrop = 32 };
inline constexpr int kActionKinds = 6;

// The sideways repeat timing a script was played with.
struct RepeatTiming {
    int delayMs = 0;
    int intervalMs = 120;
    bool operator==(const RepeatTiming&) const = default;
};

class InputScript {
public:
    // Returns an error text, empty when the script is good.
    std::string Parse(std::string_view text);

    uint8_t ActionsAt(int64_t frame) const;
    // Feeds the actions of a frame into the engine's input, as keys.
    void Apply(int64_t frame, engine::Input& input) const;
    // From (first frame, actions) changes in frame order, as a level proof keeps them.
    void SetChanges(const std::vector<std::pair<int64_t, uint8_t>>& changes);
    // The last frame with an action, 0 for none.
    int64_t lastFrame() const { return runs_.empty() ? 0 : runs_.back().first - 1; }
    const RepeatTiming& timing() const { return timing_; }
    // Whether any frame uses this action (the optional ones must be on to replay it).
    bool Uses(Action a) const { return (used_ & a) != 0; }

private:
    // Frames `first` up to the next run's first hold `actions`; frames before
    // the first run hold none, and so does the last run, which goes on for
    // ever. A long range is one run, whatever its length.
    struct Run {
        int64_t first;
        uint8_t actions;
    };
    std::vector<Run> runs_;
    RepeatTiming timing_;
    uint8_t used_ = 0;
};

// Feeds one frame's actions into the engine's input, as keys.
void ApplyActions(uint8_t actions, engine::Input& input);

// What the pill controller sees of the input in a frame, as script actions.
uint8_t SampleActions(const engine::Input& input);

// Writes frames and their actions as a script, joining runs into ranges.
class InputRecorder {
public:
    void Record(int64_t frame, uint8_t actions);
    // A comment line at the top (how to replay it).
    void SetHeader(std::string header) { header_ = std::move(header); }
    // Written as the script's timing line.
    void SetTiming(RepeatTiming timing) { timing_ = timing; }
    std::string Text() const;

private:
    std::string header_;
    RepeatTiming timing_;
    std::map<int64_t, uint8_t> frames_;
};

}  // namespace runner
