#pragma once
// The sign-in service's failure codes and texts, as they travel in an error
// answer's `code` and `message`. The service sends them and the game maps the
// codes to its own messages and searches two of the texts, so both sides
// include this one list: a number or a text changed here changes for both.
namespace wire::auth_error {

inline constexpr int kFailure = 1;  // also every network failure the client sees
inline constexpr int kInvalidCredential = 4;
// The operator has barred the account: it signs in no more.
inline constexpr int kUserDisabled = 7;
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

// Every code the service may send; the client's own codes must stay clear of them.
inline constexpr int kSentCodes[] = {kFailure,          kInvalidCredential, kUserDisabled,      kEmailAlreadyInUse,
                                     kRequiresRecentLogin, kInvalidEmail,  kWrongPassword,
                                     kTooManyRequests,  kUserNotFound,      kInvalidLoginCredentials,
                                     kInvalidUserToken, kUserTokenExpired,  kWeakPassword,
                                     kMissingEmail,     kMissingPassword};

constexpr bool IsSentCode(int code) {
    for (int c : kSentCodes)
        if (c == code) return true;
    return false;
}

constexpr bool SentCodesAreDistinct() {
    constexpr int n = sizeof(kSentCodes) / sizeof(kSentCodes[0]);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (kSentCodes[i] == kSentCodes[j]) return false;
    return true;
}
static_assert(SentCodesAreDistinct(), "two sign-in failures share a code");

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
inline constexpr const char* kUserDisabledText =
    "USER_DISABLED: this account has been barred by the service's operator.";
// A provider's identity linked to one account cannot be linked to another.
inline constexpr const char* kIdentityTakenText = "This provider account already belongs to another player.";
inline constexpr const char* kInvalidResetCodeText = "The action code is invalid or has expired.";

}  // namespace wire::auth_error
