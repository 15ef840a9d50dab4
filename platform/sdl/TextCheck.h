#pragma once
// The check that every text meant to show reaches the screen: each text on
// a shown canvas with something to say must have left some of its glyphs
// inside the window in the frame drawn last (SceneRenderer::RecordTexts).
//
// Meant to show: its object and canvas are active, the text component is
// enabled, its content is not empty, and its drawn colour is not fully
// transparent. A caption the game hides on purpose is faded to alpha 0 or
// switched off; anything else that draws no ink is a fault (clipped away,
// pushed out of the window, or its picture could not be made).
#include <string>
#include <vector>

#include "platform/sdl/SceneRenderer.h"

namespace engine {
class Engine;
}

namespace sdl {

struct UnseenText {
    std::string object;   // the text's object and its parents, "Canvas/Panel/Label"
    std::string content;  // what it says
    long visiblePixels;   // 0, or -1 when the renderer did not draw it at all
};

// The texts of `engine` meant to show that `drawn` (the last frame's record) says left no ink.
std::vector<UnseenText> TextsNotShown(const engine::Engine& engine,
                                      const std::vector<SceneRenderer::DrawnText>& drawn);

// One line per text, for a failure message.
std::string Describe(const std::vector<UnseenText>& unseen);

}  // namespace sdl
