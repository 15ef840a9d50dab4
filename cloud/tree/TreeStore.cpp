/*
 * Stores a JSON tree as one row per leaf and rebuilds subtrees from those rows. Reads fetch the
 * rows at or below a path, cut the path's own prefix off, split the rest into keys and let Place
 * hang each parsed leaf into a growing object. Write goes the other way: it clears what is in the
 * way, then inserts the rows Flatten produces. Both rest on one invariant, that no row's path is
 * an ancestor of another row's path. The class keeps no state; everything happens on the
 * connection the caller passes in.
 */
#include "cloud/tree/TreeStore.h"

#include <algorithm>

#include "cloud/tree/ValueOrder.h"

namespace cloud {
namespace {

std::string JoinChild(const std::string& base, const std::string& key) {
    return base.empty() ? key : base + "/" + key;
}

// Writing {"a":{"b":1}} at "x" gives the single pair ("x/a/b", "1"). An empty object gives no pair
// at all, and an array would become one leaf holding its whole text, so arrays must have been
// turned into objects before.
void Flatten(const std::string& at, const nlohmann::json& v, std::vector<std::pair<std::string, std::string>>& out) {
    if (!v.is_object()) {
        out.emplace_back(at, v.dump());
        return;
    }
    for (const auto& [key, child] : v.items()) Flatten(JoinChild(at, key), child, out);
}

// The result has at least one element, even for empty input, which is why ReadChildren may use
// keys[0] unchecked.
std::vector<std::string_view> SplitKeys(std::string_view rel) {
    std::vector<std::string_view> keys;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string_view::npos) end = rel.size();
        keys.push_back(rel.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}

// Walks down from the root, creating objects as it goes; a null or scalar met on the way is
// replaced by an object. With no keys the leaf replaces the root itself.
void Place(nlohmann::json& root, const std::vector<std::string_view>& keys, nlohmann::json leaf) {
    nlohmann::json* at = &root;
    for (auto k : keys) {
        if (!at->is_object()) *at = nlohmann::json::object();
        at = &(*at)[std::string(k)];
    }
    *at = std::move(leaf);
}

// Every row below the path (the whole tree for the root), in path order, and
// how many characters of each row's path name the path itself and its '/'.
struct RowsBelow {
    SqlRows rows;
    size_t prefix = 0;
};

// The root needs its own query: the range built from "" would run from "/" to "0" and miss keys
// such as "users".
RowsBelow ReadBelow(SqlConnection& conn, const Path& path) {
    if (path.IsRoot()) return {conn.Query("SELECT path, value FROM nodes WHERE path > '' ORDER BY path"), 0};
    auto range = DescendantRange(path.Joined());
    return {conn.Query("SELECT path, value FROM nodes WHERE path >= ? AND path < ? ORDER BY path", {range.lo, range.hi}),
            range.lo.size()};
}

}  // namespace

// Looks for a row at the exact path first, since a scalar there is the whole answer; otherwise the
// value is assembled from the rows below. A row whose text does not parse counts as absent.
nlohmann::json TreeStore::Read(SqlConnection& conn, const Path& path, const LeafFilter& filter) {
    const std::string joined = path.Joined();
    auto exact = conn.Query("SELECT value FROM nodes WHERE path = ?", {joined});
    if (!exact.empty()) {
        // The leaf is the read path itself, so the filter sees an empty key list.
        if (filter && !filter({})) return nullptr;
        auto v = nlohmann::json::parse(exact[0].Text(0), nullptr, false);
        return v.is_discarded() ? nlohmann::json() : v;
    }
    auto [rows, prefix] = ReadBelow(conn, path);
    // Stays null until the first Place, so a path with no surviving leaf reads as null and not as
    // an empty object.
    nlohmann::json out;
    for (const auto& row : rows) {
        auto keys = SplitKeys(std::string_view(row.Text(0)).substr(prefix));
        if (filter && !filter(keys)) continue;
        auto leaf = nlohmann::json::parse(row.Text(1), nullptr, false);
        if (leaf.is_discarded()) continue;
        Place(out, keys, std::move(leaf));
    }
    return out;
}

std::vector<std::pair<std::string, nlohmann::json>> TreeStore::ReadChildren(SqlConnection& conn, const Path& path,
                                                                              const LeafFilter& filter) {
    auto [rows, prefix] = ReadBelow(conn, path);
    // Rows of one child are contiguous in path order: everything between
    // "k/" and "k0" starts with "k/".
    std::vector<std::pair<std::string, nlohmann::json>> children;
    for (const auto& row : rows) {
        auto keys = SplitKeys(std::string_view(row.Text(0)).substr(prefix));
        // The entry is opened before the filter and the parse, so a child is listed even if each
        // of its rows is then skipped.
        if (children.empty() || children.back().first != keys[0]) children.emplace_back(std::string(keys[0]), nullptr);
        if (filter && !filter(keys)) continue;
        auto leaf = nlohmann::json::parse(row.Text(1), nullptr, false);
        if (leaf.is_discarded()) continue;
        auto& value = children.back().second;
        // A single key means the child is itself a scalar. Otherwise the first key is the child's
        // name and only the rest is placed: reading "users", the row "users/u1/HighScore" puts its
        // leaf at "HighScore" inside u1.
        if (keys.size() == 1) {
            value = std::move(leaf);
        } else {
            Place(value, {keys.begin() + 1, keys.end()}, std::move(leaf));
        }
    }
    // The rows came in text order of their paths, which puts "10" before "2"; KeyLess puts 2
    // first.
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });
    return children;
}

