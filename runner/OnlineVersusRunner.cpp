/*
 * Runs an online session to its end in a paced loop and turns the result into JSON.
 */
#include "runner/OnlineVersusRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "runner/OnlineSession.h"

namespace runner {

OnlineVersusResult PlayOnline(const OnlineVersusOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    OnlineSession session(options);
    if (!session.Begin()) return session.result();
    // A rate below 1 is raised to 1, which also avoids dividing by zero; 60 gives steps of about
    // 16.7 ms.
    const auto frame = std::chrono::duration<double>(1.0 / std::max(options.fps, 1.0));
    auto next = Clock::now();
    while (session.phase() == OnlineSession::Phase::Waiting || session.phase() == OnlineSession::Phase::Playing) {
        if (Clock::now() - began > std::chrono::duration<double>(options.maxSeconds)) {
            session.Stop("no result within " + std::to_string(options.maxSeconds) + " s");
            break;
        }
        session.Frame();
        // The deadline moves by a fixed step and not from the time Frame returned, so short delays
        // are made up and do not add up.
        next += std::chrono::duration_cast<Clock::duration>(frame);
        if (next < Clock::now() - std::chrono::milliseconds(250)) next = Clock::now();  // no catching up after a stall
        std::this_thread::sleep_until(next);
    }
    return session.result();
}

nlohmann::ordered_json OnlineResultJson(const OnlineVersusResult& r) {
    nlohmann::ordered_json j;
    j["finished"] = r.finished;
    if (!r.error.empty()) j["error"] = r.error;
    j["match"] = r.match;
    j["side"] = r.side;
    // A negative winner prints as null. `won` tests for it too, because side and winner both start
    // at -1 and would otherwise compare equal.
    j["winner"] = r.winner < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.winner);
    j["won"] = r.finished && r.winner >= 0 && r.winner == r.side;
    j["reason"] = r.reason;
    j["rounds"] = r.rounds;
    j["resumes"] = r.resumes;
    j["own"] = r.own;
    j["opponent"] = r.opponent;
    return j;
}

}  // namespace runner
