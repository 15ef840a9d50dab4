#pragma once
// The runs API's JSON field names (a run's levels, their seeds and proofs)
// and the two answers to which scores the service keeps.
#include <cstddef>

namespace wire::run {

inline constexpr const char* kRunId = "runId";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kSeed = "seed";
inline constexpr const char* kProof = "proof";  // the level proof's Base64 text

// GET /v1/runs answers {kScores: kScoresVerified or kScoresOpen}.
inline constexpr const char* kScores = "scores";
inline constexpr const char* kScoresVerified = "verified";
inline constexpr const char* kScoresOpen = "open";

// GET /v1/runs/best?uid=UID[&from=N]: the proofs of a listed player's best
// verified run, to watch it. {kUid, kRunId, kScore, kLevels: [{kLevel,
// kScore, kProof}], kNext when later levels did not fit in this answer}.
inline constexpr const char* kBestRoute = "best";
inline constexpr const char* kUid = "uid";
inline constexpr const char* kScore = "score";
inline constexpr const char* kLevels = "levels";
inline constexpr const char* kNext = "next";
// What one answer holds at most: whole levels, their proofs' Base64 text
// together under the byte bound (always at least one level), so a long run
// comes in a few answers a client asks for with &from=kNext.
inline constexpr int kMaxBestLevelsPerAnswer = 64;
inline constexpr size_t kMaxBestProofTextBytes = 1024 * 1024;

}  // namespace wire::run
