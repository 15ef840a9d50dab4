// The main paths against a pillfall-cloud server on loopback: two players on
// two devices, and the service's own recent-sign-in rule.
#include "OnlineFixture.h"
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

}  // namespace
}  // namespace onlinetest
