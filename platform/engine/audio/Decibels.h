#pragma once
// Levels in decibels, as the mixer's exposed parameters hold them. The floor
// is silence, not a very quiet sound: a slider pulled to the bottom (or a
// switched-off channel) must be inaudible.
#include <cmath>

namespace engine {

inline constexpr float kSilenceDb = -80.0f;
inline constexpr float kMaxGainDb = 20.0f;

// NaN reads as silence; everything else is kept inside the mixer's range.
inline float ClampDb(float db) {
    if (!(db > kSilenceDb)) return kSilenceDb;
    return db > kMaxGainDb ? kMaxGainDb : db;
}

inline float DbToGain(float db) {
    db = ClampDb(db);
    if (db <= kSilenceDb) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

// A linear factor to decibels; zero, negative and NaN give the floor.
inline float GainToDb(float gain) {
    if (!(gain > 0.0f)) return kSilenceDb;
    return ClampDb(20.0f * std::log10(gain));
}

}  // namespace engine
