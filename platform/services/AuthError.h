#pragma once
// The sign-in service's published failure codes, as TaskError::code carries
// them. TaskError::message is the service's full failure text.
namespace services::auth_error {

inline constexpr int kFailure = 1;  // also every network failure
inline constexpr int kInvalidCredential = 4;
inline constexpr int kEmailAlreadyInUse = 8;
inline constexpr int kRequiresRecentLogin = 9;
inline constexpr int kInvalidEmail = 11;
inline constexpr int kWrongPassword = 12;
inline constexpr int kTooManyRequests = 13;
inline constexpr int kUserNotFound = 14;
inline constexpr int kInvalidLoginCredentials = 15;  // wrong password or unknown e-mail, told apart by nobody
inline constexpr int kInvalidUserToken = 17;
inline constexpr int kUserTokenExpired = 18;
inline constexpr int kWeakPassword = 23;
inline constexpr int kNoSignedInUser = 24;
inline constexpr int kMissingEmail = 37;
inline constexpr int kMissingPassword = 38;

}  // namespace services::auth_error

namespace services::db_error {

inline constexpr int kFailure = 1;  // also every network failure
inline constexpr int kInvalidPath = 2;
inline constexpr int kPermissionDenied = 3;
inline constexpr int kInvalidValue = 4;
inline constexpr int kIndexNotDefined = 5;

}  // namespace services::db_error
