// Account maintenance and the social network's sign-in: each operation with
// each kind of failure, the message it shows and the state it leaves.
#include "OnlineFixture.h"
#include "Scripts/online/SocialManager.h"
#include "Scripts/online/SocialLoginScreen.h"
#include "platform/services/AuthError.h"

namespace onlinetest {
namespace {

namespace ae = services::auth_error;
using services::Fault;

// Each test here starts an account operation on the online manager, steps the engine until an
// outcome dialog shows, and then checks the message, the stored record, the files or the signed-in
// user. The Account fixture begins each test with a registered, signed-in player; Social begins
// with nobody signed in and a social manager in the scene. Failures come mostly from faults
// injected by operation name, which have to be armed before the operation starts. The tables run
// their cases in one engine, so dialogs left by one case must be closed before the next.
class Account : public OnlineFixture {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on a
    // signed-in user and a filled uid_.
    void SetUp() override {
        Launch();
        Boot();
        Register("newt@example.com", "secret1", "Newt");
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI); }));
        Settle();
        // Kept as a copy, because the deletion test still builds its file paths from the id after
        // the deletion has started.
        uid_ = online().user->UserId;
        CloseDialogs();
    }
    std::string Stamp() { return Record(uid_).Child("LastUpdateDate").ValueText(); }
    std::string uid_;
};

// Success has to open the success dialog and move LastUpdateDate; a failure has to open the
// warning and leave the date alone. All cases work on the same account, so what a successful case
// changed is still in force for the later ones.
TEST_F(Account, ChangesShowOneMessagePerOutcome) {
    struct Case {
        // Names the service call that a fault hits. In the cases without a fault it only labels
        // the trace.
        const char* op;
        // Wrapped in a function so that building the table starts nothing; the loop calls it once
        // the record and the fault are in place.
        std::function<void()> start;
        // Without a fault the service gives its own answer, which need not be success: it refuses
        // the password "1" as too weak.
        std::optional<Fault> fault;
        std::string message;  // empty: success
    } cases[] = {
        {"auth.updateEmail", [&] { online().ChangeEmailStart("newt2@example.com"); }, Fault::Cancel(),
         "E-mail update was canceled."},
        {"auth.updateEmail", [&] { online().ChangeEmailStart("x@example.com"); }, Fault::Fail(ae::kFailure, "net"),
         "E-mail update failed! Please check your connection and try again."},
        {"auth.updateEmail", [&] { online().ChangeEmailStart("x@example.com"); },
         Fault::Fail(ae::kEmailAlreadyInUse, "The email address is already in use."),
         "E-mail update encountered an error: The email address is already in use."},
        {"auth.updateEmail", [&] { online().ChangeEmailStart("x@example.com"); },
         Fault::Fail(ae::kRequiresRecentLogin, "This operation is sensitive and requires recent authentication."),
         "Please sign in again to change your e-mail."},
        {"auth.updateEmail", [&] { online().ChangeEmailStart("newt3@example.com"); }, std::nullopt, ""},
        {"auth.updatePassword", [&] { online().ChangePasswordStart("secret2"); }, Fault::Cancel(),
         "Password update was canceled."},
        {"auth.updatePassword", [&] { online().ChangePasswordStart("secret2"); }, Fault::Fail(ae::kFailure, "net"),
         "Password update failed! Please check your connection and try again."},
        {"auth.updatePassword", [&] { online().ChangePasswordStart("1"); }, std::nullopt,
         "Password update encountered an error: "},  // the service's weak-password text follows
        {"auth.updatePassword", [&] { online().ChangePasswordStart("secret2"); },
         Fault::Fail(ae::kRequiresRecentLogin, "This operation is sensitive and requires recent authentication."),
         "Please sign in again to change your password."},
        {"auth.updatePassword", [&] { online().ChangePasswordStart("secret2"); }, std::nullopt, ""},
        {"db.set", [&] { online().ChangeUsernameStart("Neu"); }, Fault::Fail(1, "net"),
         "User name updating failed! Please check your connection and try again."},
        {"db.set", [&] { online().ChangeUsernameStart("Neu"); }, Fault::Fail(3, "Permission denied"),
         "User name updating encountered an error: Permission denied"},
        {"db.set", [&] { online().ChangeUsernameStart("Neu"); }, Fault::Cancel(),
         "User name updating encountered an error: The request was canceled."},
        {"db.set", [&] { online().ChangeUsernameStart("Neu"); }, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " -> " + (c.message.empty() ? "success" : c.message));
        // A dialog still open from the case before would end the wait below at once, and the old
        // outcome would be checked.
        CloseDialogs();
        // The old date is one that no present-day update can write, so any change of it proves a
        // new stamp. Written before the fault is armed, as a db.set fault is meant for the name
        // change and not for this preparation.
        SetRecord(uid_, {{"username", "Newt"}, {"LastUpdateDate", "01/01/2000 00:00:00"}});
        if (c.fault) faults().Inject(c.op, *c.fault);
        c.start();
        // Waits for either dialog, so that a wrong outcome fails in the checks below with its text
        // instead of running into the time limit.
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->AccSetWarningUI) || Shown(ui_->AccSetSuccessUI); }));
        // The stamp is a separate piece of state from the dialog. The short wait gives a write
        // still under way time to land, both the one expected on success and one that would be
        // wrong after a failure.
        Settle(0.1f);
        if (c.message.empty()) {
            EXPECT_TRUE(Shown(ui_->AccSetSuccessUI));
            EXPECT_NE(Stamp(), "01/01/2000 00:00:00");
        } else {
            // Only the beginning is compared, because the weak-password case lists just the fixed
            // 38 characters and leaves the service's own words open. A warning shorter than the
            // expected text still fails.
            EXPECT_EQ(AccountWarning().substr(0, c.message.size()), c.message);
            EXPECT_FALSE(Shown(ui_->AccSetSuccessUI));
            EXPECT_EQ(Stamp(), "01/01/2000 00:00:00");
        }
    }
    // The name change shows the new name; the sign-in profile keeps its own.
    // (Once more with nothing else in flight: a reply to an earlier case may
    // still be on its way, and under the sanitizers it often is.)
    Settle();
    CloseDialogs();
    SetRecord(uid_, {{"username", "Newt"}, {"LastUpdateDate", "01/01/2000 00:00:00"}});
    online().ChangeUsernameStart("Neu");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->AccSetSuccessUI); }));
    // The name field may follow later than the dialog, so it gets a wait of its own; the text it
    // holds is printed if the name does not arrive.
    EXPECT_TRUE(RunUntil([&] { return Text(ui_->usernameField) == "Neu"; }, 2000)) << Text(ui_->usernameField);
    EXPECT_EQ(cloud().Auth().CurrentUser()->displayName, "Newt");
}

