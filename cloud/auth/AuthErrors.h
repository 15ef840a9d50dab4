#pragma once
// The sign-in service's published failure codes and their texts. The game maps
// the codes to its own messages and searches two of the texts, so both are part
// of the wire contract.
namespace cloud::auth_error {

inline constexpr int kFailure = 1;
inline constexpr int kInvalidCredential = 4;
inline constexpr int kEmailAlreadyInUse = 8;
inline constexpr int kRequiresRecentLogin = 9;
inline constexpr int kInvalidEmail = 11;
inline constexpr int kWrongPassword = 12;
inline constexpr int kTooManyRequests = 13;
inline constexpr int kUserNotFound = 14;
// A sign-in with a wrong password or an unknown e-mail: one answer for both.
inline constexpr int kInvalidLoginCredentials = 15;
inline constexpr int kInvalidUserToken = 17;
inline constexpr int kUserTokenExpired = 18;
inline constexpr int kWeakPassword = 23;
inline constexpr int kMissingEmail = 37;
inline constexpr int kMissingPassword = 38;

inline constexpr const char* kInvalidEmailText = "The email address is badly formatted.";
inline constexpr const char* kUserNotFoundText =
    "There is no user record corresponding to this identifier. The user may have been deleted.";
inline constexpr const char* kWrongPasswordText = "The password is invalid or the user does not have a password.";
inline constexpr const char* kInvalidLoginCredentialsText = "Wrong e-mail or password";
inline constexpr const char* kEmailInUseText = "The email address is already in use by another account.";
inline constexpr const char* kRecentLoginText =
    "This operation is sensitive and requires recent authentication. Log in again before retrying this request.";
inline constexpr const char* kMissingEmailText = "An email address must be provided.";
inline constexpr const char* kMissingPasswordText = "A password must be provided.";
inline constexpr const char* kWeakPasswordText = "Password should be at least 6 characters";
inline constexpr const char* kTooManyRequestsText =
    "We have blocked all requests from this device due to unusual activity.";
inline constexpr const char* kInvalidTokenText =
    "This user's credential isn't valid for this project anymore. Please sign in again.";
inline constexpr const char* kTokenExpiredText = "The user's credential is no longer valid. The user must sign in again.";
inline constexpr const char* kInvalidCredentialText = "The supplied auth credential is malformed or has expired.";
inline constexpr const char* kInvalidResetCodeText = "The action code is invalid or has expired.";

}  // namespace cloud::auth_error
