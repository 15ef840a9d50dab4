#include "Scripts/runs/RunManager.h"

#include <algorithm>

#include "Scripts/persistence/Base64.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWait.h"
#include "platform/services/AuthError.h"
#include "platform/services/CloudServices.h"
#include "wire/TextHas.h"

namespace {

void Note(const std::string& line) { engine::Debug::Log("RunManager: " + line); }

namespace de = services::db_error;

// Both of the service's "no such" texts: no run, no such level in it.
constexpr const char* kNoSuchPhrase = "No such";
static_assert(wire::TextHas(de::kNoSuchRunText, kNoSuchPhrase) && wire::TextHas(de::kNoSuchLevelText, kNoSuchPhrase),
              "the service's no-such texts lost their phrase");

// The service will never take this proof (not one, a level already sent, no
// such run): it is done with, not retried.
bool Final(const engine::TaskError& e) {
    return e.code == de::kInvalidValue || e.message.find(de::kProofSentPhrase) != std::string::npos ||
           e.message.find(kNoSuchPhrase) != std::string::npos;
}

}  // namespace

void RunManager::Configure(engine::Files& files, std::string dataFolder) {
    files_ = &files;
    dataFolder_ = std::move(dataFolder);
}

void RunManager::Awake() { engine::ClaimPersistentInstance(*this); }

void RunManager::Start() { StartRoutine(SendWhenOnline()); }

engine::Routine RunManager::SendWhenOnline() {
    for (;;) {
        // Once per player who comes online: at start-up, after a sign-in or a switch of players.
        co_await engine::WaitUntil([this] { return OnlineBoard() && SignedInUser() != unsentUser_; });
        SendUnsent();
        unsentUser_ = SignedInUser();  // the send loaded their file; never the same player twice in a row
    }
}

RunServices* RunManager::Online() const { return online ? online() : nullptr; }

std::string RunManager::SignedInUser() const {
    const RunServices* link = Online();
    return link ? std::string(link->SignedInUserId()) : std::string();
}

void RunManager::LoadUnsent() {
    const std::string user = SignedInUser();
    if (user.empty() || unsentUser_ == user) return;
    unsentUser_ = user;
    unsent_ = {};
    const std::optional<std::string> path = files_ ? SaveFileNames::UnsentProofs(dataFolder_, user) : std::nullopt;
    if (!path || !files_->Exists(*path)) return;
    const std::optional<std::string> text = files_->ReadAllText(*path);
    std::string why = "it cannot be read";
    std::optional<proof::UnsentProofs> read = text ? proof::UnsentProofs::FromText(*text, why) : std::nullopt;
    if (read) {
        unsent_ = std::move(*read);
        return;
    }
    // Nothing in it can be sent; left as it is, it would fail the same way at every start.
    engine::Debug::LogWarning("RunManager: the unsent proofs file is damaged (" + why + "); it is dropped");
    files_->Delete(*path);
}

void RunManager::StoreUnsent() {
    if (!files_ || !unsentUser_) return;
    const std::optional<std::string> path = SaveFileNames::UnsentProofs(dataFolder_, *unsentUser_);
    if (!path) return;
    if (unsent_.levels.empty()) {
        if (files_->Exists(*path)) files_->Delete(*path);
        return;
    }
    files_->WriteAllText(*path, unsent_.ToText());
}

bool RunManager::OnlineBoard() const {
    const RunServices* link = Online();
    return link && link->SignedIn() && link->Connected() && link->VerifiedScores() && link->Services();
}

uint64_t RunManager::LocalSeed() {
    // Drawn from the game's source: a headless test of the window's path stays repeatable.
    auto& rng = engine().random();
    return (static_cast<uint64_t>(rng.NextU32()) << 32 | rng.NextU32()) | 1;
}

void RunManager::GoOffline(const std::string& why) {
    if (run_ && !run_->runId.empty()) Note("level " + std::to_string(run_->level) + " is played offline (" + why + "); the run's scores stay unverified");
    if (run_) run_->runId.clear();
}

void RunManager::NewRun() {
    SendUnsent();
    proof::GameRun fresh;
    // The proofs of the run before that are still on their way go on being kept until sent.
    if (run_)
        for (const proof::KeptLevel& l : run_->levels)
            if (!l.sent && !l.runId.empty()) fresh.Keep(l);
    run_ = std::move(fresh);
    AskSeed(true);
}

void RunManager::NextLevel() {
    if (!run_) return;  // a level started on its own is no run
    // Asked once per level: the dialog's button is the one way on.
    if (asking_ || offered_) return;
    // The service hands out the next level's seed only once it has the level before.
    SendUnsent();
    AskSeed(false);
}

void RunManager::Resume(const std::optional<proof::GameRun>& saved) {
    if (saved) {
        run_ = *saved;
    } else {
        // A save from before runs: its score cannot be proven, the game goes on offline.
        run_ = proof::GameRun{};
        run_->level = 1;
        Note("the saved game has no run; its scores stay unverified");
    }
    SendUnsent();
    // The level the save stopped at is still open at the service: it hands out that level's seed again,
    // so the resumed level is the same field the save's level started on.
    AskSeed(false);
}

void RunManager::AskSeed(bool newRun) {
    offered_.reset();
    ++ask_;
    asking_ = false;
    if (!OnlineBoard()) {
        if (run_) run_->runId.clear();
        return;
    }
    if (!newRun && run_->runId.empty()) return;  // offline since an earlier level
    asking_ = true;
    askedAt_ = engine().realtime();
    StartRoutine(AskSeedRoutine(newRun, ask_));
}

