/*
 * Holds the proofs of a run's finished levels within fixed limits and converts the run to and from
 * JSON. Keep appends a level and then drops others until the limits hold. ToJson writes the proofs
 * as Base64, and FromJson checks each field and proof, returning a whole run or nullopt with the
 * reason in error. Levels pushed past the limits without Keep would be written but refused on
 * reading.
 */
#include "Scripts/proof/GameRun.h"

#include <algorithm>

#include "Scripts/persistence/Base64.h"
#include "Scripts/proof/LevelProof.h"

namespace proof {
namespace {

std::string ToBase64(const std::string& bytes) {
    return Base64::Encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// Leaves out untouched on failure. The range is checked in 64 bits before narrowing, so 4294967297
// is refused and not read as 1.
bool WholeIn(const nlohmann::json& j, const char* key, int lo, int hi, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    const int64_t v = it->get<int64_t>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

bool GameRun::PlausibleRunId(const std::string& id) {
    // An empty id passes, since all_of holds for no characters; offline runs and local seeds
    // depend on that.
    return id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
           });
}

void GameRun::Keep(KeptLevel kept) {
    levels.push_back(std::move(kept));
    const auto bytes = [this] {
        size_t n = 0;
        for (const KeptLevel& l : levels) n += l.proof.size();
        return n;
    };
    // Each pass drops one level: the oldest sent one, or the oldest of all when none is sent. With
    // seven levels and only the third sent, the third goes and the first two stay. The byte limit
    // alone never removes the last remaining level.
    while (levels.size() > kMaxKeptLevels || (levels.size() > 1 && bytes() > kMaxKeptBytes)) {
        auto sent = std::find_if(levels.begin(), levels.end(), [](const KeptLevel& l) { return l.sent; });
        levels.erase(sent != levels.end() ? sent : levels.begin());
    }
}

bool GameRun::HasUnsent() const {
    // A level without a run id was played on a local seed, so it does not count as waiting to be
    // sent.
    return std::any_of(levels.begin(), levels.end(), [](const KeptLevel& l) { return !l.sent && !l.runId.empty(); });
}

nlohmann::ordered_json GameRun::ToJson() const {
    nlohmann::ordered_json j;
    j["Id"] = runId;
    j["Level"] = level;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const KeptLevel& l : levels)
        list.push_back({{"Run", l.runId}, {"N", l.number}, {"Proof", ToBase64(l.proof)}, {"Sent", l.sent}});
    j["Levels"] = std::move(list);
    return j;
}

std::optional<GameRun> GameRun::FromJson(const nlohmann::json& j, std::string& error) {
    const auto fail = [&](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    if (!j.is_object()) return fail("not an object");
    if (j.dump().size() > kMaxJsonBytes) return fail("over the limit of " + std::to_string(kMaxJsonBytes) + " bytes");
    GameRun run;
    if (!j.contains("Id") || !j["Id"].is_string() || !PlausibleRunId(j["Id"].get<std::string>()))
        return fail("Id missing or not a run id");
    run.runId = j["Id"].get<std::string>();
    if (!WholeIn(j, "Level", 1, kMaxLevel, run.level)) return fail("Level missing or out of range");
    if (!j.contains("Levels") || !j["Levels"].is_array()) return fail("Levels missing or not a list");
    if (j["Levels"].size() > kMaxKeptLevels)
        return fail("more than " + std::to_string(kMaxKeptLevels) + " levels kept");
    for (const auto& e : j["Levels"]) {
        KeptLevel l;
        if (!e.is_object() || !e.contains("Run") || !e["Run"].is_string() || !PlausibleRunId(e["Run"].get<std::string>()))
            return fail("a kept level has no run id");
        l.runId = e["Run"].get<std::string>();
        if (!WholeIn(e, "N", 1, kMaxLevel, l.number)) return fail("a kept level's number is out of range");
        if (!e.contains("Sent") || !e["Sent"].is_boolean()) return fail("a kept level has no Sent flag");
        l.sent = e["Sent"].get<bool>();
        if (!e.contains("Proof") || !e["Proof"].is_string()) return fail("a kept level has no proof");
        const auto bytes = Base64::Decode(e["Proof"].get<std::string>());
        if (!bytes) return fail("a kept level's proof is not Base64");
        l.proof.assign(bytes->begin(), bytes->end());
        // Decoded only as a check; the kept form remains the encoded bytes.
        if (const Decoded d = Decode(l.proof); !d.proof) return fail("a kept level's proof: " + d.error);
        run.levels.push_back(std::move(l));
    }
    // Counts decoded bytes as Keep does, while the JSON limit above counts Base64 text, which is a
    // third longer. One proof alone cannot exceed this, since Decode stops at 64 KiB.
    size_t bytes = 0;
    for (const KeptLevel& l : run.levels) bytes += l.proof.size();
    if (bytes > kMaxKeptBytes) return fail("more than " + std::to_string(kMaxKeptBytes) + " bytes of proofs kept");
    return run;
}

}  // namespace proof
