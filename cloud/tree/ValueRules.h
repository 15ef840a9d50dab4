#pragma once
// What a write may store. The tree keeps no nulls, no empty objects and no
// arrays: null or {} deletes, and an array becomes an object keyed "0", "1", ...
// as hosted JSON-tree databases do.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cloud {

struct ValueLimits {
    size_t maxStringBytes = 512 * 1024;
    size_t maxLeaves = 10000;

    // The public fields every player reads in the scoreboard, so they stay
    // small and of the kind the game shows. The game writes a 128 x 128 JPEG
    // of a few kilobytes; 128 KiB holds any picture of that size (noise at full
    // quality takes about 70 KiB) and keeps a top-ten answer under 2 MB.
    size_t maxUsernameBytes = 256;
    size_t maxPhotoBytes = 128 * 1024;  // the picture itself, before Base64
    // Keys and values of one users/UID record together.
    size_t maxRecordBytes = 1024 * 1024;
};

// The stored form of `value` written at depth `pathDepth`, or nullopt with
// `error` set. A null result (value.is_null()) means "delete".
std::optional<nlohmann::json> NormalizeValue(const nlohmann::json& value, size_t pathDepth, const ValueLimits& limits,
                                             std::string& error);

// Why a write at `path` of the already normalised `stored` would leave a
// public field of a users/UID record that is not what the game reads, or
// nullopt when it would not: `HighScore` an integer 0 to 2^31-1, `username`
// a string of at most maxUsernameBytes, `photo` the Base64 text of a JPEG or
// PNG of at most maxPhotoBytes. Deleting a field is always allowed.
std::optional<std::string> PublicFieldProblem(const std::vector<std::string>& pathKeys, const nlohmann::json& stored,
                                              const ValueLimits& limits);

// Nesting depth of raw JSON text, counted without parsing, so hostile input
// cannot exhaust the stack of a recursive parser or printer.
size_t JsonNestingDepth(std::string_view text);

}  // namespace cloud
