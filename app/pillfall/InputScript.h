#pragma once
// Input scripts: one entry a line, "FRAME ACTION" or "FIRST-LAST ACTION",
// ACTION one of left, right, down (held in those frames) or rotate (pressed
// in that frame); '#' starts a comment. Frames count from 1, the level
// scene's first frame.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"

namespace runner {

enum Action : uint8_t { kLeft = 1, kRight = 2, kDown = 4, kRotate = 8 };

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

private:
    // Frames `first` up to the next run's first hold `actions`; frames before
    // the first run hold none, and so does the last run, which goes on for
    // ever. A long range is one run, whatever its length.
    struct Run {
        int64_t first;
        uint8_t actions;
    };
    std::vector<Run> runs_;
};

// What the pill controller sees of the input in a frame, as script actions.
uint8_t SampleActions(const engine::Input& input);

// Writes frames and their actions as a script, joining runs into ranges.
class InputRecorder {
public:
    void Record(int64_t frame, uint8_t actions);
    // A comment line at the top (how to replay it).
    void SetHeader(std::string header) { header_ = std::move(header); }
    std::string Text() const;

private:
    std::string header_;
    std::map<int64_t, uint8_t> frames_;
};

}  // namespace runner
