#pragma once
// The JSON tree on top of the `nodes` table: one row per leaf, keyed by its
// joined path. A subtree is one range scan; a write replaces a subtree and
// drops any leaf standing where an ancestor object now has to be.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cloud/sql/SqlConnection.h"
#include "cloud/tree/Path.h"

namespace cloud {

class TreeStore {
public:
    // Decides, from a leaf's path relative to the read path, whether it is read.
    using LeafFilter = std::function<bool(const std::vector<std::string_view>& relativeKeys)>;

    // The value at `path`, null when absent.
    static nlohmann::json Read(SqlConnection& conn, const Path& path, const LeafFilter& filter = {});

    // The children of `path` in key order, each with its value after `filter`;
    // a child whose leaves were all filtered out stays in the list with null.
    static std::vector<std::pair<std::string, nlohmann::json>> ReadChildren(SqlConnection& conn, const Path& path,
                                                                            const LeafFilter& filter = {});

    // Only the children `names` of `path`, each with its whole subtree, as an
    // object (null when none of them is there). No other leaf is read, so the
    // cost does not grow with what else lies under `path`.
    static nlohmann::json ReadNamedChildren(SqlConnection& conn, const Path& path, const std::vector<std::string>& names);

    // Replaces the value at `path` with `stored` (already normalised; null
    // deletes). Runs inside the caller's write transaction.
    static void Write(SqlConnection& conn, const Path& path, const nlohmann::json& stored);

    // Leaves at or below `path` and the bytes of their paths and values,
    // counting no further than `maxLeaves` + 1 leaves (it never loads them).
    struct Size {
        size_t leaves = 0, bytes = 0;
    };
    static Size Measure(SqlConnection& conn, const Path& path, size_t maxLeaves, bool postgres);

    // Whether anything is stored at or below `joined`.
    static bool Exists(SqlConnection& conn, const std::string& joined);
};

}  // namespace cloud
