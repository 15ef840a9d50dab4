#pragma once
// Level proofs on the headless core: play a level into a proof, and replay a
// proof to the end it reaches. The verifier is the second half alone.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "Scenes/GameResources.h"
#include "Scripts/proof/LevelProof.h"
#include "runner/HeadlessRunner.h"

namespace runner {

struct ProofLevel {
    ProofLevel() = default;
    ProofLevel(uint8_t virus, uint8_t speedLevel, bool six, uint64_t levelSeed, uint32_t start)
        : virusLevel(virus), speed(speedLevel), sixColours(six), seed(levelSeed), startScore(start) {}
    uint8_t virusLevel = 0;
    uint8_t speed = 1;
    bool sixColours = false;
    uint64_t seed = 1;
    uint32_t startScore = 0;
    // The Controls settings and the start of a level played in the window.
    uint16_t repeatDelayMs = proof::kDefaultRepeatDelayMs;
    uint16_t repeatIntervalMs = proof::kDefaultRepeatIntervalMs;
    bool turnBack = false, hardDrop = false;
    double startClock = 0;
    std::optional<float> curtainCutOff;
};

// The level a proof was played on.
ProofLevel LevelOf(const proof::LevelProof& p);
// That level set up as the player had it: what the verifier replays, and what a watcher sees.
LevelOptions OptionsFor(const ProofLevel& level);

// The proof of the level just run on `engine`'s current level (ended or not),
// from its recorded input and the frames stepped.
proof::LevelProof ProofOfRun(const ProofLevel& level, const proof::ProofRecorder& recorder, int64_t frames);

// Plays the level with the built-in player until its end (or the frame
// limit) and returns its proof.
proof::LevelProof PlayAutoplayProof(const ProofLevel& level,
                                    std::shared_ptr<const Scenes::GameResources> resources = nullptr);

struct ReplayResult {
    proof::End end = proof::End::None;
    uint32_t score = 0;
    uint32_t frames = 0;
    // The stage settings of the run's next level after this one.
    int nextVirusLevel = 0, nextSpeed = 1;
    nlohmann::ordered_json state;  // the level's state at the end
};

// Replays the proof for at most its own frames, stopping in the first frame
// the level-end dialog shows.
ReplayResult Replay(const proof::LevelProof& p, std::shared_ptr<const Scenes::GameResources> resources = nullptr);

struct Verdict {
    bool accepted = false;
    std::string reason;  // why not
    ReplayResult replay;
};

// Accepts a proof whose replay ends as claimed: same end, score and frame.
// A proof of another rules version is refused unreplayed.
Verdict Verify(const proof::LevelProof& p, std::shared_ptr<const Scenes::GameResources> resources = nullptr);

// The verdict as the verifier prints it: the proof's claim, the replay's end,
// `accepted` and `reason`, and the end state when `withState`.
nlohmann::ordered_json VerdictJson(const proof::LevelProof& p, const Verdict& v, bool withState);

}  // namespace runner
