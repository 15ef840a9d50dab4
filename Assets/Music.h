#pragma once
// Synthesized music. Entry 0 is "StartTheme"; the rest are level tracks whose
// clips (one play) last at least 30 s, each a part of a piece of at least a
// minute that goes on play after play. Played on past its last frame, a clip
// flows into the next part, and the last part into the first.
#include <vector>

#include "platform/engine/AudioClip.h"

namespace Assets {

// The tracks as streams: each makes its samples as it plays, a few thousand
// frames ahead, so the music takes kilobytes however long it runs. What the
// window plays.
std::vector<engine::AudioClip> StreamMusic();

// The same tracks' whole pieces rendered into samples, every play in turn, as
// the streams play them from their start (tools and tests; tens of megabytes).
std::vector<engine::AudioClip> BuildMusic();

// The same tracks with their names and lengths (from their scores) but no
// samples: what a run that plays nothing needs, in a fraction of a millisecond.
std::vector<engine::AudioClip> MusicLengths();

}  // namespace Assets
