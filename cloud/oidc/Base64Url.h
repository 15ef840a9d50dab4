#pragma once
// Base64 as tokens and key sets carry it: the URL-safe alphabet, no padding
// (padding is accepted on input; some key sets have it).
#include <optional>
#include <string>
#include <string_view>

namespace cloud::oidc {

std::string Base64UrlEncode(std::string_view bytes);
// nullopt on any character outside the alphabet or a length no encoder makes.
std::optional<std::string> Base64UrlDecode(std::string_view text);
// The standard alphabet with padding, as photo texts are stored.
std::string Base64Encode(std::string_view bytes);

}  // namespace cloud::oidc
