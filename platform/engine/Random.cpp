/*
 * Advances one 64-bit state and builds the integer and floating draws on NextU32, so a seed
 * repeats a sequence only if the same calls follow in the same order.
 */
#include "platform/engine/Random.h"

namespace engine {

void Random::Seed(uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the generator to reach its full period.
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += seed ^ 0xda3e39cb94b95bdbULL;
    NextU32();
}

uint32_t Random::NextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns the shift by 32 that rot 0 would cause, which is undefined, into a shift by
    // 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // For a span of 6 the limit is 4294967292, so the top four values are drawn again.
    uint64_t x;
    do {
        x = NextU32();
    } while (x >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(x % span));
}

double Random::NextDouble() {
    const uint64_t hi = NextU32() >> 5;  // 27 bits
    const uint64_t lo = NextU32() >> 6;  // 26 bits
    return static_cast<double>((hi << 26) | lo) / 9007199254740992.0;
}

float Random::Range(float minInclusive, float maxInclusive) {
    // The divisor is the largest 32-bit value, so t can reach exactly 1.
    const double t = static_cast<double>(NextU32()) / 4294967295.0;
    return static_cast<float>(minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * t);
}

}  // namespace engine
