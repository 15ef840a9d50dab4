#pragma once
// Failure codes of the JSON-tree database API (the game tests only for 1).
namespace cloud::db_error {

inline constexpr int kFailure = 1;           // internal or storage failure
inline constexpr int kInvalidPath = 2;
inline constexpr int kPermissionDenied = 3;
inline constexpr int kInvalidValue = 4;
inline constexpr int kIndexNotDefined = 5;

inline constexpr const char* kPermissionDeniedText = "Permission denied";

}  // namespace cloud::db_error
