// Sign-in by e-mail, registration and sign-out through the online
// controller, with the messages the start screen shows for each outcome.
#include "OnlineFixture.h"
#include "Scripts/start_screen/BusySpinner.h"
#include "platform/services/AuthError.h"

namespace onlinetest {
namespace {

namespace ae = services::auth_error;
using services::Fault;

class SignIn : public OnlineFixture {
protected:
    void SetUp() override {
        Launch();
        Boot();
    }
};

TEST_F(SignIn, EmailSignInShowsTheProfileAndEmptiesTheFields) {
    const std::string uid = MakeAccount("ann@example.com", {{"username", "Ann"}, {"HighScore", 70}, {"save", "NoData"}});
    ui_->emailLoginField->SetText("ann@example.com");
    online().LoginStart("ann@example.com", "secret1");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    ASSERT_TRUE(online().user);
    EXPECT_EQ(online().user->UserId, uid);
    EXPECT_FALSE(online()._isAutoLogin);
    EXPECT_FALSE(online()._isSocialUser);
    EXPECT_TRUE(Shown(ui_->UserDataWhenSignedInUI));
    EXPECT_FALSE(Shown(ui_->ButtonsWhenSignedOutUI));
    EXPECT_TRUE(Shown(ui_->ScoreboardButton));
    EXPECT_EQ(ui_->emailLoginField->text(), "");
    EXPECT_EQ(Text(ui_->usernameField), "Ann");
    EXPECT_EQ(Text(ui_->highScoreField), "70");
    EXPECT_EQ(saves_->currentHighScore, 70);
}

// Each failure shows its one message in the login dialog's text; the fields
// stay as typed and nobody is signed in.
TEST_F(SignIn, EmailSignInFailuresPickTheirMessageByCode) {
    MakeAccount("ann@example.com");
    struct Case {
        std::string email, password;
        std::optional<Fault> fault;
        std::string message;
    } cases[] = {
        // A wrong password and an unknown address read the same.
        {"ann@example.com", "wrong!", std::nullopt, "Wrong e-mail or password"},
        {"bob@example.com", "secret1", std::nullopt, "Wrong e-mail or password"},
        // So do the two codes a server with distinct answers sends.
        {"ann@example.com", "secret1", Fault::Fail(ae::kWrongPassword, "x"), "Wrong e-mail or password"},
        {"ann@example.com", "secret1", Fault::Fail(ae::kUserNotFound, "x"), "Wrong e-mail or password"},
        {"", "secret1", std::nullopt, "Missing email!"},
        {"ann@example.com", "", std::nullopt, "Missing password!"},
        {"not-an-address", "secret1", std::nullopt, "Invalid email!"},
        {"ann@example.com", "secret1", Fault::Fail(ae::kFailure, "network down"),
         "Login Failed! Please check your connection and try again."},
        {"ann@example.com", "secret1", Fault::Fail(ae::kTooManyRequests, "slow down"),
         "Too many attempts! Please try again later."},
        {"ann@example.com", "secret1", Fault::Fail(ae::kTooManyRequests, "Blocked. Try again in 1 minute."),
         "Too many attempts! Please try again in 1 minute."},
        {"ann@example.com", "secret1", Fault::Cancel(), "Login Failed! Please check your connection and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + " / " + c.email);
        CloseDialogs();
        if (c.fault) faults().Inject("auth.signIn", *c.fault);
        ui_->emailLoginField->SetText(c.email);
        online().LoginStart(c.email, c.password);
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI); }));
        EXPECT_EQ(LoginWarning(), c.message);
        EXPECT_EQ(RegisterWarning(), "");
        EXPECT_FALSE(online().user);
        EXPECT_FALSE(Shown(ui_->SuccessUI));
        EXPECT_EQ(ui_->emailLoginField->text(), c.email);
    }
}

// Ten wrong passwords block the account for the service's window: the right
// one then says how long to wait, not that the connection failed.
TEST_F(SignIn, TooManyWrongPasswordsSayHowLongToWait) {
    MakeAccount("ann@example.com");
    for (int i = 0; i < 10; ++i) {
        CloseDialogs();
        online().LoginStart("ann@example.com", "wrong!");
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI); }));
        ASSERT_EQ(LoginWarning(), "Wrong e-mail or password");
    }
    CloseDialogs();
    online().LoginStart("ann@example.com", "secret1");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI); }));
    EXPECT_EQ(LoginWarning(), "Too many attempts! Please try again in 15 minutes.");
    EXPECT_FALSE(online().user);
}

