#pragma once
// The file of a player's proofs the service has not got yet. The save keeps
// a run's proofs too, but a lost level deletes the save while its proof may
// still be waiting for the network; this file keeps such proofs until they
// are sent, across quits. Its text is {"Levels": [...]}, each level as the
// save's run part writes it, and it is bounded as that part is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/proof/GameRun.h"

namespace proof {

struct UnsentProofs {
    std::vector<KeptLevel> levels;  // oldest first; every one with its run id, none sent

    // Adds a proof, or nothing when this level of this run is already here;
    // the oldest go when more than a save's run keeps.
    void Add(const KeptLevel& level);
    // Drops the level of the run; true when it was here.
    bool Remove(const std::string& runId, int number);

    std::string ToText() const;
    // Refuses what this game did not write: not JSON, over the size of a
    // save's run part, a level without a run id or whose proof does not decode.
    static std::optional<UnsentProofs> FromText(std::string_view text, std::string& error);
};

}  // namespace proof
