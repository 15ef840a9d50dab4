#include "Scripts/proof/WatchedRun.h"

#include "Scripts/persistence/Base64.h"

namespace proof {

std::variant<WatchedRun, std::string> WatchedRun::From(const services::BestRunProofs& answer) {
    WatchedRun run;
    run.uid = answer.uid;
    run.runId = answer.runId;
    run.score = answer.score;
    run.next = answer.next;
    if (answer.levels.empty()) return std::string("the run has no levels");
    for (const services::BestRunLevel& l : answer.levels) {
        const std::string which = "level " + std::to_string(l.level) + ": ";
        const std::optional<std::vector<uint8_t>> bytes = Base64::Decode(l.proofBase64);
        if (!bytes) return which + "its proof is not Base64 text";
        Decoded decoded = Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!decoded.proof) return which + decoded.error;
        LevelProof& p = *decoded.proof;
        if (p.rulesVersion != kRulesVersion)
            return which + "played by rules version " + std::to_string(p.rulesVersion) + ", this game plays version " +
                   std::to_string(kRulesVersion);
        if (p.end == End::None) return which + "its proof claims no end";
        if (static_cast<int64_t>(p.endScore) != l.score)
            return which + "its proof ends at " + std::to_string(p.endScore) + ", the answer says " + std::to_string(l.score);
        if (!run.levels.empty()) {
            const LevelProof& before = run.levels.back().proof;
            if (before.end != End::Complete) return which + "it follows a lost level";
            if (p.startScore != before.endScore) return which + "it does not start where the level before it ended";
        }
        run.levels.push_back({l.level, std::move(p)});
    }
    if (run.next == 0 && run.levels.back().proof.endScore != run.score)
        return std::string("the run ends at ") + std::to_string(run.levels.back().proof.endScore) + ", not at its best of " +
               std::to_string(run.score);
    return run;
}

}  // namespace proof