// While the service has not answered, the dialog shows that work goes on;
// the answer's dialog replaces it. A check refused before any request shows
// nothing of the kind.
TEST_F(SignIn, TheWaitForAnAnswerShowsAsWorkAndEndsWithIt) {
    MakeAccount("ann@example.com");
    engine::GameObject& cover = engine_->CreateObject("Cover");
    auto& spinner = engine_->CreateObject("Spinner").AddComponent<BusySpinner>();
    spinner._cover = &cover;
    auto& veil = cover.AddComponent<engine::ui::Image>();
    spinner._veil = &veil;
    cover.SetActive(false);

    faults().Inject("auth.signIn", Fault::Delay(300));
    online().LoginStart("ann@example.com", "secret1");
    Step();
    EXPECT_TRUE(online().PlayerCallRunning());
    EXPECT_TRUE(spinner.shown());
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    EXPECT_TRUE(veil.raycastTarget);  // answered well before the cover would let presses through
    Step();
    EXPECT_FALSE(online().PlayerCallRunning());
    EXPECT_FALSE(spinner.shown());

    online().SignOut();
    Settle();
    CloseDialogs();
    faults().Inject("auth.", Fault::Hang(), -1);
    TypeRegisterPasswords("secret1", "Secret1");
    online().RegisterStart("new@example.com", "secret1", "Newt");
    Step(2);
    EXPECT_FALSE(online().PlayerCallRunning());
    EXPECT_FALSE(spinner.shown());
    EXPECT_EQ(RegisterWarning(), "Password does not match!");

    // A request that never answers: the spinner stays, but past the longest
    // wait the transport allows, the dialog takes presses again.
    faults().Inject("auth.signIn", Fault::Hang(), -1);
    online().LoginStart("ann@example.com", "secret1");
    Step();
    EXPECT_TRUE(spinner.shown());
    EXPECT_TRUE(veil.raycastTarget);
    Step(static_cast<int>((spinner._blockSeconds + 1) / kDt));
    EXPECT_TRUE(spinner.shown());
    EXPECT_FALSE(veil.raycastTarget);
}

// The two checks before any request: a hanging service would otherwise keep
// the routine waiting, so a message here proves nothing was asked.
TEST_F(SignIn, RegistrationChecksComeBeforeAnyRequest) {
    faults().Inject("auth.", Fault::Hang(), -1);
    TypeRegisterPasswords("secret1", "secret1");
    online().RegisterStart("new@example.com", "secret1", "");
    Step(2);
    EXPECT_EQ(RegisterWarning(), "Missing username!");
    EXPECT_EQ(LoginWarning(), "");
    CloseDialogs();
    TypeRegisterPasswords("secret1", "Secret1");
    online().RegisterStart("new@example.com", "secret1", "Newt");
    Step(2);
    EXPECT_EQ(RegisterWarning(), "Password does not match!");
    EXPECT_FALSE(online().user);
}

TEST_F(SignIn, RegistrationFailuresPickTheirMessageByCode) {
    MakeAccount("ann@example.com");
    struct Case {
        std::string email, password;
        std::optional<Fault> fault;
        std::string message;
    } cases[] = {
        {"ann@example.com", "secret1", std::nullopt, "Email Already In Use!"},
        {"new@example.com", "123", std::nullopt, "Weak password!"},
        {"", "secret1", std::nullopt, "Missing email!"},
        {"new@example.com", "", std::nullopt, "Missing password!"},
        {"new-at-example.com", "secret1", std::nullopt, "Invalid email!"},
        {"new@example.com", "secret1", Fault::Fail(ae::kFailure, "down"),
         "Register failed! Please check your connection and try again."},
        {"new@example.com", "secret1", Fault::Cancel(), "Register failed! Please check your connection and try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CloseDialogs();
        if (c.fault) faults().Inject("auth.createUser", *c.fault);
        Register(c.email, c.password, "Newt");
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI); }));
        EXPECT_EQ(RegisterWarning(), c.message);
        EXPECT_FALSE(online().user);
    }
}