// Unlike the account changes, these messages are compared in full, so added transport text would
// fail the test. "nope" needs no fault: it is turned down as it stands.
TEST_F(Account, PasswordResetMessages) {
    struct Case {
        std::string email;
        std::optional<Fault> fault;
        std::string message;
    } cases[] = {
        {"newt@example.com", std::nullopt, ""},
        {"nope", std::nullopt, "E-mail address is incorrect, please enter correct e-mail address."},
        // The service answers an address without an account as one with ...
        {"who@example.com", std::nullopt, ""},
        // ... unless it runs with distinct errors, which the dialog still words for the player.
        {"who@example.com", Fault::Fail(ae::kUserNotFound, ae::kUserNotFoundText),
         "There is no user with this e-mail in database, please register."},
        {"newt@example.com", Fault::Cancel(), "Sending e-mail was canceled."},
        // The transport's own words stay out of the dialog: they are long and cut off there.
        {"newt@example.com", Fault::Fail(1, "net down"),
         "Sending e-mail failed! Please check your connection and try again."},
        {"newt@example.com",
         Fault::Fail(17020, "A network error (such as timeout, interrupted connection or unreachable host) has "
                            "occurred."),
         "Sending e-mail failed! Please check your connection and try again."},
    };
    online().SignOut();  // no user needs to be signed in
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        CloseDialogs();
        // Armed only for cases that carry a fault; the others show how the operation ends by
        // itself.
        if (c.fault) faults().Inject("auth.sendPasswordReset", *c.fault);
        online().SendEmailStart(c.email);
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI) || Shown(ui_->SuccessfulEmailUI); }));
        // Checks both directions at once: the success dialog must show when no message is expected
        // and must stay away when one is.
        EXPECT_EQ(Shown(ui_->SuccessfulEmailUI), c.message.empty());
        EXPECT_EQ(LoginWarning(), c.message);
        // The reset reports on the login form, so the register form's warning has to stay empty in
        // every case.
        EXPECT_EQ(RegisterWarning(), "");
    }
}

