/*
 * Checks the shape of an address and folds an address to its lookup key; neither function calls
 * the other, so folding alone checks nothing.
 */
#include "cloud/auth/EmailAddress.h"

#include <cctype>

namespace cloud {

bool IsWellFormedEmail(std::string_view email) {
    if (email.size() < 3 || email.size() > 254) return false;
    auto at = email.find('@');
    if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
    auto local = email.substr(0, at);
    auto domain = email.substr(at + 1);
    if (local.size() > 64 || domain.empty()) return false;
    static constexpr std::string_view kLocalExtra = "!#$%&'*+-/=?^_`{|}~.";
    for (char c : local) {
        // isalnum is undefined for negative values, which a plain char above 127 can be.
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && kLocalExtra.find(c) == std::string_view::npos) return false;
    }
    // front() and back() need a non-empty string, which the at == 0 test above ensures.
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) return false;
    auto dot = domain.find('.');
    if (dot == std::string_view::npos || domain.front() == '.' || domain.back() == '.' ||
        domain.find("..") != std::string_view::npos)
        return false;
    for (char c : domain) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '-' && c != '.') return false;
    }
    return true;
}

std::string EmailKey(std::string_view email) {
    std::string key(email);
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

}  // namespace cloud
