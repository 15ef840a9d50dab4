#include "Scripts/runs/UnsentProofs.h"

#include <algorithm>

namespace proof {

void UnsentProofs::Add(const KeptLevel& level) {
    const bool here = std::any_of(levels.begin(), levels.end(), [&](const KeptLevel& l) {
        return l.runId == level.runId && l.number == level.number;
    });
    if (here || level.runId.empty()) return;
    // The run's own bounds, and its order of dropping: none of these is sent, so the oldest goes.
    GameRun bounded;
    bounded.levels = std::move(levels);
    KeptLevel unsent = level;
    unsent.sent = false;
    bounded.Keep(std::move(unsent));
    levels = std::move(bounded.levels);
}

bool UnsentProofs::Remove(const std::string& runId, int number) {
    const auto before = levels.size();
    std::erase_if(levels, [&](const KeptLevel& l) { return l.runId == runId && l.number == number; });
    return levels.size() != before;
}

std::string UnsentProofs::ToText() const {
    GameRun carrier;
    carrier.levels = levels;
    nlohmann::ordered_json j;
    j["Levels"] = carrier.ToJson()["Levels"];
    return j.dump(1) + "\n";
}

std::optional<UnsentProofs> UnsentProofs::FromText(std::string_view text, std::string& error) {
    // Checked before parsing, so a huge file costs no more than its read.
    if (text.size() > GameRun::kMaxJsonBytes) {
        error = "over the limit of " + std::to_string(GameRun::kMaxJsonBytes) + " bytes";
        return std::nullopt;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("Levels")) {
        error = "not an object with Levels";
        return std::nullopt;
    }
    // The save's run part checks every level the same way.
    const nlohmann::json carrier = {{"Id", ""}, {"Level", 1}, {"Levels", j["Levels"]}};
    std::optional<GameRun> run = GameRun::FromJson(carrier, error);
    if (!run) return std::nullopt;
    UnsentProofs out;
    for (KeptLevel& l : run->levels) {
        if (l.runId.empty()) {
            error = "a level has no run id";
            return std::nullopt;
        }
        if (!l.sent) out.levels.push_back(std::move(l));
    }
    return out;
}

}  // namespace proof
