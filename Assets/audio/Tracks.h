#pragma once
#include <vector>

#include "Assets/audio/Song.h"

namespace Assets::audio {

// The theme first, then the level tracks.
std::vector<Song> AllSongs();

}  // namespace Assets::audio
