#pragma once
// pillfall --headless --watch URL:UID: asks the service at URL for the
// best verified run of player UID, plays it back level by level as the
// window would show it, and prints each level's end (its state as the
// verifier prints it) as JSON. A run that cannot be fetched or read is one
// line on stderr and exit status 1.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "Scripts/proof/WatchedRun.h"

namespace runner {

struct WatchTarget {
    std::string url, uid;
};
// "http://host:port:UID": the URL, then the player after its last ':'.
std::optional<WatchTarget> ParseWatchTarget(const std::string& text, std::string& error);

// The run, every answer of it fetched and checked; else the line to show.
// `dataFolder` (may be empty) holds nothing the watch needs; the service
// client keeps its session file there.
std::variant<proof::WatchedRun, std::string> FetchWatchedRun(const WatchTarget& target,
                                                             const std::filesystem::path& dataFolder);

int WatchHeadless(const WatchTarget& target, const std::filesystem::path& dataFolder, const std::string& stateOut);

}  // namespace runner
