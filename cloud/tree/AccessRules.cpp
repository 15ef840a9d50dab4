/*
 * Judges a request by its path, the caller's uid and the public field names; a PublicOnly answer
 * from Read needs PublicFilter to drop the private leaves.
 */
#include "cloud/tree/AccessRules.h"

#include <algorithm>

namespace cloud {
namespace {

constexpr const char* kUsers = "users";

}  // namespace

bool AccessRules::IsPublic(std::string_view field) const {
    return std::find(public_.begin(), public_.end(), field) != public_.end();
}

ReadAccess AccessRules::Read(const Path& path, const std::string& uid) const {
    if (path.IsRoot() || path.keys[0] != kUsers) return ReadAccess::Denied;
    if (path.Depth() == 1) return ReadAccess::PublicOnly;
    // The depth check above makes keys[1] exist. For another user, users/bob gives PublicOnly,
    // while users/bob/x/y depends on whether x is public.
    if (path.keys[1] == uid) return ReadAccess::Full;
    if (path.Depth() == 2) return ReadAccess::PublicOnly;
    return IsPublic(path.keys[2]) ? ReadAccess::Full : ReadAccess::Denied;
}

bool AccessRules::CanWrite(const Path& path, const std::string& uid) const {
    return path.Depth() >= 2 && path.keys[0] == kUsers && path.keys[1] == uid;
}

TreeStore::LeafFilter AccessRules::PublicFilter(const Path& path) const {
    // Relative keys start at the record for users/UID and one level above for users.
    const size_t field = path.Depth() == 1 ? 1 : 0;
    return [this, field](const std::vector<std::string_view>& keys) {
        // Read from users, the leaf users/bob/x has keys bob, x, so index 1 is tested; a leaf too
        // shallow for that is dropped.
        return keys.size() > field && IsPublic(keys[field]);
    };
}

}  // namespace cloud
