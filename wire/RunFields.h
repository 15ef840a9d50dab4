#pragma once
// The runs API's JSON field names (a run's levels, their seeds and proofs)
// and the two answers to which scores the service keeps.
namespace wire::run {

inline constexpr const char* kRunId = "runId";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kSeed = "seed";
inline constexpr const char* kProof = "proof";  // the level proof's Base64 text

// GET /v1/runs answers {kScores: kScoresVerified or kScoresOpen}.
inline constexpr const char* kScores = "scores";
inline constexpr const char* kScoresVerified = "verified";
inline constexpr const char* kScoresOpen = "open";

}  // namespace wire::run
