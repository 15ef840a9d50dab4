#pragma once
// Synthesized music. Entry 0 is "StartTheme"; the rest are level tracks of at
// least 30 s. Every track loops seamlessly: played on past its last frame, it
// flows into its first.
#include <vector>

#include "platform/engine/AudioClip.h"

namespace Assets {

// The tracks as streams: each makes its samples as it plays, a few thousand
// frames ahead, so the music takes kilobytes however long it runs. What the
// window plays.
std::vector<engine::AudioClip> StreamMusic();

// The same tracks rendered whole into samples, as the streams play them from
// their start (tools and tests; tens of megabytes).
std::vector<engine::AudioClip> BuildMusic();

// The same tracks with their names and lengths (from their scores) but no
// samples: what a run that plays nothing needs, in a fraction of a millisecond.
std::vector<engine::AudioClip> MusicLengths();

}  // namespace Assets
