// The file of proofs not yet sent: it reads back what it wrote, keeps each
// level once and within a save's run bounds, and refuses a text this game
// did not write.
#include <gtest/gtest.h>

#include "Scripts/persistence/Base64.h"
#include "Scripts/proof/LevelProof.h"
#include "Scripts/runs/UnsentProofs.h"

namespace {

// A well-formed proof that varies only in its end score. It has to be real, since reading the file
// back refuses bytes that are not a proof.
std::string ProofBytes(uint32_t endScore) {
    proof::LevelProof p;
    p.seed = 5;
    p.end = proof::End::Failed;
    p.endScore = endScore;
    p.frames = 300;
    p.input = {{3, 1}};
    return proof::Encode(p);
}

TEST(UnsentProofs, ReadsBackWhatItWrote) {
    proof::UnsentProofs file;
    file.Add({"run-a", 2, ProofBytes(40), false});
    file.Add({"run-b", 1, ProofBytes(0), false});
    std::string error;
    const auto back = proof::UnsentProofs::FromText(file.ToText(), error);
    // FromText returns an empty result on refusal and puts the reason in error, which is why the
    // assertion prints it.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->levels, file.levels);
}

TEST(UnsentProofs, KeepsEachLevelOnceAndTheNewestWithinTheBound) {
    proof::UnsentProofs file;
    file.Add({"run-a", 1, ProofBytes(1), false});
    // The same run and number again adds nothing; a level is known by those two together.
    file.Add({"run-a", 1, ProofBytes(1), false});
    file.Add({"", 2, ProofBytes(2), false});  // a local seed: nothing to send it to
    EXPECT_EQ(file.levels.size(), 1u);
    // With level 1 already there, this makes ten levels for the bound to cut. Nothing here has
    // been sent, so the oldest unsent ones are dropped.
    for (int n = 2; n <= 10; ++n) file.Add({"run-a", n, ProofBytes(static_cast<uint32_t>(n)), false});
    ASSERT_EQ(file.levels.size(), proof::GameRun::kMaxKeptLevels);
    EXPECT_EQ(file.levels.back().number, 10);
    EXPECT_TRUE(file.Remove("run-a", 10));
    // Remove reports whether it found the level, so a second call for the same one returns false
    // and leaves the list alone.
    EXPECT_FALSE(file.Remove("run-a", 10));
    EXPECT_EQ(file.levels.size(), proof::GameRun::kMaxKeptLevels - 1);
}

TEST(UnsentProofs, RefusesWhatThisGameDidNotWrite) {
    const std::string good = Base64::Encode({reinterpret_cast<const uint8_t*>(ProofBytes(5).data()), ProofBytes(5).size()});
    // Builds one level as it stands in the file. The number and the sent flag are fixed and valid,
    // so a case fails only through its run id, its proof or the count.
    const auto level = [&](const std::string& run, const std::string& proofText) {
        return nlohmann::json{{"Run", run}, {"N", 1}, {"Proof", proofText}, {"Sent", false}};
    };
    // Unlike a damaged run in a save, which is dropped, one bad level here refuses the whole text.
    // The over-long case is one byte past the bound.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"Levels\": ["},
        {"no Levels", "{}"},
        {"a list", "[]"},
        {"a level without its run", nlohmann::json{{"Levels", {level("", good)}}}.dump()},
        {"a run id with a path in it", nlohmann::json{{"Levels", {level("../x", good)}}}.dump()},
        {"a proof that is no proof", nlohmann::json{{"Levels", {level("r1", "UEZMUA==")}}}.dump()},
        {"too many levels", nlohmann::json{{"Levels", nlohmann::json(7, level("r1", good))}}.dump()},
        {"over-long", std::string(proof::GameRun::kMaxJsonBytes + 1, ' ')},
    };
    for (const auto& [name, text] : cases) {
        std::string error;
        EXPECT_FALSE(proof::UnsentProofs::FromText(text, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // A level marked sent needs no sending.
    std::string error;
    nlohmann::json sent = level("r1", good);
    // A sent level is skipped, not refused: the read succeeds and the list is empty.
    sent["Sent"] = true;
    const auto read = proof::UnsentProofs::FromText(nlohmann::json{{"Levels", {sent}}}.dump(), error);
    ASSERT_TRUE(read) << error;
    EXPECT_TRUE(read->levels.empty());
}

}  // namespace
