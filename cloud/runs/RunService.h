#pragma once
// Runs and their proofs on the service side: seeds the player cannot pick,
// proofs queued in the store, verdicts, and (with verified scores) the best
// verified score written to `HighScore` by the service alone.
//
// A run is a game from score 0 through its next levels. Each level gets one
// seed from here, fixed once issued (a new field only with a new run, which
// the runs-per-hour limit counts), and a refused level ends its run. The
// level's proof comes back when it ends and waits in `run_levels` until a
// verifier worker leases it. A lease has an expiry, so a
// worker that dies leaves the proof to the next one; a verdict is stored only
// by the worker still holding the lease, so no proof is decided twice.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cloud/ServiceContext.h"
#include "cloud/http/Reply.h"
#include "cloud/scoreboard/ScoreboardIndex.h"

namespace cloud {

// The child of a user's record that shows the claim of a proof still waiting
// for its verdict (the owner sees it; the board does not).
inline constexpr const char* kPendingField = "HighScorePending";

// Accepted levels keep their proofs so a player's best run can be watched.
// A new run drops those of the player's older runs but the best one and the
// newest few (a game the player may still go on with from a save).
inline constexpr int kRunsKeepingProofs = 3;

// A proof a worker holds, with what its verdict is checked against.
struct LeasedProof {
    std::string runId, uid;
    int level = 0;
    std::string proof;  // the proof's bytes
    int64_t startScore = 0, claimedScore = 0;
    int virusLevel = 0, speed = 1, sixColours = 0;
    int attempts = 0;
    // The run's previous level ("" for the first): its state, verified end and next settings.
    std::string previousState;
    int64_t previousScore = 0;
    int previousNextLevel = 0, previousNextSpeed = 1, previousSix = 0;
};

// A level's frames take their time at 60 a second, pauses included; a proof
// that arrives sooner after its seed was issued is refused. The slack allows
// for clocks that drift apart (the game's steps against the wall, one
// instance's clock against another's).
inline constexpr int64_t kClockSlackMs = 2000;
inline constexpr int64_t kClockSlackPercent = 1;

struct ProofVerdict {
    bool accepted = false;
    int64_t score = 0;  // the replay's end score
    int nextVirusLevel = 0, nextSpeed = 1;
    std::string reason;
};

class RunService {
public:
    RunService(ServiceContext& ctx, ScoreboardIndex& index);

    Reply StartRun(const ApiRequest& req);
    Reply NextLevel(const ApiRequest& req, const std::string& runId);
    Reply SubmitProof(const ApiRequest& req, const std::string& runId, int level);
    Reply Describe(const ApiRequest& req, const std::string& runId);
    // Public: the proofs of the best verified run of a player the board lists
    // (whose `HighScore` a verdict wrote), levels `from` on, within the answer's bounds.
    // Anyone may ask, so asks are limited per client address.
    Reply BestRun(const std::string& uid, int from, const std::string& remoteAddress);

    // The least time after its seed was issued that a proof of `frames` frames may arrive.
    static int64_t MinPlayMs(uint32_t frames);

    // The oldest waiting proof whose previous level has its verdict, leased
    // to `worker` until now + leaseMs; nullopt when none waits.
    std::optional<LeasedProof> Lease(const std::string& worker);
    // Gives a lease back at once. `counted`: the verifier crashed on this
    // proof, which counts against it; otherwise the fault was the verifier's
    // (it could not start, was killed from outside, hung) and the lease is
    // not counted as an attempt.
    void Release(const LeasedProof& p, const std::string& worker, bool counted);
    // The checks that need no replay (chain, settings, attempts); a refusal when one fails.
    static std::optional<ProofVerdict> RefuseUnreplayed(const LeasedProof& p, int maxAttempts);
    // Stores the verdict if `worker` still holds the lease; false when it had
    // lost it (the proof went to another worker and is decided there).
    bool Decide(const LeasedProof& p, const std::string& worker, const ProofVerdict& v);

    // Called after a proof is queued (the verifier pool wakes a worker).
    void OnQueued(std::function<void()> f) { onQueued_ = std::move(f); }

private:
    void RecomputePending(SqlConnection& conn, const std::string& uid);
    void SetServiceField(SqlConnection& conn, const std::string& uid, const char* field, const nlohmann::json& value);
    int64_t HighScoreOf(SqlConnection& conn, const std::string& uid);
    Reply IssueSeed(SqlConnection& conn, const std::string& runId, int level);
    // The run whose verdict set the player's `HighScore` ("" for none).
    std::string BestRunId(SqlConnection& conn, const std::string& uid, int64_t highScore);
    void DropOldProofs(SqlConnection& conn, const std::string& uid, const std::string& newRun);

    ServiceContext& ctx_;
    ScoreboardIndex& index_;
    std::function<void()> onQueued_;
};

}  // namespace cloud
