// The game's own embedded service with a verified board (`--scores
// verified`): the window's run reaches the board only once its proof is
// replayed by `pillfall-verify`, the client cannot write its best score, and
// a lost level's proof that could not be sent outlives a quit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Scripts/persistence/Base64.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "platform/engine/Log.h"
#include "platform/services/AuthError.h"
#include "platform/services/FaultInjector.h"
#include "tests/runner/AppSession.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using runtest::AppSession;
using runtest::EndScore;

class EmbeddedVerified : public ::testing::Test {
protected:
    void SetUp() override {
        ro_ = Scenes::ResourceOptions::Headless();
        ro_.dataFolder = work_.path();
        ro_.embeddedVerifier = PILLFALL_VERIFY_BINARY;  // the cloud endpoint stays the default, embedded
    }
    testsupport::TempFolder work_{"embedded-verified"};
    Scenes::ResourceOptions ro_;
};

TEST_F(EmbeddedVerified, APlayedLevelReachesTheBoardOnlyThroughItsProof) {
    AppSession app(ro_, 7);
    ASSERT_TRUE(app.Connected()) << "the embedded service says its board is verified";
    const std::string uid = app.SignUp("kim@example.com", "Kim");
    ASSERT_FALSE(uid.empty());
    app.CloseFirstDialogs();

    // The client's own word for a score is refused, and nothing of it shows.
    auto forged = AppSession::Online()->DBReference->Child("users").Child(uid).Child("HighScore").SetValue(999999);
    ASSERT_TRUE(app.StepUntil([&] { return forged.IsCompleted(); }, 600));
    ASSERT_FALSE(forged.Succeeded());
    EXPECT_EQ(forged.Error().code, services::db_error::kPermissionDenied) << forged.Error().message;

    ASSERT_TRUE(app.ClearALevel());
    const proof::KeptLevel level = AppSession::Runs()->run()->levels.back();
    ASSERT_GT(EndScore(level), 0);
    EXPECT_EQ(app.BoardScore(uid, EndScore(level)), EndScore(level));
}

TEST_F(EmbeddedVerified, ALostLevelsUnsentProofIsSentAfterARestart) {
    std::string uid;
    proof::KeptLevel lost;
    {
        // Nobody plays: the pills pile up and the level is lost, at high speed soon.
        AppSession app(ro_, 9, /*autoplay=*/false);
        ASSERT_TRUE(app.Connected());
        uid = app.SignUp("lee@example.com", "Lee");
        ASSERT_FALSE(uid.empty());
        app.CloseFirstDialogs();
        AppSession::Online()->Services()->Faults().Inject("runs.proof", services::Fault::Fail(1, "A network error has occurred."), 1000);
        ASSERT_TRUE(app.NewGame(/*highSpeed=*/true)) << app.State();
        ASSERT_TRUE(AppSession::Runs()->LevelVerifiable());
        ASSERT_TRUE(app.StepUntil([&] { return app.Kept(0); }, 60000)) << app.State();
        lost = AppSession::Runs()->run()->levels.back();
        ASSERT_EQ(proof::Decode(lost.proof).proof->end, proof::End::Failed);
        app.Settle(60);
        // The lost level took the save with it; its proof is still on the disk.
        EXPECT_FALSE(fs::exists(*SaveFileNames::UserSave(work_.path(), uid)));
        ASSERT_EQ(AppSession::Runs()->unsent().levels.size(), 1u);
        EXPECT_EQ(AppSession::Runs()->unsent().levels[0], lost);
    }
    const std::string file = *SaveFileNames::UnsentProofs(work_.path(), uid);
    ASSERT_TRUE(fs::exists(file));

    // The app starts again, signs the player back in and sends the proof by itself.
    AppSession app(ro_, 10, /*autoplay=*/false);
    ASSERT_TRUE(app.Connected());
    ASSERT_TRUE(app.StepUntil([] { return AppSession::Online()->user.has_value(); }, 3000));
    EXPECT_EQ(AppSession::Online()->user->UserId, uid);
    ASSERT_TRUE(app.StepUntil([&] { return !fs::exists(file); }, 3000)) << "the proof was sent and the file went";
    EXPECT_TRUE(AppSession::Runs()->unsent().levels.empty());
    // The service has it: a second copy of that level's proof is refused as such.
    const std::string text = Base64::Encode({reinterpret_cast<const uint8_t*>(lost.proof.data()), lost.proof.size()});
    auto again = AppSession::Online()->Services()->Db().SubmitProof(lost.runId, lost.number, text);
    ASSERT_TRUE(app.StepUntil([&] { return again.IsCompleted(); }, 600));
    ASSERT_FALSE(again.Succeeded());
    EXPECT_NE(again.Error().message.find("already has its proof"), std::string::npos) << again.Error().message;
}

TEST_F(EmbeddedVerified, ADamagedUnsentProofsFileIsDroppedWithOneLine) {
    std::string uid;
    {
        AppSession app(ro_, 11, /*autoplay=*/false);
        ASSERT_TRUE(app.Connected());
        uid = app.SignUp("ash@example.com", "Ash");
        ASSERT_FALSE(uid.empty());
    }
    const std::string file = *SaveFileNames::UnsentProofs(work_.path(), uid);
    std::ofstream(file) << "{\"Levels\": [{\"Run\": 7";
    std::vector<std::string> lines;
    auto previous = engine::Debug::SetSink([&](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
    {
        AppSession app(ro_, 12, /*autoplay=*/false);
        EXPECT_TRUE(app.Connected());
        EXPECT_TRUE(app.StepUntil([&] { return !fs::exists(file); }, 3000));
        app.Settle(30);
    }
    engine::Debug::SetSink(previous);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("unsent proofs") != std::string::npos; }),
              1)
        << ::testing::PrintToString(lines);
}

}  // namespace
