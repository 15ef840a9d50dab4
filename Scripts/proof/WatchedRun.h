#pragma once
// A listed player's best verified run, ready to watch: the service's answer
// read and checked level by level. The answer comes from the network, so
// nothing in it is taken on trust: each proof must decode, be of the rules
// this game plays by, end where the answer says, and start where the level
// before it ended.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Scripts/proof/LevelProof.h"
#include "platform/engine/Task.h"
#include "platform/services/Database.h"

namespace proof {

struct WatchedLevel {
    int level = 0;  // its number in the run
    LevelProof proof;
};

struct WatchedRun {
    std::string uid, runId;
    int64_t score = 0;  // the verified best the run reached
    std::vector<WatchedLevel> levels;
    int next = 0;  // the run's next level still to fetch; 0 when all are here

    // An error text names the first thing wrong.
    static std::variant<WatchedRun, std::string> From(const services::BestRunProofs& answer);
    // A long run comes in several answers: `page` (asked for from
    // `run.next`) joins the ones before it; an error text when it does not follow them.
    static std::optional<std::string> Join(services::BestRunProofs& run, services::BestRunProofs page);
    // How many levels the game takes of one run, and so how many answers it asks for.
    static constexpr size_t kMaxLevels = 1000;

    // The one line the watcher sees when the game cannot be watched.
    static std::string FailureText(const engine::TaskError& error);
    static std::string FailureText(const std::string& badAnswer);
};

}  // namespace proof
