#pragma once
#include "Assets/SpriteAtlas.h"
#include "Assets/art/Paint.h"

namespace Assets::art {

// Page 1..4 (pills, lines of four, viruses, cascades), drawn from sprites the
// atlas already holds.
Image DrawHowToPlayPage(int page, const engine::SpriteAtlas& atlas);

}  // namespace Assets::art
