#pragma once
// A place in the JSON tree: its keys from the root. Keys are what hosted
// JSON-tree databases accept: 1 to 768 bytes of UTF-8, none of . $ # [ ] / and
// no control characters. The whole depth (path plus value) stays under 32.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

inline constexpr size_t kMaxKeyBytes = 768;
inline constexpr size_t kMaxDepth = 31;

struct Path {
    std::vector<std::string> keys;

    bool IsRoot() const { return keys.empty(); }
    size_t Depth() const { return keys.size(); }
    // "users/UID/save"; the root is "".
    std::string Joined() const;
    Path Child(std::string key) const;
};

// Why `key` is not a valid key, or nullopt when it is.
std::optional<std::string> KeyProblem(std::string_view key);

// Parses the percent-encoded path of a request (segments separated by '/',
// empty segments ignored, each one decoded and checked). nullopt with `error`
// set when the path is unusable.
std::optional<Path> ParseEncodedPath(std::string_view raw, std::string& error);

// Percent-decoding of one URL component; nullopt on a broken escape.
std::optional<std::string> PercentDecode(std::string_view s, bool plusIsSpace);

bool IsValidUtf8(std::string_view s);

// "a/b" -> "a/b/" and "a/b0": every descendant's path lies in [lo, hi).
struct PathRange {
    std::string lo, hi;
};
PathRange DescendantRange(const std::string& joined);

}  // namespace cloud
