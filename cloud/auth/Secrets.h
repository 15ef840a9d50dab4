#pragma once
// Random identifiers and secrets, and the one-way form in which secrets are kept.
#include <string>
#include <string_view>

namespace cloud {

// 256 random bits, URL-safe Base64 without padding (43 characters).
std::string NewSecretToken();
// A user id: 28 random characters from [A-Za-z0-9].
std::string NewUserId();
// SHA-256 as lowercase hex. Tokens carry 256 random bits, so no salt is needed.
std::string HashSecret(std::string_view secret);

}  // namespace cloud
