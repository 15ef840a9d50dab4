/*
 * Fetches a player's run from the service in as many requests as it takes, checks the joined
 * whole, and plays it without a window into a JSON report. FetchWatchedRun gives either a run or
 * the line to show, and WatchHeadless turns such a line into exit status 1 through Refuse.
 * Requests and their completions are handled on the calling thread, so a task finishes only while
 * Wait drains the queue.
 */
#include "runner/WatchCommand.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "Scripts/proof/WatchedRun.h"
#include "runner/WatchPlayer.h"
#include "platform/services/CloudServices.h"

namespace runner {
namespace {

// One request, waited for: the services run it inside the call and post its completion.
template <typename T>
bool Wait(engine::Task<T>& task, engine::MainThreadQueue& queue) {
    // Each request gets its own minute, on a clock that changes to the system time do not move.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!task.IsCompleted()) {
        if (queue.Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (std::chrono::steady_clock::now() > until) return false;
    }
    return true;
}

int Refuse(const std::string& line) {
    std::fprintf(stderr, "pillfall: %s\n", line.c_str());
    return 1;
}

}  // namespace

// Splitting at the last colon keeps a port in the URL: host:8080:p7 gives host:8080 and p7. With
// neither port nor player, the last colon is the scheme's own, which leaves a bare "http" that
// fails the prefix test.
std::optional<WatchTarget> ParseWatchTarget(const std::string& text, std::string& error) {
    const size_t colon = text.rfind(':');
    WatchTarget t;
    if (colon != std::string::npos) {
        t.url = text.substr(0, colon);
        t.uid = text.substr(colon + 1);
    }
    if ((t.url.rfind("http://", 0) != 0 && t.url.rfind("https://", 0) != 0) || t.uid.empty() ||
        t.url.find("://") + 3 >= t.url.size()) {
        error = "--watch: expected URL:UID (a service's http(s) address, then the player's id), not '" + text + "'";
        return std::nullopt;
    }
    return t;
}

std::variant<proof::WatchedRun, std::string> FetchWatchedRun(const WatchTarget& target,
                                                             const std::filesystem::path& dataFolder) {
    // Declared before the client that refers to it, so it is destroyed after it.
    engine::MainThreadQueue queue;
    services::CloudServicesOptions options;
    options.dataFolder = dataFolder;
    options.endpoint = target.url;
    options.workerThreads = 0;
    services::CloudServices cloud(options, queue);

    services::BestRunProofs answer;
    // The first answer is kept and later ones are joined to it. If it says next is 4, the second
    // request asks from 4; a next of 0 ends the loop.
    for (int from = 1;;) {
        engine::Task<services::BestRunProofs> page = cloud.Db().GetBestRunProofs(target.uid, from);
        if (!Wait(page, queue)) return std::string("Could not load this game: the service did not answer.");
        if (!page.Succeeded()) return proof::WatchedRun::FailureText(page.Error());
        if (from == 1) {
            answer = page.Result();
        } else if (auto bad = proof::WatchedRun::Join(answer, page.Result())) {
            return proof::WatchedRun::FailureText(*bad);
        }
        if (answer.next == 0) break;
        from = answer.next;
    }
    // Runs on the joined answer, once the last part is in.
    auto checked = proof::WatchedRun::From(answer);
    if (auto* bad = std::get_if<std::string>(&checked)) return proof::WatchedRun::FailureText(*bad);
    // get yields a reference into `checked`, so without the move the run would be copied.
    return std::move(std::get<proof::WatchedRun>(checked));
}

int WatchHeadless(const WatchTarget& target, const std::filesystem::path& dataFolder, const std::string& stateOut) {
    auto fetched = FetchWatchedRun(target, dataFolder);
    if (auto* why = std::get_if<std::string>(&fetched)) return Refuse(*why);
    WatchPlayer player(std::move(std::get<proof::WatchedRun>(fetched)), nullptr);
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (;;) {
        while (!player.levelOver()) player.Tick();
        // The player stops at the level's own end or at the claimed frame count, so the played
        // `frames` can fall below the claimed one when the level ends sooner.
        const proof::LevelProof& p = player.level().proof;
        levels.push_back({{"level", player.level().level},
                          {"claimed", {{"end", proof::EndName(p.end)}, {"score", p.endScore}, {"frames", p.frames}}},
                          {"frames", player.frame()},
                          {"state", player.endState()}});
        // Called after the entry is stored, because loading the next level clears the frame count
        // and end state.
        if (!player.NextLevel()) break;
    }
    nlohmann::ordered_json out;
    out["uid"] = player.run().uid;
    out["runId"] = player.run().runId;
    out["score"] = player.run().score;
    out["levels"] = std::move(levels);
    const std::string text = out.dump(2) + "\n";
    if (stateOut.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::ofstream file(stateOut, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so a failed last write shows in the stream's state before the
    // exit status is chosen.
    file.close();
    return file ? 0 : Refuse("cannot write '" + stateOut + "'");
}

}  // namespace runner
