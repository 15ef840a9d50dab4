#pragma once
// Synthesized music. Entry 0 is "StartTheme"; the rest are level tracks of at
// least 30 s. Every clip loops seamlessly: its last sample flows into its first.
#include <vector>

#include "platform/engine/AudioClip.h"

namespace Assets {

std::vector<engine::AudioClip> BuildMusic();

}  // namespace Assets
