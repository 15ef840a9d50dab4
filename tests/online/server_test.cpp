// The main paths against a pillfall-cloud server on loopback: two players on
// two devices, and the service's own recent-sign-in rule.
#include "OnlineFixture.h"
#include "cloud/ops/AdminTool.h"
#include "cloud/scoreboard/ScoreboardIndex.h"
#include "cloud/sql/Transaction.h"
#include "cloud/tree/TreeStore.h"
#include "support/TestServer.h"

namespace onlinetest {
namespace {

class Server : public OnlineFixture {
protected:
    Server() : server_("sqlite:" + (root_ / "server.sqlite").string(), root_) {}
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.port()); }
    void OnDevice(const std::string& name) {
        folder_ = (root_ / name).string();
        std::filesystem::create_directories(folder_);
        Launch({}, Url());
        Boot();
    }
    void RegisterAndPlay(const std::string& email, const std::string& name, int best) {
        Register(email, "secret1", name);
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
        Settle();
        online().UpdateHighScore(best);
        online().UpdateSaveGame("SAVE-OF-" + name);
        Settle();
    }
    cloudtest::TestServer server_;
};

TEST_F(Server, TwoPlayersShareTheScoreboardUntilOneLeaves) {
    OnDevice("first");
    RegisterAndPlay("ann@example.com", "Ann", 300);
    OnDevice("second");
    RegisterAndPlay("bob@example.com", "Bob", 500);
    online().ScoreboardButton();
    Settle(0.1f);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Bob 500", "2. Ann 300", "... ... 0"}));
    EXPECT_EQ(Record(online().user->UserId).Child("save").ValueText(), "SAVE-OF-Bob");

    online().DeleteAccountStart();
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessfullDeleteDialog); }));

    OnDevice("first");  // Ann stayed signed in on her device
    ASSERT_TRUE(online().user);
    Settle();
    EXPECT_EQ(Text(ui_->usernameField), "Ann");
    EXPECT_EQ(Text(ui_->highScoreField), "300");
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "SAVE-OF-Ann");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Ann 300", "... ... 0"}));
}

// A sign-in older than the service allows: the deletion is refused with the
// service's text; the record and the files are already gone by then.
TEST_F(Server, AnOldSignInCannotDeleteTheAccount) {
    OnDevice("first");
    RegisterAndPlay("ann@example.com", "Ann", 300);
    server_.clock().Advance(10 * 60 * 1000);
    online().DeleteAccountStart();
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->AccSetWarningUI); }));
    EXPECT_EQ(AccountWarning().rfind("Acoount deleting encountered an error: ", 0), 0u) << AccountWarning();
    EXPECT_TRUE(online().user);
}

// A shared server keeps the old address until the code mailed to the new one
// is used: the player is told to look there, and nothing is stamped.
TEST_F(Server, AChangedAddressWaitsForTheCodeMailedThere) {
    OnDevice("first");
    RegisterAndPlay("ann@example.com", "Ann", 300);
    const auto stamp = Record(online().user->UserId).Child("LastUpdateDate").ValueText();
    online().ChangeEmailStart("ann.new@example.com");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->ConfirmEmailUI); }));
    EXPECT_FALSE(Shown(ui_->AccSetSuccessUI));
    EXPECT_FALSE(Shown(ui_->AccSetWarningUI));
    EXPECT_EQ(cloud().Auth().CurrentUser()->email, "ann@example.com");
    EXPECT_EQ(Record(online().user->UserId).Child("LastUpdateDate").ValueText(), stamp);
}

// The server answers a wrong password and an unknown address alike; so does the game.
TEST_F(Server, AWrongPasswordAndAnUnknownAddressReadTheSame) {
    OnDevice("first");
    RegisterAndPlay("ann@example.com", "Ann", 300);
    online().SignOut();
    for (const char* email : {"ann@example.com", "nobody@example.com"}) {
        SCOPED_TRACE(email);
        CloseDialogs();
        online().LoginStart(email, "wrong!!");
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI); }));
        EXPECT_EQ(LoginWarning(), "Wrong e-mail or password");
    }
}

// An account the operator has barred is told so, not sent to check its connection.
TEST_F(Server, ABarredAccountIsToldSoAtItsSignIn) {
    OnDevice("first");
    RegisterAndPlay("ann@example.com", "Ann", 300);
    const std::string uid = online().user->UserId;
    online().SignOut();
    ASSERT_TRUE(cloud::AdminTool(server_.service().database(), server_.clock(), "test-operator").Bar(uid).ok);
    CloseDialogs();
    online().LoginStart("ann@example.com", "secret1");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI); }));
    EXPECT_EQ(LoginWarning(), "This account is barred!");
    EXPECT_FALSE(online().user);
}

