#pragma once
// A UI text: UTF-8, drawn with the game's font at `fontSize` canvas units,
// aligned inside the widget's rect. Lines break at '\n' and, with `wrap`, at
// the rect's width.
#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine::ui {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    explicit Text(std::string s) : Text() { text = std::move(s); }

    std::string text;
    float fontSize = 28;
    bool bold = false;
    bool wrap = false;
    HorizontalAlign horizontalAlign = HorizontalAlign::Center;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    // Drawn only inside the rect; when too wide, the end of the text stays
    // in view (an input field being typed into).
    bool clipToRect = false;
};

}  // namespace engine::ui
