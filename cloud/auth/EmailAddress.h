#pragma once
#include <string>
#include <string_view>

namespace cloud {

// A pragmatic check of an address: one '@', a local part and a dotted domain of
// printable ASCII without spaces, at most 254 bytes. Anything that passes is safe
// to put in a mail header.
bool IsWellFormedEmail(std::string_view email);

// The form used to find an account: ASCII lower case.
std::string EmailKey(std::string_view email);

}  // namespace cloud
