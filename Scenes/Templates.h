#pragma once
// The templates of the level: virus, pill, bonus popup and the six kill
// effects, with their sprites, child layout and point values.
#include "platform/engine/Template.h"

namespace Scenes {

// Point values of the cell objects.
inline constexpr int kVirusPoints = 100;
inline constexpr int kHalfPoints = 10;
// Falling halves sit this far below their cell centre; locking raises them onto it.
inline constexpr float kFallingHalfDrop = 0.2f;

struct LevelTemplates {
    engine::TemplateRef virus;
    engine::TemplateRef pill;
    engine::TemplateRef bonus;
    engine::TemplateRef effects[7];  // by colour code 1 to 6
};

// Without glides, pill halves have no HalfSlide (nothing draws them).
// Without looks, viruses and halves have no pictures and leave no kill
// effect: the cell objects alone, for runs nobody watches.
LevelTemplates MakeLevelTemplates(bool glides = true, bool looks = true);

}  // namespace Scenes
