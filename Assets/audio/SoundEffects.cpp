#include "Assets/SoundEffects.h"

namespace Assets {
std::vector<engine::AudioClip> BuildSoundEffects() { return {}; }
}  // namespace Assets