// A level lost while the server was away: its deletion waits on the device
// and, once the server is back, beats the older cloud save at every launch.
TEST_F(Server, AGameLostOfflineDoesNotComeBackFromTheCloud) {
    OnDevice("first");
    RegisterAndPlay("ann@example.com", "Ann", 100);  // the cloud holds the level-1 save
    const std::string uid = online().user->UserId;
    ASSERT_TRUE(files_.WriteAllText(UserSavePath(uid), "SAVE-OF-Ann"));

    Launch({true, FakeProbe::Answer::Fail}, Url());  // the server is gone
    faults().SetOffline(true);
    Boot();
    Settle();
    ASSERT_TRUE(online().user);
    saves_->currentHighScore = 0;
    online().UpdateHighScore(150);  // the lost level's score moves the file's date on
    online().DeleteSaveData();
    Settle();
    EXPECT_FALSE(files_.Exists(UserSavePath(uid)));
    faults().SetOffline(false);
    ASSERT_EQ(Record(uid).Child("save").ValueText(), "SAVE-OF-Ann") << "the deletion must not have reached the server";

    for (int launch = 1; launch <= 2; ++launch) {  // the server is back
        SCOPED_TRACE(launch);
        Launch({}, Url());
        Boot();
        Settle();
        EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "NoData");
        EXPECT_FALSE(ui_->resumeShown());
        EXPECT_EQ(files_.ReadAllText(UserSavePath(uid)).value_or("NoData"), "NoData");
        EXPECT_EQ(Record(uid).Child("save").ValueText(), "NoData");
    }
}

// The password changed on another device: the sign-in kept here is refused
// at the next launch. The player is shown signed out with one message and
// the sign-in dialog; the files stay for the next sign-in.
TEST_F(Server, ASignInEndedElsewhereShowsThePlayerSignedOut) {
    OnDevice("first");
    RegisterAndPlay("ann@example.com", "Ann", 300);
    const std::string uid = online().user->UserId;
    OnDevice("second");
    online().LoginStart("ann@example.com", "secret1");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    online().ChangePasswordStart("another-secret");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->AccSetSuccessUI); }));

    OnDevice("first");
    Settle();
    EXPECT_FALSE(online().user);
    EXPECT_EQ(LoginWarning(), "Please sign in again.");
    EXPECT_TRUE(Shown(ui_->WarningUI));
    EXPECT_TRUE(Shown(ui_->LoginDialogUI));
    EXPECT_TRUE(Shown(ui_->ButtonsWhenSignedOutUI));
    EXPECT_FALSE(Shown(ui_->UserDataWhenSignedInUI));
    EXPECT_FALSE(Shown(ui_->ScoreboardButton));
    EXPECT_FALSE(Shown(ui_->LoadingUI));
    EXPECT_TRUE(files_.Exists(UserDataPath(uid)));

    // Signing in again brings the profile and the saved game back.
    CloseDialogs();
    online().LoginStart("ann@example.com", "another-secret");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    EXPECT_EQ(Text(ui_->highScoreField), "300");
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "SAVE-OF-Ann");
    EXPECT_TRUE(ui_->resumeShown());
}


// A shared server whose board takes only verified scores: the game leaves
// HighScore to it, and shows its own claim as pending until the verdict.
class VerifiedServer : public OnlineFixture {
protected:
    static cloud::CloudOptions Verified() {
        cloud::CloudOptions o = cloudtest::TestServer::Cheap();
        o.scores = cloud::ScoreMode::Verified;
        return o;
    }
    VerifiedServer() : server_("sqlite:" + (root_ / "server.sqlite").string(), root_, Verified()) {}
    // What a verdict leaves in the record, written as the service writes it.
    void ServiceWrites(const std::string& uid, const char* field, int value) {
        auto conn = server_.service().database().Acquire();
        cloud::Transaction tx(*conn, cloud::TxKind::Write);
        const cloud::Path path{{"users", uid, field}};
        cloud::TreeStore::Write(*conn, path, value);
        // Through the index's log, as another instance's write reaches the board.
        cloud::ScoreboardIndex("users", "HighScore", server_.service().database().dialect()).AfterWrite(*conn, path, value);
        tx.Commit();
    }
    cloudtest::TestServer server_;
};

TEST_F(VerifiedServer, TheGameLeavesHighScoreToTheServiceAndShowsItsClaimPending) {
    folder_ = (root_ / "device").string();
    std::filesystem::create_directories(folder_);
    Launch({}, "http://127.0.0.1:" + std::to_string(server_.port()));
    Boot();
    Register("ann@example.com", "secret1", "Ann");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    online().UpdateHighScore(300);
    Settle();
    const std::string uid = online().user->UserId;
    EXPECT_FALSE(Record(uid).Child("HighScore").Exists());

    ServiceWrites(uid, "HighScore", 120);
    ServiceWrites(uid, "HighScorePending", 300);
    online().ScoreboardButton();
    Settle(0.1f);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1. Ann 120 (300 pending)", "... ... 0"}));
}

}  // namespace
}  // namespace onlinetest
