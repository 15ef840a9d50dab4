#pragma once
// A run as the saved game keeps it: the service's id for it (none when it is
// played offline, and then its scores stay unverified), the level being
// played, and the proofs of the levels done so far, newest last.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace proof {

struct KeptLevel {
    std::string runId;  // the run the service issued this level's seed for; empty: a local seed
    int number = 1;     // the run's level, 1 the first
    std::string proof;  // the encoded proof
    bool sent = false;  // the service has it
    bool operator==(const KeptLevel&) const = default;
};

struct GameRun {
    std::string runId;  // empty: offline, nothing of this run can be verified from here on
    int level = 1;
    std::vector<KeptLevel> levels;

    bool operator==(const GameRun&) const = default;

    // A save keeps this many levels' proofs at most, and this many bytes of
    // them: the ones not yet sent first, then the newest. The save text (the
    // record through the cipher, about 16/9 of the proofs' bytes) then stays
    // well inside what the cloud keeps of one save (512 KiB).
    static constexpr size_t kMaxKeptLevels = 6;
    static constexpr size_t kMaxKeptBytes = 160 * 1024;
    // What a save's run part may hold: those bytes in Base64, and change.
    static constexpr size_t kMaxJsonBytes = 240 * 1024;
    static constexpr int kMaxLevel = 100000;

    // A run id is the service's: short, printable, nothing a path or a header could trip on.
    static bool PlausibleRunId(const std::string& id);

    // Adds a level's proof, dropping what no longer fits.
    void Keep(KeptLevel kept);
    bool HasUnsent() const;

    nlohmann::ordered_json ToJson() const;
    // Refuses anything that is not a run this game wrote: wrong types, a
    // proof that does not decode, more levels or bytes than a save keeps.
    static std::optional<GameRun> FromJson(const nlohmann::json& j, std::string& error);
};

}  // namespace proof