// Builds one statement out of three placeholders per name, so the arguments must be appended in
// the same order: the child's path, then the low and high ends of its range. A name given twice
// only places the same leaves twice.
nlohmann::json TreeStore::ReadNamedChildren(SqlConnection& conn, const Path& path, const std::vector<std::string>& names) {
    if (names.empty()) return nullptr;
    const std::string joined = path.Joined();
    // One indexed look-up per name and one range scan below it. (Written as
    // one WHERE with ORs, SQLite's planner scans the whole table instead.)
    std::string sql;
    SqlArgs args;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) sql += " UNION ALL ";
        sql += "SELECT path, value FROM nodes WHERE path = ? "
               "UNION ALL SELECT path, value FROM nodes WHERE path >= ? AND path < ?";
        const std::string child = JoinChild(joined, names[i]);
        auto range = DescendantRange(child);
        args.emplace_back(child);
        args.emplace_back(std::move(range.lo));
        args.emplace_back(std::move(range.hi));
    }
    // No ORDER BY: the leaves land in an object whatever their order, and a
    // write never leaves a value both at a path and below it; the sort cost
    // every scoreboard answer a pass through a sorter.
    const size_t prefix = joined.empty() ? 0 : joined.size() + 1;
    nlohmann::json out;
    for (const auto& row : conn.Query(sql, args)) {
        auto keys = SplitKeys(std::string_view(row.Text(0)).substr(prefix));
        auto leaf = nlohmann::json::parse(row.Text(1), nullptr, false);
        if (leaf.is_discarded()) continue;
        Place(out, keys, std::move(leaf));
    }
    return out;
}

// Deletes first, inserts last. The steps are separate statements, so a reader outside the
// transaction could otherwise meet the path half replaced.
void TreeStore::Write(SqlConnection& conn, const Path& path, const nlohmann::json& stored) {
    const std::string joined = path.Joined();
    if (path.IsRoot()) {
        conn.Exec("DELETE FROM nodes");
    } else {
        auto range = DescendantRange(joined);
        conn.Exec("DELETE FROM nodes WHERE path = ?", {joined});
        conn.Exec("DELETE FROM nodes WHERE path >= ? AND path < ?", {range.lo, range.hi});
        // A scalar standing at an ancestor would otherwise shadow the new subtree.
        std::string ancestor;
        // The empty path is the row of a scalar stored at the root, the topmost ancestor.
        conn.Exec("DELETE FROM nodes WHERE path = ?", {ancestor});
        // Stops one key short, as the path's own row is already gone: for users/u1/save the loop
        // clears "users" and "users/u1".
        for (size_t i = 0; i + 1 < path.keys.size(); ++i) {
            ancestor = JoinChild(ancestor, path.keys[i]);
            conn.Exec("DELETE FROM nodes WHERE path = ?", {ancestor});
        }
    }
    // Comes after the deletes, which are all that a null value needs.
    if (stored.is_null()) return;
    std::vector<std::pair<std::string, std::string>> leaves;
    Flatten(joined, stored, leaves);
    for (const auto& [p, v] : leaves) conn.Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {p, v});
}

// Counts in the database through an inner query that stops at the limit. Once the limit is hit,
// the byte sum covers just the rows counted so far.
TreeStore::Size TreeStore::Measure(SqlConnection& conn, const Path& path, size_t maxLeaves, bool postgres) {
    // SQLite's length() counts characters for text, so the cast to BLOB is what makes it count
    // bytes like octet_length.
    const std::string len = postgres ? "octet_length(path) + octet_length(value)"
                                     : "length(CAST(path AS BLOB)) + length(CAST(value AS BLOB))";
    const std::string outer = "SELECT COUNT(*), COALESCE(SUM(" + len + "), 0) FROM (SELECT path, value FROM nodes ";
    // One row beyond the maximum tells "full" from "too many": with maxLeaves 100, a result of 101
    // means over the limit. The clamp keeps the + 1 from overflowing.
    const int64_t limit = static_cast<int64_t>(std::min<size_t>(maxLeaves, INT64_MAX - 1)) + 1;
    SqlRows rows;
    if (path.IsRoot()) {
        rows = conn.Query(outer + "WHERE path > '' LIMIT ?) AS s", {limit});
    } else {
        const std::string joined = path.Joined();
        auto range = DescendantRange(joined);
        rows = conn.Query(outer + "WHERE path = ? OR (path >= ? AND path < ?) LIMIT ?) AS s",
                          {joined, range.lo, range.hi, limit});
    }
    if (rows.empty()) return {};
    return {static_cast<size_t>(rows[0].Int(0)), static_cast<size_t>(rows[0].Int(1))};
}

// Two small probes instead of a read: the exact row, then the first row found in the range below.
bool TreeStore::Exists(SqlConnection& conn, const std::string& joined) {
    if (!conn.Query("SELECT 1 FROM nodes WHERE path = ?", {joined}).empty()) return true;
    auto range = DescendantRange(joined);
    return !conn.Query("SELECT 1 FROM nodes WHERE path >= ? AND path < ? LIMIT 1", {range.lo, range.hi}).empty();
}

}  // namespace cloud