engine::Routine RunManager::AskSeedRoutine(bool newRun, uint64_t ask) {
    RunServices* link = Online();
    services::CloudServices* kit = link ? link->Services() : nullptr;
    if (!kit) co_return;
    const int level = run_ ? run_->level : 1;
    // Proofs on their way go first (the level before must be at the service); the hold's time-out still counts.
    co_await engine::WaitUntil([this, ask] { return sending_.empty() || ask != ask_ || !asking_; });
    if (ask != ask_ || !asking_ || !run_) co_return;
    engine::Task<services::RunLevelSeed> call = newRun ? kit->Db().StartRun() : kit->Db().StartRunLevel(run_->runId, level);
    co_await engine::WaitForTask(call);
    if (ask != ask_ || !asking_) co_return;  // overtaken, or the level started without it
    asking_ = false;
    if (!call.Succeeded()) {
        GoOffline(call.Error().message);
        if (newRun) Note("no run from the service (" + call.Error().message + "); this game's scores stay unverified");
        co_return;
    }
    const services::RunLevelSeed& r = call.Result();
    if (!run_ || r.level != level || r.runId.empty() || !proof::GameRun::PlausibleRunId(r.runId)) {
        GoOffline("the service's answer is not a seed for this level");
        co_return;
    }
    run_->runId = r.runId;
    offered_ = r.seed;
}

bool RunManager::HoldingLevelStart() const { return asking_ && engine().realtime() - askedAt_ < kSeedWaitSeconds; }

std::optional<uint64_t> RunManager::TakeLevelSeed() {
    if (!run_) return std::nullopt;
    if (asking_) {
        asking_ = false;  // its answer, when it comes, is too late for this level
        GoOffline("the service did not answer in time");
    }
    levelSeed_ = offered_ ? *offered_ : LocalSeed();
    levelVerifiable_ = offered_.has_value() && !run_->runId.empty();
    offered_.reset();
    return levelSeed_;
}

bool RunManager::LevelVerifiable() const { return run_ && levelVerifiable_; }

bool RunManager::ShowsUnverified() const {
    if (!run_ || levelVerifiable_) return false;
    const RunServices* link = Online();
    const bool openBoard = link && link->Connected() && !link->VerifiedScores();
    return !openBoard;
}

void RunManager::LevelEnded(bool complete, int totalScore) {
    if (!run_ || !levelSeed_) return;
    std::optional<proof::LevelProof> p = levelProof ? levelProof() : std::nullopt;
    if (p) {
        p->end = complete ? proof::End::Complete : proof::End::Failed;
        p->endScore = totalScore > 0 ? static_cast<uint32_t>(totalScore) : 0;
    }
    const uint64_t seed = *levelSeed_;
    levelSeed_.reset();
    const int number = run_->level;
    std::string bytes = p && p->seed == seed && p->end != proof::End::None ? proof::Encode(*p) : std::string();
    // A complete level leads on to the next; the save written with the dialog holds that one.
    if (complete) ++run_->level;
    if (bytes.empty() || bytes.size() > proof::kMaxBytes) {
        if (levelVerifiable_)
            Note("level " + std::to_string(number) + " has no proof (" + (bytes.empty() ? "paused or not recorded" : "over its size limit") +
                 "); its score stays unverified");
        levelVerifiable_ = false;
        GoOffline("the level before has no proof");
        return;
    }
    proof::KeptLevel kept{levelVerifiable_ ? run_->runId : std::string(), number, std::move(bytes), false};
    run_->Keep(kept);
    if (!kept.runId.empty()) {
        // On disk before it is sent: a lost level deletes the save, and the app may quit before the send ends.
        LoadUnsent();
        unsent_.Add(kept);
        StoreUnsent();
    }
    // This level's proof, and any an earlier offline moment kept back.
    SendUnsent();
}

void RunManager::SendUnsent() {
    if (!OnlineBoard()) return;
    LoadUnsent();
    std::vector<proof::KeptLevel> waiting = unsent_.levels;
    if (run_) waiting.insert(waiting.end(), run_->levels.begin(), run_->levels.end());
    std::vector<std::pair<std::string, int>> started;
    for (const proof::KeptLevel& l : waiting) {
        if (l.sent || l.runId.empty()) continue;
        const auto key = std::make_pair(l.runId, l.number);
        if (std::find(sending_.begin(), sending_.end(), key) != sending_.end()) continue;
        if (std::find(started.begin(), started.end(), key) != started.end()) continue;
        started.push_back(key);
        StartRoutine(SendRoutine(l));
    }
}

engine::Routine RunManager::SendRoutine(proof::KeptLevel level) {
    RunServices* link = Online();
    services::CloudServices* kit = link && OnlineBoard() ? link->Services() : nullptr;
    if (!kit) co_return;  // kept with the save, sent when the game is online again
    const auto key = std::make_pair(level.runId, level.number);
    const std::string user = SignedInUser();
    sending_.push_back(key);
    const std::string text = Base64::Encode({reinterpret_cast<const uint8_t*>(level.proof.data()), level.proof.size()});
    engine::Task<engine::Unit> call = kit->Db().SubmitProof(level.runId, level.number, text);
    co_await engine::WaitForTask(call);
    sending_.erase(std::remove(sending_.begin(), sending_.end(), key), sending_.end());
    const bool done = call.Succeeded() || Final(call.Error());
    if (!call.Succeeded())
        Note("the proof of level " + std::to_string(level.number) + " was not taken (" + call.Error().message + ")" +
             (done ? "" : "; sent again later"));
    if (!done) co_return;
    if (unsentUser_ == user && unsent_.Remove(level.runId, level.number)) StoreUnsent();
    if (!run_) co_return;
    for (proof::KeptLevel& l : run_->levels)
        if (l.runId == level.runId && l.number == level.number) l.sent = true;
}
