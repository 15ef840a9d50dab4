#pragma once
// UI scripts for a headless run of the whole app: one entry a line,
//   FRAME click NAME        press the button (or flip the toggle) of that name
//   FRAME type NAME TEXT    put TEXT (the rest of the line) into the input field
//   FRAME toggle NAME       flip the toggle
//   FRAME slide NAME VALUE  move the slider to VALUE
//   FRAME key KEY           press and release a key of the keyboard, by its
//                           device name (Left, Return, Space, J, Left Shift:
//                           the rest of the line), as the window feeds it
// '#' starts a comment (in typed text it is part of the text). Frames count from 1, the app's first frame.
// An entry reaches a widget only as a person's pointer would: the widget is
// shown on a canvas, interactable, and not covered where it shows (a widget
// under a dialog's backdrop, behind a modal panel or the curtain ignores it).
// A key goes to whatever takes keys (the focused widget, the menu, a screen
// waiting for a key), not to a named widget.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"

namespace runner {

class UiScript {
public:
    // Returns an error text, empty when the script is good; on error the old script stays.
    std::string Parse(std::string_view text);
    // Carries out the entries of a frame; returns how many found their widget.
    int Apply(int64_t frame, engine::Engine& engine) const;

    struct Entry {
        enum class Kind { Click, Type, Toggle, Slide, Key } kind;
        std::string name;
        std::string text;
        float value = 0;
    };

private:
    std::map<int64_t, std::vector<Entry>> frames_;
};

}  // namespace runner
