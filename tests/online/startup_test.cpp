// Start-up: the dependency check, the connectivity check, the automatic
// sign-in of a user who stayed signed in, and what offline means.
#include "OnlineFixture.h"
#include "Scripts/persistence/RecordDate.h"

namespace onlinetest {
namespace {

using Answer = FakeProbe::Answer;

class StartUp : public OnlineFixture {
protected:
    // A first run that registers "Newt" and leaves the user signed in.
    std::string RegisterInEarlierRun(const std::string& email = "newt@example.com") {
        Launch();
        Boot();
        Register(email, "secret1", "Newt");
        EXPECT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
        Settle();
        return online().user ? online().user->UserId : "";
    }
};

TEST_F(StartUp, NobodySignedInRevealsTheMenuHalfASecondAfterTheProbe) {
    Launch();
    ASSERT_TRUE(RunUntil([&] { return online()._initialized; }));
    EXPECT_EQ(online().dependencyStatus, CloudManager::Available);
    EXPECT_TRUE(online().isConnected);
    Seconds(0.3f);
    EXPECT_TRUE(Shown(ui_->LoadingUI));
    Seconds(0.3f);
    EXPECT_FALSE(Shown(ui_->LoadingUI));
    EXPECT_FALSE(online().user);
}

TEST_F(StartUp, AUserWhoStayedSignedInIsRestoredAfterARestart) {
    const std::string uid = RegisterInEarlierRun();
    ASSERT_FALSE(uid.empty());
    Launch();
    Boot();
    ASSERT_TRUE(online().user);
    EXPECT_EQ(online().user->UserId, uid);
    EXPECT_TRUE(online()._isAutoLogin);
    EXPECT_TRUE(online().isConnected);
    Settle();
    EXPECT_EQ(Text(ui_->usernameField), "Newt");
    EXPECT_TRUE(Shown(ui_->AccSettingsButton));
    EXPECT_TRUE(Shown(ui_->ScoreboardButton));
    EXPECT_FALSE(Shown(ui_->LoadingUI));  // the scoreboard load ended it
}

// Offline at launch: the profile comes from the user data file, and the
// scoreboard and account settings buttons are hidden.
TEST_F(StartUp, OfflineStartShowsTheProfileFromTheFile) {
    const ProbeSpec offline[] = {{false, Answer::Ok}, {true, Answer::Fail}};
    for (const ProbeSpec& probe : offline) {
        SCOPED_TRACE(probe.reachable ? "request failed" : "not reachable");
        const std::string uid = RegisterInEarlierRun(probe.reachable ? "a@example.com" : "b@example.com");
        PutUserData(uid, {"900", "Offline Newt", "", RecordDate::Now().Format()});
        Launch(probe);
        Boot();
        Settle();
        EXPECT_FALSE(online().isConnected);
        ASSERT_TRUE(online().user);
        EXPECT_EQ(Text(ui_->usernameField), "Offline Newt");
        EXPECT_EQ(Text(ui_->highScoreField), "900");
        EXPECT_EQ(saves_->currentHighScore, 900);
        EXPECT_FALSE(Shown(ui_->AccSettingsButton));
        EXPECT_FALSE(Shown(ui_->ScoreboardButton));
        EXPECT_FALSE(Shown(ui_->LoadingUI));
    }
}

// With the cloud switched off, the user kept from the last run plays
// offline as at any offline start: the profile from the device, the saves
// in the user's files, and the kept sign-in left for the next online run.
TEST_F(StartUp, CloudOffPlaysOfflineAsTheKeptUser) {
    const std::string uid = RegisterInEarlierRun();
    PutUserData(uid, {"700", "Newt", "", RecordDate::Now().Format()});
    ASSERT_TRUE(files_.WriteAllText(UserSavePath(uid), "USER-SAVE"));
    Launch({false, Answer::Ok}, "off");
    Boot();
    Settle();
    ASSERT_TRUE(online().user);
    EXPECT_EQ(online().user->UserId, uid);
    EXPECT_FALSE(online().isConnected);
    EXPECT_EQ(Text(ui_->highScoreField), "700");
    EXPECT_TRUE(Shown(ui_->UserDataWhenSignedInUI));
    EXPECT_TRUE(ui_->resumeShown());
    EXPECT_TRUE(saves_->_saveFromDB);
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "USER-SAVE");

    Launch();  // back online: still signed in
    Boot();
    ASSERT_TRUE(online().user);
    EXPECT_EQ(online().user->UserId, uid);
}

TEST_F(StartUp, OfflineWithoutAUserDataFileShowsZero) {
    const std::string uid = RegisterInEarlierRun();
    files_.Delete(UserDataPath(uid));
    Launch({false, Answer::Ok});
    Boot();
    EXPECT_EQ(Text(ui_->highScoreField), "0");
}

// A probe that never answers keeps the auto sign-in waiting; the start
// screen's own fallback reveals the menu meanwhile.
TEST_F(StartUp, AHangingProbeWaitsAndTheFallbackRevealsTheMenu) {
    RegisterInEarlierRun();
    Launch({true, Answer::Hang});
    ASSERT_TRUE(RunUntil([&] { return online()._initialized; }));
    Seconds(2);
    EXPECT_FALSE(online()._isAutoLogin);
    EXPECT_TRUE(Shown(ui_->LoadingUI));
    Seconds(UIManagerScript::kLoadingFallbackSeconds);
    EXPECT_FALSE(Shown(ui_->LoadingUI));
    EXPECT_FALSE(online()._isAutoLogin);
}

// The start scene loaded again brings a second controller: it goes, and the
// first keeps its user; coming back counts the user as restored.
TEST_F(StartUp, ASecondControllerGoesAndComingBackCountsAsRestored) {
    Launch();
    Boot();
    Register("newt@example.com", "secret1", "Newt");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    EXPECT_FALSE(online()._isAutoLogin);
    CloudManager* first = &online();
    engine_->RegisterScene("StartScene", [](engine::Engine& e) {
        Scenes::CreateOnlineManager(e, CloudManager::Config{});
    });
    engine_->LoadScene("StartScene");
    Step(2);
    EXPECT_EQ(CloudManager::_instance.get(), first);
    EXPECT_EQ(engine_->FindObjectsOfType<CloudManager>(true).size(), 1u);
    ASSERT_TRUE(first->user);
    Seconds(0.6f);
    EXPECT_TRUE(first->_isAutoLogin);
}

TEST_F(StartUp, WithoutServicesStartUpStopsAndNobodyIsRestored) {
    RegisterInEarlierRun();
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    CloudManager::Config config;
    config.makeServices = [](engine::MainThreadQueue&) { return std::unique_ptr<services::CloudServices>(); };
    config.makeProbe = [](const services::CloudServices*) { return MakeOfflineProbe(); };
    CloudManager& manager = Scenes::CreateOnlineManager(*engine_, std::move(config));
    for (int i = 0; i < 60; ++i) engine_->Step(kDt);
    EXPECT_EQ(manager.dependencyStatus, CloudManager::UnavailableMissing);
    EXPECT_FALSE(manager._initialized);
    EXPECT_FALSE(manager.user);
    EXPECT_EQ(manager.auth, nullptr);
    manager.LoginStart("newt@example.com", "secret1");  // no service: nothing breaks
    for (int i = 0; i < 5; ++i) engine_->Step(kDt);
    EXPECT_FALSE(manager.user);
}

}  // namespace
}  // namespace onlinetest
