#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

// Decoded name/value pairs of a query string; nullopt on a broken escape.
// A repeated name keeps its first value.
std::optional<std::map<std::string, std::string>> ParseQueryString(std::string_view query);

}  // namespace cloud
