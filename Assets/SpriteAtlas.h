#pragma once
// The game's sprite catalogue: every procedural sprite, drawn once at start-up
// into an engine atlas and then only read.
#include "Assets/SpriteNames.h"
#include "platform/engine/SpriteAtlas.h"

namespace Assets {

// Draws every sprite of the catalogue (names in SpriteNames.h). Deterministic;
// takes a few tens of milliseconds, so call it once and share the atlas.
engine::SpriteAtlas BuildSprites();

}  // namespace Assets
