/*
 * Plays a level without a window, either to make a proof of it or to check one. Making a proof
 * lets the built-in player run the level while a recorder notes the key changes; checking feeds
 * those changes back as a script and compares the end, frame count and score with the claims. Both
 * directions build the level through OptionsFor, so the same settings reach the engine. The end
 * and score are read from the level's global instances, which is why that happens after RunLevel
 * and before the engine quits.
 */
#include "runner/ProofReplay.h"

#include <algorithm>

#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "runner/HeadlessRunner.h"
#include "runner/LevelState.h"
#include "platform/engine/audio/NullAudioDevice.h"

namespace runner {
namespace {

// Stops the build when the limits or defaults in the proof format and in the game's settings drift
// apart.
static_assert(proof::kMaxRepeatDelayMs == LevelSettingsManager::kMaxRepeatDelayMs &&
              proof::kMinRepeatIntervalMs == LevelSettingsManager::kMinRepeatIntervalMs &&
              proof::kMaxRepeatIntervalMs == LevelSettingsManager::kMaxRepeatIntervalMs &&
              proof::kDefaultRepeatDelayMs == LevelSettingsManager::kDefaultRepeatDelayMs &&
              proof::kDefaultRepeatIntervalMs == LevelSettingsManager::kDefaultRepeatIntervalMs,
              "a proof holds the repeat timing the Controls settings allow");


// A missing manager or a negative total counts as 0; a plain cast would turn -1 into 4294967295.
uint32_t CurrentScore() {
    const ScoreManager* s = ScoreManager::_instance.get();
    return s && s->TotalScore > 0 ? static_cast<uint32_t>(s->TotalScore) : 0;
}

// Reads the outcome from which end screen is up, with completion tested first. No screen, or no UI
// at all, means the level has not ended.
proof::End CurrentEnd() {
    auto* ui = InGameUIManager::_instance.get();
    if (!ui) return proof::End::None;
    if (ui->IsLevelCompleteUIShowed()) return proof::End::Complete;
    if (ui->IsLevelFailedUIShowed()) return proof::End::Failed;
    return proof::End::None;
}

// Gives back the caller's resources, or loads a headless set when there are none.
std::shared_ptr<const Scenes::GameResources> OrHeadless(std::shared_ptr<const Scenes::GameResources> r) {
    return r ? r : Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
}

}  // namespace

LevelOptions OptionsFor(const ProofLevel& l) {
    LevelOptions o;
    o.level = static_cast<float>(l.virusLevel);
    o.speed = l.speed;
    o.sixColours = l.sixColours;
    o.seed = l.seed;
    o.startScore = static_cast<int>(l.startScore);
    // The level set up as the player had it: the defaults are what a format 1 proof was played with.
    o.timing = RepeatTiming{l.repeatDelayMs, l.repeatIntervalMs};
    o.turnBack = l.turnBack;
    o.hardDrop = l.hardDrop;
    o.startClock = l.startClock;
    o.curtainCutOff = l.curtainCutOff;
    return o;
}

// Picks out the settings a replay needs. A new setting has to be added here, in OptionsFor and in
// ProofOfRun, or the replay would set up a different level from the one played.
ProofLevel LevelOf(const proof::LevelProof& p) {
    ProofLevel l;
    l.virusLevel = p.virusLevel;
    l.speed = p.speed;
    l.sixColours = p.sixColours;
    l.seed = p.seed;
    l.startScore = p.startScore;
    l.repeatDelayMs = p.repeatDelayMs;
    l.repeatIntervalMs = p.repeatIntervalMs;
    l.turnBack = p.turnBack;
    l.hardDrop = p.hardDrop;
    l.startClock = p.startClock;
    l.curtainCutOff = p.curtainCutOff;
    return l;
}

proof::LevelProof PlayAutoplayProof(const ProofLevel& level, std::shared_ptr<const Scenes::GameResources> resources) {
    resources = OrHeadless(std::move(resources));
    engine::Engine engine;
    proof::ProofRecorder recorder;
    RunOptions run;
    // The run stops at the level's end or at this limit, whichever comes first; at the limit the
    // proof records no end, and Verify turns such a proof down.
    run.frames = proof::kMaxFrames;
    run.untilEnd = true;
    run.autoplay = true;
    run.proofRecorder = &recorder;
    run.framesBeforeLevel = PrepareLevel(engine, OptionsFor(level), resources);
    // Made after the engine, so it is destroyed before it; `run.audio` points to it and it has to
    // last through RunLevel.
    engine::NullAudioDevice device(*resources->mixer);
    run.audio = &device;
    const int64_t frames = RunLevel(engine, run);
    proof::LevelProof p = ProofOfRun(level, recorder, frames);
    engine.Quit();
    return p;
}

// Call it while the finished level is still loaded, since the end and score come from the live
// game and not from the arguments.
proof::LevelProof ProofOfRun(const ProofLevel& level, const proof::ProofRecorder& recorder, int64_t frames) {
    proof::LevelProof p;
    p.virusLevel = level.virusLevel;
    p.speed = level.speed;
    p.sixColours = level.sixColours;
    p.seed = level.seed;
    p.startScore = level.startScore;
    p.repeatDelayMs = level.repeatDelayMs;
    p.repeatIntervalMs = level.repeatIntervalMs;
    p.turnBack = level.turnBack;
    p.hardDrop = level.hardDrop;
    p.startClock = level.startClock;
    p.curtainCutOff = level.curtainCutOff;
    p.end = CurrentEnd();
    p.endScore = CurrentScore();
    p.frames = static_cast<uint32_t>(frames);
    p.input = recorder.changes();
    // Changes recorded in the frame after the end never happened in the level.
    while (!p.input.empty() && p.input.back().frame > p.frames) p.input.pop_back();
    return p;
}

// Plays the proof's keys on a level built from its settings and reports what happened, without
// judging the claims; Verify does that.
ReplayResult Replay(const proof::LevelProof& p, std::shared_ptr<const Scenes::GameResources> resources) {
    resources = OrHeadless(std::move(resources));
    engine::Engine engine;
    InputScript script;
    std::vector<std::pair<int64_t, uint8_t>> changes;
    changes.reserve(p.input.size());
    for (const proof::InputChange& c : p.input) changes.emplace_back(c.frame, c.actions);
    script.SetChanges(changes);
    RunOptions run;
    // Capped, so a proof cannot ask for a longer run than the limit by claiming a huge frame
    // count.
    run.frames = std::min<uint32_t>(p.frames, proof::kMaxFrames);
    run.untilEnd = true;
    run.script = &script;
    // Before the level scene, so that it updates before the level's own components.
    const bool paused = std::any_of(p.input.begin(), p.input.end(),
                                    [](const proof::InputChange& c) { return c.actions & proof::kPausedBit; });
    // Added only when some change carries the pause bit; other proofs run without the extra
    // component.
    if (paused) run.pauses = &AddPauseReplay(engine);
    run.framesBeforeLevel =
        PrepareLevel(engine, OptionsFor(LevelOf(p)), resources);
    engine::NullAudioDevice device(*resources->mixer);
    run.audio = &device;
    ReplayResult r;
    r.frames = static_cast<uint32_t>(RunLevel(engine, run));
    r.end = CurrentEnd();
    r.score = CurrentScore();
    // Worked out from the proof's own level and speed, so it is filled in after a failed level too
    // and does not by itself mean the player advanced.
    const SaveManager::LevelAndSpeed next = SaveManager::RollOver(p.virusLevel, p.speed, 1);
    r.nextVirusLevel = static_cast<int>(next.virusLevel);
    r.nextSpeed = next.speedLevel;
    r.state = LevelStateJson(engine);
    engine.Quit();
    return r;
}

// Cheap checks come first and return without a replay, leaving `v.replay` at its defaults.
// `accepted` is set only when end, frame count and score all match.
Verdict Verify(const proof::LevelProof& p, std::shared_ptr<const Scenes::GameResources> resources) {
    Verdict v;
    // Under other rules the same keys could play out differently, so a replay would prove nothing
    // either way.
    if (p.rulesVersion != proof::kRulesVersion) {
        v.reason = "rules version " + std::to_string(p.rulesVersion) + " is not the version this verifier runs (" +
                   std::to_string(proof::kRulesVersion) + ")";
        return v;
    }
    if (p.end == proof::End::None) {
        v.reason = "the proof claims no end of the level";
        return v;
    }
    v.replay = Replay(p, std::move(resources));
    const ReplayResult& r = v.replay;
    // End and frame are compared before the score, so a replay that completes at 905 against a
    // claim of 900 is refused for its end even when the scores agree.
    if (r.end != p.end || r.frames != p.frames) {
        v.reason = std::string("the replay ends ") + proof::EndName(r.end) + " at frame " + std::to_string(r.frames) +
                   ", the proof claims " + proof::EndName(p.end) + " at frame " + std::to_string(p.frames);
    } else if (r.score != p.endScore) {
        v.reason = "the replay scores " + std::to_string(r.score) + ", the proof claims " + std::to_string(p.endScore);
    } else {
        v.accepted = true;
    }
    return v;
}

// Puts claim and replay side by side. For a proof refused before its replay, the `replayed` and
// `next` values are just the defaults, so read `reason` first.
nlohmann::ordered_json VerdictJson(const proof::LevelProof& p, const Verdict& v, bool withState) {
    nlohmann::ordered_json out;
    out["accepted"] = v.accepted;
    out["reason"] = v.reason;
    out["rulesVersion"] = p.rulesVersion;
    out["level"] = {{"virusLevel", p.virusLevel}, {"speed", p.speed}, {"sixColours", p.sixColours}};
    out["seed"] = p.seed;
    out["startScore"] = p.startScore;
    out["claimed"] = {{"end", proof::EndName(p.end)}, {"score", p.endScore}, {"frames", p.frames}};
    out["replayed"] = {{"end", proof::EndName(v.replay.end)}, {"score", v.replay.score}, {"frames", v.replay.frames}};
    out["next"] = {{"virusLevel", v.replay.nextVirusLevel}, {"speed", v.replay.nextSpeed}};
    // Optional because it holds the whole level state.
    if (withState) out["state"] = v.replay.state;
    return out;
}

}  // namespace runner