TEST_F(SignIn, RegistrationWritesTheNewRecordAndSignsIn) {
    Register("new@example.com", "secret1", "Newt");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    ASSERT_TRUE(online().user);
    EXPECT_EQ(online().user->DisplayName, "Newt");
    const auto record = Record(online().user->UserId);
    EXPECT_EQ(record.Child("username").ValueText(), "Newt");
    EXPECT_EQ(record.Child("HighScore").ValueText(), "0");
    EXPECT_EQ(record.Child("save").ValueText(), "NoData");
    EXPECT_TRUE(record.HasChild("LastUpdateDate"));
    for (const char* never : {"points", "kills", "stars", "photo"}) EXPECT_FALSE(record.HasChild(never)) << never;
    EXPECT_EQ(Text(ui_->usernameField), "Newt");
    EXPECT_FALSE(Shown(ui_->ResumeButton));
    EXPECT_EQ(ui_->usernameRegisterField->text(), "");
}

// A guest who makes an account keeps the saved game and the best score; a
// sign-in to an account that has its own leaves both where they were.
TEST_F(SignIn, AGuestsGameAndBestScoreMoveIntoTheNewAccount) {
    const std::string signedOut = Path(std::string(SaveFileNames::kSignedOutSave));
    MakeAccount("old@example.com", {{"username", "Old"}, {"HighScore", 50}, {"save", "OLD-SAVE"}});
    const std::string signedOutBest = Path(std::string(SaveFileNames::kSignedOutData));
    ASSERT_TRUE(files_.WriteAllText(signedOut, "GUEST-SAVE"));
    ASSERT_TRUE(files_.WriteAllText(signedOutBest, "GUEST-BEST"));
    saves_->guestHighScore = 420;

    online().LoginStart("old@example.com", "secret1");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    EXPECT_EQ(Text(ui_->highScoreField), "50");
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "OLD-SAVE");
    EXPECT_EQ(files_.ReadAllText(signedOut).value_or(""), "GUEST-SAVE");
    online().SignOut();
    CloseDialogs();

    Register("new@example.com", "secret1", "Newt");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    const std::string uid = online().user->UserId;
    EXPECT_EQ(Text(ui_->highScoreField), "420");
    EXPECT_EQ(saves_->currentHighScore, 420);
    EXPECT_TRUE(ui_->resumeShown());
    EXPECT_EQ(saves_->_saveDataFromDB.value_or(""), "GUEST-SAVE");
    EXPECT_EQ(files_.ReadAllText(UserSavePath(uid)).value_or(""), "GUEST-SAVE");
    EXPECT_FALSE(files_.Exists(signedOut)) << "the game moved; it is not there twice";
    EXPECT_FALSE(files_.Exists(signedOutBest)) << "so did the best score";
    EXPECT_EQ(saves_->guestHighScore, 0);
    const auto record = Record(uid);
    EXPECT_EQ(record.Child("HighScore").ValueText(), "420");
    EXPECT_EQ(record.Child("save").ValueText(), "GUEST-SAVE");
}

// The account exists and stays signed in, without a record.
TEST_F(SignIn, AFailedDisplayNameLeavesASignedInAccountWithoutRecord) {
    faults().Inject("auth.updateDisplayName", Fault::Fail(ae::kFailure, "down"));
    Register("new@example.com", "secret1", "Newt");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI); }));
    Settle();
    EXPECT_EQ(RegisterWarning(), "Username Set Failed!");
    ASSERT_TRUE(online().user);
    EXPECT_FALSE(Record(online().user->UserId).Exists());
    EXPECT_FALSE(Shown(ui_->SuccessUI));
}

// After sign-out the resume check looks at the signed-out save file; the
// user's own files stay on the device.
TEST_F(SignIn, SignOutLeavesTheFilesAndResumesTheSignedOutSave) {
    Register("new@example.com", "secret1", "Newt");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
    Settle();
    const std::string uid = online().user->UserId;
    ASSERT_TRUE(files_.Exists(UserDataPath(uid)));
    ASSERT_TRUE(files_.WriteAllText(Path(std::string(SaveFileNames::kSignedOutSave)), "anything"));
    online().SignOut();
    EXPECT_FALSE(online().user);
    EXPECT_FALSE(cloud().Auth().CurrentUser());
    EXPECT_TRUE(ui_->resumeShown());
    EXPECT_FALSE(saves_->_saveFromDB);
    EXPECT_FALSE(Shown(ui_->ScoreboardButton));
    EXPECT_TRUE(files_.Exists(UserDataPath(uid)));
}

}  // namespace
}  // namespace onlinetest
