#pragma once
// The game's sprite catalogue: every procedural sprite as a painter in an
// engine atlas, drawn the first time it is asked for.
#include "Assets/SpriteNames.h"
#include "platform/engine/SpriteAtlas.h"

namespace Assets {

// Every sprite of the catalogue (names in SpriteNames.h), none painted yet:
// building the atlas costs next to nothing, each picture is painted on first
// use. Deterministic: a picture is the same whenever it is painted.
engine::SpriteAtlas BuildSprites();

}  // namespace Assets
