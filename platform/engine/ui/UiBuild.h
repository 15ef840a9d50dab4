#pragma once
// The few steps every screen builds its widgets from, whoever builds them
// (the game's scenes, the review prompt, the demo): an object with a rect at
// a place or filling its parent, a sprite picture on it, a text on it.
// Positions and sizes are in canvas units; the sizes themselves are the
// caller's.
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace engine::ui {

// A child of `parent` (or a root, with none) whose rect's top left is at (x, y), w x h.
GameObject& MakeNode(Engine& engine, std::string name, GameObject* parent, float x, float y, float w, float h);
// A child whose rect fills its parent's.
GameObject& MakeFill(Engine& engine, std::string name, GameObject* parent);
// A sprite on the object, nine-sliced when `slice` is above 0.
Image& AddPicture(GameObject& obj, std::string_view sprite, int slice = 0);
// A text on the object, of that size, colour and weight; the rest as a Text starts.
Text& AddText(GameObject& obj, std::string text, float fontSize, Color color, bool bold = false);

}  // namespace engine::ui
