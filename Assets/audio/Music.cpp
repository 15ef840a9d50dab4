#include "Assets/Music.h"

namespace Assets {
std::vector<engine::AudioClip> BuildMusic() { return {}; }
}  // namespace Assets
