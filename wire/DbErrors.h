#pragma once
// Failure codes of the JSON-tree database API, as they travel in an error
// answer's `code`; the service sends them, the client tests for them.
namespace wire::db_error {

inline constexpr int kFailure = 1;  // internal or storage failure; also every network failure the client sees
inline constexpr int kInvalidPath = 2;
inline constexpr int kPermissionDenied = 3;
inline constexpr int kInvalidValue = 4;
inline constexpr int kIndexNotDefined = 5;

inline constexpr const char* kPermissionDeniedText = "Permission denied";

// Failures a client tells apart by their text (they share kFailure).
inline constexpr const char* kNotFoundText = "Not found";  // no such route: a service from before runs
inline constexpr const char* kNoSuchRunText = "No such run";
inline constexpr const char* kNoSuchLevelText = "No such level in this run";
inline constexpr const char* kNoVerifiedRunText = "This player has no verified game to watch";
// Ends "Level 3 of this run already has its proof".
inline constexpr const char* kProofSentPhrase = "already has its proof";

}  // namespace wire::db_error