// The embedded service has no page to link to: its mail carries the code,
// and the game's reset dialog takes it with the new password.
TEST_F(Account, TheResetCodeFromTheMailIsEnteredInTheGame) {
    // Signed out first, so that the whole reset, from the mail to the new password, is shown to
    // work without a session.
    online().SignOut();
    online().SendEmailStart("newt@example.com");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessfulEmailUI); }));
    std::string mail;
    // The iterator has no fixed order and each file overwrites the one before, so the outbox
    // should hold just the reset mail here. An unreadable file gives an empty text, which the
    // search for the instruction below then reports.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder_) / "cloud" / "outbox"))
        mail = files_.ReadAllText(e.path().string()).value_or("");
    EXPECT_EQ(mail.find("http"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Enter the code from the mail"), std::string::npos) << mail;
    // The code stands on a line of its own, indented by four spaces. The pattern is six characters
    // long, so a match at 100 puts the code at 106 to 148, without the line break after it.
    const auto line = mail.find("\r\n    ");
    ASSERT_NE(line, std::string::npos) << mail;
    const std::string code = mail.substr(line + 6, 43);

    struct Case {
        const char* what;
        // The wrong code keeps the right length and differs only in its first character: x becomes
        // y and anything else becomes x, so it differs whatever code the mail carried.
        std::string code, password, verify;
        std::string message;  // empty: the password is changed
    } cases[] = {
        {"no code", "", "brand-new", "brand-new", "Please enter the code from the mail."},
        {"no password", code, "", "", "Please enter your new password!"},
        {"passwords differ", code, "brand-new", "brand-nwe", "Entered passwords don't match!"},
        {"wrong code", std::string(code[0] == 'x' ? "y" : "x") + code.substr(1), "brand-new", "brand-new",
         "This code is wrong, used or expired. Please ask for a new e-mail."},
        {"weak password", code, "123", "123", "Weak password!"},
        {"pasted with its line break", code + "\r\n", "brand-new", "brand-new", ""},
        {"used twice", code, "again-new", "again-new", "This code is wrong, used or expired. Please ask for a new e-mail."},
    };
    // The order of the cases matters, as they share one code. The first five must fail without
    // using it up, the sixth changes the password with it, and the seventh finds it spent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CloseDialogs();
        // Left open after the successful case, this dialog would end the next wait before the
        // service has answered.
        Hide(ui_->PasswordChangedUI);
        // Opened again for each case, because a successful change closes it.
        ui_->ResetCodeUI->SetActive(true);
        ui_->resetCodeField->SetText(c.code);
        ui_->resetPasswordField->SetText(c.password);
        ui_->resetPasswordVerifyField->SetText(c.verify);
        ui_->ResetWithCodeButton();
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->WarningUI) || Shown(ui_->PasswordChangedUI); }));
        EXPECT_EQ(LoginWarning(), c.message);
        EXPECT_EQ(Shown(ui_->PasswordChangedUI), c.message.empty());
        // After a refusal the dialog stays open for another try; only a changed password closes
        // it.
        EXPECT_EQ(Shown(ui_->ResetCodeUI), !c.message.empty());
    }
    CloseDialogs();
    // Signs in with the password from the sixth case, which proves that the change reached the
    // account and that the reused code did not replace it with "again-new".
    online().LoginStart("newt@example.com", "brand-new");
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessUI) || Shown(ui_->WarningUI); }));
    EXPECT_TRUE(Shown(ui_->SuccessUI)) << LoginWarning();
}

