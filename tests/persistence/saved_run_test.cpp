// The run a saved game carries: written with the save, read back whole, and
// a damaged or over-long run part dropped with one log line while the rest
// of the save still loads.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/persistence/Base64.h"
#include "Scripts/persistence/SaveGame.h"
#include "Scripts/proof/GameRun.h"
#include "Scripts/proof/LevelProof.h"
#include "platform/engine/Log.h"

namespace {

constexpr const char* kPassword = "MintHarbor";

// A small, well-formed proof. Only the end score varies, so proofs for different levels can be
// told apart by their bytes.
std::string ProofBytes(uint32_t endScore) {
    proof::LevelProof p;
    p.virusLevel = 3;
    p.seed = 99;
    p.end = proof::End::Complete;
    p.endScore = endScore;
    p.frames = 600;
    p.input = {{2, 1}, {40, 0}};
    return proof::Encode(p);
}

proof::GameRun TwoLevels() {
    proof::GameRun run;
    run.runId = "r-7f3a";
    run.level = 3;
    // The last member tells whether the level was sent. One of each is kept so that the flag has
    // to survive the round trip, and the unsent second level is what makes HasUnsent true later.
    run.Keep({"r-7f3a", 1, ProofBytes(800), true});
    run.Keep({"r-7f3a", 2, ProofBytes(2100), false});
    return run;
}

// The log lines written while `f` runs.
std::vector<std::string> Logged(const std::function<void()>& f) {
    std::vector<std::string> lines;
    // SetSink hands back the sink it replaces. That one must be restored before returning, because
    // the new sink refers to the local list of lines.
    auto previous = engine::Debug::SetSink([&](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
    f();
    engine::Debug::SetSink(previous);
    return lines;
}

TEST(SavedRun, TravelsWithTheSaveAndBackWhole) {
    const SaveGame save{"SCORE", 4, 2, 0, TwoLevels()};
    const std::string text = save.ToSaveText(kPassword).value();
    const auto back = SaveGame::FromSaveText(text, kPassword);
    // There are two layers to check: the outcome may be an error, and a good outcome may still
    // hold no save.
    ASSERT_TRUE(back.ok() && back.value()) << back.error().message;
    EXPECT_EQ(*back.value(), save);
    EXPECT_TRUE(back.value()->Run->HasUnsent());
    // Without a run the record is the four members older games read and write.
    EXPECT_EQ(SaveGame("SCORE", 4, 2, 0).ToJson().find("Run"), std::string::npos);
}

TEST(SavedRun, KeepsTheUnsentAndTheNewestWithinItsBound) {
    proof::GameRun run;
    run.Keep({"a", 1, ProofBytes(1), false});  // never sent: kept however old
    for (int n = 2; n <= 10; ++n) run.Keep({"a", n, ProofBytes(static_cast<uint32_t>(n)), true});
    ASSERT_EQ(run.levels.size(), proof::GameRun::kMaxKeptLevels);
    EXPECT_EQ(run.levels.front().number, 1);
    EXPECT_EQ(run.levels.back().number, 10);
    // Level 1 takes a place although it is the oldest, so the newest sent levels share what is
    // left. With a bound of 6 the list would be 1, 6, 7, 8, 9, 10, and index 1 holds 10 - 6 + 2 =
    // 6.
    EXPECT_EQ(run.levels[1].number, 10 - static_cast<int>(proof::GameRun::kMaxKeptLevels) + 2);
}

TEST(SavedRun, BigProofsKeepTheSaveWithinWhatTheCloudKeeps) {
    // Six proofs at their own limit would not fit: the oldest go first.
    proof::LevelProof big;
    big.end = proof::End::Failed;
    big.frames = proof::kMaxFrames;
    for (uint32_t f = 1; big.input.size() < 31000; f += 6) big.input.push_back({f, static_cast<uint8_t>(f % 2)});
    const std::string bytes = proof::Encode(big);
    // These two checks keep the test meaningful: the proof must be large enough to press on the
    // size bound, yet still within the limit for a single proof.
    ASSERT_GT(bytes.size(), 60u * 1024);
    ASSERT_LE(bytes.size(), proof::kMaxBytes);
    proof::GameRun run;
    // All six are unsent, so being unsent protects a level from the count bound but not from the
    // size bound.
    for (int n = 1; n <= 6; ++n) run.Keep({"a", n, bytes, false});
    EXPECT_EQ(run.levels.size(), 2u);
    EXPECT_EQ(run.levels.back().number, 6);
    const std::string text = SaveGame("S", 3, 1, 0, run).ToSaveText(kPassword).value();
    // Each proof is Base64 encoded twice, once inside the JSON and again with the whole save,
    // growing by a third each time. Two proofs of just over 60 KiB therefore take at least 213
    // KiB.
    EXPECT_LT(text.size(), 512u * 1024);
    const auto back = SaveGame::FromSaveText(text, kPassword);
    ASSERT_TRUE(back.ok() && back.value() && back.value()->Run);
    EXPECT_EQ(*back.value()->Run, run);
}

TEST(SavedRun, ADamagedRunIsDroppedAndTheSaveStillLoads) {
    // The pointer and the size come from two separate calls, which give equal bytes for equal
    // arguments. Both temporaries live until the end of this statement, so the pointer holds while
    // Encode reads it.
    const std::string goodProof = Base64::Encode(
        {reinterpret_cast<const uint8_t*>(ProofBytes(5).data()), ProofBytes(5).size()});
    const auto level = [&](const std::string& proofText) {
        return nlohmann::json{{"Run", "r1"}, {"N", 1}, {"Proof", proofText}, {"Sent", false}};
    };
    // The filler alone is as long as the bound, so the members around it push the run's JSON over.
    std::string huge(proof::GameRun::kMaxJsonBytes, 'A');
    const std::pair<const char*, nlohmann::json> cases[] = {
        {"not an object", nlohmann::json::array()},
        {"Id missing", {{"Level", 1}, {"Levels", nlohmann::json::array()}}},
        {"Id with a path in it", {{"Id", "../x"}, {"Level", 1}, {"Levels", nlohmann::json::array()}}},
        {"Level 0", {{"Id", "r1"}, {"Level", 0}, {"Levels", nlohmann::json::array()}}},
        {"Level a fraction", {{"Id", "r1"}, {"Level", 1.5}, {"Levels", nlohmann::json::array()}}},
        {"Levels not a list", {{"Id", "r1"}, {"Level", 1}, {"Levels", "x"}}},
        {"a proof not Base64", {{"Id", "r1"}, {"Level", 1}, {"Levels", {level("***")}}}},
        {"a proof that is no proof", {{"Id", "r1"}, {"Level", 1}, {"Levels", {level("UEZMUA==")}}}},
        {"too many levels", {{"Id", "r1"}, {"Level", 1}, {"Levels", nlohmann::json(7, level(goodProof))}}},
        {"over-long", {{"Id", "r1"}, {"Level", 1}, {"Levels", nlohmann::json::array()}, {"Padding", huge}}},
    };
    for (const auto& [name, run] : cases) {
        // Every case starts from a sound save without a run, so whatever goes wrong can only come
        // from the Run member added next.
        nlohmann::ordered_json j = nlohmann::ordered_json::parse(SaveGame("S", 9, 3, 1).ToJson());
        j["Run"] = run;
        // The starting value differs from the expected save in each member, so it cannot pass for
        // a successful read.
        Outcome<SaveGame> read = SaveGame("x", 0, 0, 0);
        const auto lines = Logged([&] { read = SaveGame::FromJson(j.dump()); });
        ASSERT_TRUE(read.ok()) << name << ": " << read.error().message;
        EXPECT_EQ(read.value(), SaveGame("S", 9, 3, 1)) << name;
        // Exactly one line: none would hide the loss from whoever reads the log, and more would
        // mean the same damage is reported twice.
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_NE(lines[0].find("run was dropped"), std::string::npos) << name << ": " << lines[0];
    }
    // And a good run next to them reads.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(SaveGame("S", 9, 3, 1).ToJson());
    // Built with the same helper and the same proof as the bad cases, this shows that they were
    // refused for their damage and not for a fault in the helper.
    j["Run"] = {{"Id", "r1"}, {"Level", 2}, {"Levels", {level(goodProof)}}};
    const Outcome<SaveGame> read = SaveGame::FromJson(j.dump());
    ASSERT_TRUE(read.ok() && read.value().Run);
    EXPECT_EQ(read.value().Run->level, 2);
}

}  // namespace
