#pragma once
// The accounts API's JSON field names and the limits both sides know: the
// client writes the requests and reads the answers the service writes and
// reads with these same names.
#include <cstddef>

namespace wire::account {

// Request fields.
inline constexpr const char* kEmail = "email";
inline constexpr const char* kPassword = "password";
inline constexpr const char* kNewPassword = "newPassword";
inline constexpr const char* kDisplayName = "displayName";
inline constexpr const char* kCode = "oobCode";  // a reset or address code from a mail
inline constexpr const char* kProviderToken = "providerToken";

// Answer fields (kEmail and kDisplayName too).
inline constexpr const char* kUid = "localId";
inline constexpr const char* kProviderId = "providerId";
inline constexpr const char* kIdToken = "idToken";
inline constexpr const char* kExpiresIn = "expiresIn";  // seconds, as a decimal string

// Both ways: the client sends it to renew or end a session, the service hands out a new one.
inline constexpr const char* kRefreshToken = "refreshToken";

// A new password has at least this many characters (code points, not bytes);
// the weak-password failure text says so.
inline constexpr std::size_t kMinPasswordChars = 6;

}  // namespace wire::account
