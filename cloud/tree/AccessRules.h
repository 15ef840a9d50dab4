#pragma once
// Who may read and write what. A signed-in user reads and writes its own
// users/UID subtree; every signed-in user reads the public children of every
// record; nobody reads another user's other children (the saved game, the date
// stamp). Nothing outside "users" is reachable through the API.
#include <string>
#include <vector>

#include "cloud/tree/Path.h"
#include "cloud/tree/TreeStore.h"

namespace cloud {

enum class ReadAccess { Full, PublicOnly, Denied };

class AccessRules {
public:
    explicit AccessRules(std::vector<std::string> publicFields) : public_(std::move(publicFields)) {}

    ReadAccess Read(const Path& path, const std::string& uid) const;
    bool CanWrite(const Path& path, const std::string& uid) const;

    // For a PublicOnly read of `path`: keeps the leaves under public children
    // of records only.
    TreeStore::LeafFilter PublicFilter(const Path& path) const;

    bool IsPublic(std::string_view field) const;

private:
    std::vector<std::string> public_;
};

}  // namespace cloud
