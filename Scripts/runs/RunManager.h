#pragma once
// The run of play as a chain of provable levels. A run starts with a new game
// from the stage settings (or a restart, which puts the score back to 0) and
// goes on through next levels and resumes. Each level is played on a seed:
// the service's when the board is verified and the game is online, a local
// one otherwise; when the level ends its proof is kept with the save and,
// for a run the service knows, sent to it to be replayed. A level played on
// a local seed cannot be verified, and neither can the rest of its run.
//
// A persistent singleton, made by the scenes when the app records runs (the
// window does; a headless run keeps its own seed and makes none).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Scripts/proof/GameRun.h"
#include "Scripts/proof/LevelProof.h"
#include "Scripts/runs/RunServices.h"
#include "Scripts/runs/UnsentProofs.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Singleton.h"

class RunManager : public engine::Component {
public:
    RunManager() { needsUpdate_ = false; }

    static inline engine::Instance<RunManager> _instance;

    // How long a level start waits behind the closed curtain for the
    // service's seed before it is played offline (real seconds).
    static constexpr double kSeedWaitSeconds = 1.5;

    // The app's recorder of the level being played: the proof of the level
    // so far, its end and end score still to fill in; none when it records
    // nothing (the level was paused, or not recorded).
    std::function<std::optional<proof::LevelProof>()> levelProof;
    // Where the run keeper finds the online side (set by the scene); none, or
    // none answering: the game is offline and runs are played on local seeds.
    std::function<RunServices*()> online;

    // Where the proofs not sent yet are kept across quits (each player's
    // in a file of its own); without it they live as long as the app.
    void Configure(engine::Files& files, std::string dataFolder);

    // Creation: the first one is kept for the app's life.
    void Awake() override;
    // From the first frame: whenever a player is online with a verified
    // board, the proofs the file kept for them are sent.
    void Start() override;

    // A new game from score 0: a new run, its level 1.
    void NewRun();
    // On to the run's next level (after a complete level, which counted it).
    void NextLevel();
    // A saved game continues: its run when it kept one, else an offline one.
    void Resume(const std::optional<proof::GameRun>& saved);

    // The level scene waits to load while the service's seed is on its way
    // (for at most kSeedWaitSeconds).
    bool HoldingLevelStart() const;
    // Called as the level scene is built: the seed it is played on. A seed
    // still not here goes offline for the rest of the run.
    std::optional<uint64_t> TakeLevelSeed();
    // The seed of the level being played, and its number in the run.
    std::optional<uint64_t> levelSeed() const { return levelSeed_; }
    int levelNumber() const { return run_ ? run_->level : 0; }

    // The level-end dialog opens: keep the level's proof, ended on the
    // game's total score, and send it; a complete level moves the run on to
    // its next level.
    void LevelEnded(bool complete, int totalScore);
    // Sends the kept proofs the service has not got yet: the run's, and
    // those the file kept for the signed-in player.
    void SendUnsent();
    // What the file holds for the signed-in player (tests).
    const proof::UnsentProofs& unsent() const { return unsent_; }

    // What the save keeps; none when no run is played.
    const std::optional<proof::GameRun>& run() const { return run_; }
    // Whether the score of the level being played (or just ended) can become
    // a verified one: its run is known to the service and the proof was sent
    // or is waiting to be.
    bool LevelVerifiable() const;
    // What the level end tells the player: a run's level whose score cannot
    // be verified, unless the board the game is connected to takes any score.
    bool ShowsUnverified() const;

private:
    void AskSeed(bool newRun);
    engine::Routine AskSeedRoutine(bool newRun, uint64_t ask);
    engine::Routine SendRoutine(proof::KeptLevel level);
    bool OnlineBoard() const;
    uint64_t LocalSeed();
    void GoOffline(const std::string& why);
    engine::Routine SendWhenOnline();
    RunServices* Online() const;
    std::string SignedInUser() const;
    // Reads the signed-in player's file, unless it is theirs that is loaded.
    void LoadUnsent();
    void StoreUnsent();

    std::optional<proof::GameRun> run_;
    std::optional<uint64_t> levelSeed_;
    std::optional<uint64_t> offered_;  // the service's seed for the next level build
    bool asking_ = false;
    double askedAt_ = 0;
    uint64_t ask_ = 0;  // the latest request; an older answer is dropped
    bool levelVerifiable_ = false;
    std::vector<std::pair<std::string, int>> sending_;  // (run, level) on their way
    engine::Files* files_ = nullptr;
    std::string dataFolder_;
    proof::UnsentProofs unsent_;
    std::optional<std::string> unsentUser_;  // whose file unsent_ holds
};