// The record and the files go first; the account follows.
TEST_F(Account, DeletionRemovesRecordFilesAndAccountButNothingElse) {
    // The save used while signed out belongs to no account, so it serves as the file that the
    // deletion has to leave alone.
    const std::string signedOut = Path(std::string(SaveFileNames::kSignedOutSave));
    ASSERT_TRUE(files_.WriteAllText(signedOut, "SIGNED-OUT"));
    ASSERT_TRUE(files_.WriteAllText(UserSavePath(uid_), "MINE"));
    // The test does not write this file itself: it must be there from the registration, or its
    // absence after the deletion would prove nothing.
    ASSERT_TRUE(files_.Exists(UserDataPath(uid_)));
    online().DeleteAccountStart();
    // No frame runs between the start and these two checks, so the files have to be gone when the
    // call returns, before the service's answer is handled.
    EXPECT_FALSE(files_.Exists(UserSavePath(uid_)));
    EXPECT_FALSE(files_.Exists(UserDataPath(uid_)));
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SuccessfullDeleteDialog); }));
    EXPECT_FALSE(online().user);
    EXPECT_TRUE(Shown(ui_->ButtonsWhenSignedOutUI));
    EXPECT_TRUE(files_.Exists(signedOut));
    // Asks the service directly instead of the game. The password is the right one, so a refusal
    // means that the account itself is gone.
    auto again = cloud().Auth().SignInWithEmailAndPassword("newt@example.com", "secret1");
    ASSERT_TRUE(RunUntil([&] { return again.IsCompleted(); }));
    EXPECT_EQ(again.Error().code, ae::kInvalidLoginCredentials);
}

// Three parts on one account: refusals by the service, a sign-in that is too old, and a restored
// session. The user must still be signed in after each, so that the next part has an account to
// work on.
TEST_F(Account, DeletionFailuresAndTheRestoredSessionRule) {
    struct Case {
        std::optional<Fault> fault;
        std::string message;
    } cases[] = {
        {Fault::Cancel(), "Deleting account was canceled."},
        {Fault::Fail(ae::kFailure, "net"), "Acoount deleting failed! Please check your connection and try again."},
        {Fault::Fail(ae::kRequiresRecentLogin, "Log in again."), "Acoount deleting encountered an error: Log in again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CloseDialogs();
        faults().Inject("auth.deleteUser", *c.fault);
        online().DeleteAccountStart();
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->AccSetWarningUI); }));
        EXPECT_EQ(AccountWarning(), c.message);
        EXPECT_TRUE(online().user);
        // The record's own deletion runs beside the account's and may end after
        // the warning: let it, or it could take the record written below.
        ASSERT_TRUE(RunUntil([&] { return !online().PlayerCallRunning(); }));
    }
    // A sign-in older than the service allows for a deletion: the service's
    // answer at once, and the record and files stay (they would be gone before
    // the service refused).
    SetRecord(uid_, {{"username", "Newt"}});
    CloseDialogs();
    // Moves the sign-in time back instead of letting the time pass. No fault is armed here, so the
    // refusal can only come from the age of the sign-in.
    online().signedInAt_ = engine_->realtime() - 600;
    online().DeleteAccountStart();
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->AccSetWarningUI); }));
    EXPECT_EQ(AccountWarning(),
              "Acoount deleting encountered an error: This operation is sensitive and requires recent "
              "authentication. Log in again before retrying this request.");
    // Gives a deletion started by mistake time to reach the record before the record is checked.
    Settle(0.1f);
    EXPECT_TRUE(Record(uid_).Exists());
    EXPECT_TRUE(online().user);
    // Made fresh again, so that in the next part only the restored-session flag can hold the
    // deletion back.
    online().signedInAt_ = engine_->realtime();
    // A restored session asks for nothing and deletes nothing.
    online()._isAutoLogin = true;
    online().DeleteAccountStart();
    // No dialog is expected that the test could wait for, so it lets a fixed time pass and then
    // looks for damage.
    Settle(0.1f);
    EXPECT_TRUE(Record(uid_).Exists());
    EXPECT_TRUE(online().user);
}

class Social : public OnlineFixture {
protected:
    void SetUp() override {
        Launch();
        Boot();
        // The engine owns the component; social_ only points to it and must not be used once the
        // engine is gone.
        social_ = &engine_->CreateObject("SocialManager").AddComponent<SocialManager>();
        ASSERT_TRUE(RunUntil([&] { return cloud().Social().IsInitialized(); }));
        // Lets the new component run for two frames after the service is ready, before a test uses
        // it.
        Step(2);
    }
    // Returns on success and on failure alike, so the caller has to check which dialog shows. A
    // failed ASSERT in here leaves only this helper, and the test goes on.
    void SignInThroughTheKit() {
        CloseDialogs();
        social_->SocialSignIn();
        ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SocialSuccessUI) || Shown(ui_->SocialWarningUI); }));
        Settle();
    }
    SocialManager* social_ = nullptr;
};

