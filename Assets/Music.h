#pragma once
// Synthesized music. Entry 0 is "StartTheme"; the rest are level tracks of at
// least 30 s. Every clip loops seamlessly: its last sample flows into its first.
#include <cstddef>
#include "platform/engine/StoppableThread.h"
#include <vector>

#include "platform/engine/AudioClip.h"

namespace Assets {

std::vector<engine::AudioClip> BuildMusic();

// The same tracks with their names and lengths (from their scores) but no
// samples: what a run that plays nothing needs, in a fraction of a millisecond.
std::vector<engine::AudioClip> MusicLengths();
// The interleaved samples of track `index` (as in BuildMusic); empty past the
// end or when `stop` is asked for before they are done.
std::vector<float> RenderMusicSamples(size_t index, const engine::StopFlag& stop = {});

}  // namespace Assets
