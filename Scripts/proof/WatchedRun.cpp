/*
 * Turns the service's answer about a run into levels ready to watch, or into a text naming the
 * first fault found. Join gathers pages whose proofs are still encoded into one answer; From
 * decodes and checks an answer, so running it on the joined one also covers the links across page
 * borders. FailureText words a failed request or a bad answer for the watcher.
 */
#include "Scripts/proof/WatchedRun.h"

#include "Scripts/persistence/Base64.h"
#include "wire/AuthErrors.h"
#include "wire/DbErrors.h"

namespace proof {

std::variant<WatchedRun, std::string> WatchedRun::From(const services::BestRunProofs& answer) {
    WatchedRun run;
    run.uid = answer.uid;
    run.runId = answer.runId;
    run.score = answer.score;
    run.next = answer.next;
    // Must come before the end check below, which calls levels.back(): that is undefined on an
    // empty vector.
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
        // A lost level can only be the last one. After a complete level that ended at 300, the
        // next proof must start at 300.
        if (!run.levels.empty()) {
            const LevelProof& before = run.levels.back().proof;
            if (before.end != End::Complete) return which + "it follows a lost level";
            if (p.startScore != before.endScore) return which + "it does not start where the level before it ended";
        }
        run.levels.push_back({l.level, std::move(p)});
    }
    // While next is not 0 more levels are to come, so an end of 900 against a score of 2000
    // passes; with next at 0 it is refused.
    if (run.next == 0 && run.levels.back().proof.endScore != run.score)
        return std::string("the run ends at ") + std::to_string(run.levels.back().proof.endScore) + ", not at its best of " +
               std::to_string(run.score);
    return run;
}

// The checks all come before the first change, so a refused page leaves run as it was.
std::optional<std::string> WatchedRun::Join(services::BestRunProofs& run, services::BestRunProofs page) {
    if (page.uid != run.uid || page.runId != run.runId) return std::string("the next answer is of another run");
    if (page.levels.empty() || page.levels.front().level != run.next)
        return std::string("the next answer does not start at level ") + std::to_string(run.next);
    // Counted before appending: 990 levels and a page of 10 pass, a page of 11 does not.
    if (run.levels.size() + page.levels.size() > kMaxLevels)
        return "the run is over the " + std::to_string(kMaxLevels) + " levels the game watches";
    for (auto& l : page.levels) run.levels.push_back(std::move(l));
    run.score = page.score;
    run.next = page.next;
    return std::nullopt;
}

std::string WatchedRun::FailureText(const engine::TaskError& error) {
    // rfind from position 0 matches only at the start of the message; the test after it searches
    // the whole text.
    if (error.message.rfind("A network error", 0) == 0) return "Could not load this game: no connection to the service.";
    if (error.message.find(wire::db_error::kNoVerifiedRunText) != std::string::npos)
        return "This player has no verified game to watch.";
    // The service's share of watching for one address is used up; its own
    // words are about blocked devices, which reads worse than it is.
    if (error.code == wire::auth_error::kTooManyRequests)
        return "Too many games watched from here: try again later.";
    return "Could not load this game: " + error.message;
}

std::string WatchedRun::FailureText(const std::string& badAnswer) {
    return "Could not load this game: the service's answer is damaged (" + badAnswer + ").";
}

}  // namespace proof
