#pragma once
// Synthesized sound effects, one clip per name the game plays: "ButtonClick",
// "OptionsClick", "PillMove", "PillTurn", "PillDown", "PillGoDown",
// "PillsDestroy", "VirusDestroy", "VirusHit", "NoMoreViruses". All are one-shots.
#include <vector>

#include "platform/engine/AudioClip.h"

namespace Assets {

std::vector<engine::AudioClip> BuildSoundEffects();
// The same clips, in the same order, with names and lengths but no samples.
std::vector<engine::AudioClip> SoundEffectLengths();

}  // namespace Assets
