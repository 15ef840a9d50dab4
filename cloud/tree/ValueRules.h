#pragma once
// What a write may store. The tree keeps no nulls, no empty objects and no
// arrays: null or {} deletes, and an array becomes an object keyed "0", "1", ...
// as hosted JSON-tree databases do.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace cloud {

struct ValueLimits {
    size_t maxStringBytes = 512 * 1024;
    size_t maxLeaves = 10000;
};

// The stored form of `value` written at depth `pathDepth`, or nullopt with
// `error` set. A null result (value.is_null()) means "delete".
std::optional<nlohmann::json> NormalizeValue(const nlohmann::json& value, size_t pathDepth, const ValueLimits& limits,
                                             std::string& error);

// Nesting depth of raw JSON text, counted without parsing, so hostile input
// cannot exhaust the stack of a recursive parser or printer.
size_t JsonNestingDepth(std::string_view text);

}  // namespace cloud
