#pragma once
// The pieces every screen of the game builds its widgets from, beside the
// engine's own (platform/engine/ui/UiBuild.h: a node with a rect, a sprite
// picture, a text): the sprite slider (a row that takes the pointer, its
// track, fill and knob). The level screen and the start screen each have a
// builder of their own on top of these.
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/UiBuild.h"

namespace Scenes {

// A slider row 48 units high; its track sits `sideInset` in from the row's ends.
// Range and value are the caller's.
engine::ui::Slider& SpriteSlider(engine::Engine& engine, std::string name, engine::GameObject* parent, float x, float y,
                                 float w, float sideInset);

}  // namespace Scenes