TEST_F(Social, FirstSignInMakesTheRecordAndTheSecondKeepsIt) {
    EXPECT_EQ(social_->activations(), 1);
    SignInThroughTheKit();
    ASSERT_TRUE(Shown(ui_->SocialSuccessUI));
    ASSERT_TRUE(online().user);
    EXPECT_TRUE(online()._isSocialUser);
    const std::string uid = online().user->UserId;
    auto record = Record(uid);
    EXPECT_EQ(record.Child("username").ValueText(), "kim");
    EXPECT_EQ(record.Child("HighScore").ValueText(), "0");
    EXPECT_EQ(record.Child("save").ValueText(), "NoData");
    ASSERT_TRUE(record.HasChild("photo"));
    EXPECT_TRUE(online()._tempUserPhoto);

    // The first sign-in left the defaults "kim", 0 and "NoData". Values that differ from all three
    // show whether the second sign-in writes them again.
    SetRecord(uid, {{"username", "Kim K"}, {"HighScore", 44}, {"save", "SAVE"}});
    SignInThroughTheKit();
    // Fetched again, since the earlier value was read before the second sign-in.
    record = Record(uid);
    EXPECT_EQ(record.Child("username").ValueText(), "Kim K");
    EXPECT_EQ(record.Child("HighScore").ValueText(), "44");
    EXPECT_EQ(record.Child("save").ValueText(), "SAVE");
    EXPECT_TRUE(record.HasChild("photo"));
}

TEST_F(Social, FailuresShowTheSocialTexts) {
    struct Case {
        std::string op;
        Fault fault;
        std::string message;
    } cases[] = {
        {"auth.signInWithCredential", Fault::Fail(ae::kWrongPassword, "x"), "Wrong password"},
        {"auth.signInWithCredential", Fault::Fail(ae::kUserNotFound, "x"), "Account does not exist"},
        {"auth.signInWithCredential", Fault::Fail(ae::kInvalidCredential, "x"), "Login Failed"},
        {"auth.signInWithCredential", Fault::Cancel(), "Login Failed"},
        {"social.login", Fault::Fail(1, "The social network said no"), "The social network said no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        faults().Inject(c.op, c.fault);
        SignInThroughTheKit();
        EXPECT_EQ(SocialWarning(), c.message);
        // No case may sign anybody in, or the later ones would start from a different state.
        EXPECT_FALSE(online().user);
    }
    // A result without an error and without a logged-in user.
    CloseDialogs();
    // Handed over directly, as the injected faults above all carry an error or a cancel. The
    // warning is expected as soon as the call returns.
    social_->AuthCallResult({"", true, std::nullopt});
    EXPECT_EQ(SocialWarning(), "Error!");
}

// The login screen stops game time while it shows, whichever way it goes.
TEST_F(Social, TheLoginScreenPausesTheGameWhileItShows) {
    SocialLoginScreen* screen = nullptr;
    // Stores each new screen in the local variable, so the test can press its buttons. The hook
    // holds a reference to that variable and must not be called after the test body ends.
    social_->showLoginScreen = [&](engine::Engine& e) {
        screen = Scenes::BuildSocialLoginScreen(e);
        return screen;
    };
    social_->SocialSignIn();
    ASSERT_TRUE(screen);
    // Checked without a frame in between: time has to stand still as soon as the screen is up.
    EXPECT_EQ(engine_->timeScale(), 0.0f);
    screen->Cancel();
    EXPECT_EQ(engine_->timeScale(), 1.0f);
    EXPECT_EQ(SocialWarning(), "Error!");

    CloseDialogs();
    social_->SocialSignIn();
    EXPECT_EQ(engine_->timeScale(), 0.0f);
    // The hook ran again for this second sign-in, so screen now points to the new screen and not
    // to the cancelled one.
    screen->Continue();
    // Game time runs again as soon as the screen is left, while the sign-in itself is still to
    // finish.
    EXPECT_EQ(engine_->timeScale(), 1.0f);
    ASSERT_TRUE(RunUntil([&] { return Shown(ui_->SocialSuccessUI); }));
    EXPECT_TRUE(online().user);
}

}  // namespace
}  // namespace onlinetest
