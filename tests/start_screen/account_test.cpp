// The account dialogs: the checks that need no service and their messages,
// the warning dialog's two texts, the profile area and the scoreboard rows.
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/ScoreElement.h"
#include "StartSceneFixture.h"

namespace starttest {
namespace {

using Field = engine::Ref<engine::ui::InputField> UIManagerScript::*;
using Op = void (UIManagerScript::*)();

class AccountTest : public StartSceneTest {
protected:
    void SetUp() override {
        Launch();
        ui().EndLoading();
        ui().CloseHowToPlayUI();
        TakeSound();
    }
    void Type(Field field, const std::string& text) { (ui().*field)->SetText(text); }
    std::string Text(engine::Ref<engine::ui::Text> UIManagerScript::*text) { return (ui().*text)->text; }
};

struct Check {
    const char* what;
    Op op;
    Field value;
    Field confirmation;
    const char* typed;
    const char* confirmed;
    const char* message;  // null: every test passes and the request goes out
};

const Check kChecks[] = {
    {"e-mail, both empty", &UIManagerScript::ChangeEmailButton, &UIManagerScript::newemailField,
     &UIManagerScript::confirmemailField, "", "", "Please enter your new e-mail!"},
    {"e-mail, no confirmation", &UIManagerScript::ChangeEmailButton, &UIManagerScript::newemailField,
     &UIManagerScript::confirmemailField, "a@b.org", "", "Entered e-mail addresses don't match!"},
    {"e-mail, letter case", &UIManagerScript::ChangeEmailButton, &UIManagerScript::newemailField,
     &UIManagerScript::confirmemailField, "a@b.org", "A@b.org", "Entered e-mail addresses don't match!"},
    {"e-mail, trailing space", &UIManagerScript::ChangeEmailButton, &UIManagerScript::newemailField,
     &UIManagerScript::confirmemailField, "a@b.org", "a@b.org ", "Entered e-mail addresses don't match!"},
    {"e-mail, only a confirmation", &UIManagerScript::ChangeEmailButton, &UIManagerScript::newemailField,
     &UIManagerScript::confirmemailField, "", "a@b.org", "Please enter your new e-mail!"},
    {"e-mail, matching", &UIManagerScript::ChangeEmailButton, &UIManagerScript::newemailField,
     &UIManagerScript::confirmemailField, "a@b.org", "a@b.org", nullptr},
    {"password, empty", &UIManagerScript::ChangePasswordButton, &UIManagerScript::newPasswordField,
     &UIManagerScript::confirmPasswordField, "", "", "Please enter your new password!"},
    {"password, differs", &UIManagerScript::ChangePasswordButton, &UIManagerScript::newPasswordField,
     &UIManagerScript::confirmPasswordField, "secret", "Secret", "Entered passwords don't match!"},
    {"password, matching", &UIManagerScript::ChangePasswordButton, &UIManagerScript::newPasswordField,
     &UIManagerScript::confirmPasswordField, "secret", "secret", nullptr},
    {"user name, empty", &UIManagerScript::ChangeUsernameButton, &UIManagerScript::newUserNameField,
     &UIManagerScript::confirmUsernameField, "", "", "Please enter your new user name!"},
    {"user name, differs", &UIManagerScript::ChangeUsernameButton, &UIManagerScript::newUserNameField,
     &UIManagerScript::confirmUsernameField, "Pill Wizard", "PillWizard", "Entered names don't match!"},
    {"user name, matching", &UIManagerScript::ChangeUsernameButton, &UIManagerScript::newUserNameField,
     &UIManagerScript::confirmUsernameField, "Pill Wizard", "Pill Wizard", nullptr},
};

TEST_F(AccountTest, ChangeChecksStopAtTheFirstFailingTestWithItsMessage) {
    for (const Check& c : kChecks) {
        SCOPED_TRACE(c.what);
        ui().AccSetWarningUI->SetActive(false);
        ui().warningAccSetText->text = "";
        Type(c.value, c.typed);
        Type(c.confirmation, c.confirmed);
        (ui().*c.op)();
        EXPECT_EQ(TakeSound(), "ButtonClick");
        if (c.message) {
            EXPECT_TRUE(ui().AccSetWarningUI->activeSelf());
            EXPECT_EQ(Text(&UIManagerScript::warningAccSetText), c.message);
        } else {
            EXPECT_FALSE(ui().AccSetWarningUI->activeSelf());
            EXPECT_EQ(Text(&UIManagerScript::warningAccSetText), "");
        }
    }
}

// Each entry takes what a person may type there, whole: the longest address
// mail allows, a long pass phrase, the longest user name the service keeps.
TEST_F(AccountTest, EntriesTakeWhatAPersonMayTypeThere) {
    const std::string longAddress = "alexander.maximilian.featherstonehaugh-smythe@university.example.ac.uk";
    const std::string address254 = std::string(64, 'a') + "@" + std::string(183, 'b') + ".ac.uk";
    ASSERT_EQ(address254.size(), 254u);
    std::string passphrase;
    while (passphrase.size() < 1024) passphrase += "correct horse battery staple ";
    passphrase.resize(1024);
    std::string longName;
    for (int i = 0; i < 64; ++i) longName += "\xc3\xa9";  // 64 code points, 128 bytes
    const struct {
        const char* what;
        std::vector<Field> fields;
        std::string fits;
    } cases[] = {
        {"e-mail", {&UIManagerScript::emailLoginField, &UIManagerScript::emailRegisterField,
                    &UIManagerScript::newemailField, &UIManagerScript::confirmemailField},
         address254},
        {"password", {&UIManagerScript::passwordLoginField, &UIManagerScript::passwordRegisterField,
                      &UIManagerScript::passwordRegisterVerifyField, &UIManagerScript::newPasswordField,
                      &UIManagerScript::confirmPasswordField, &UIManagerScript::resetPasswordField,
                      &UIManagerScript::resetPasswordVerifyField},
         passphrase},
        {"user name", {&UIManagerScript::usernameRegisterField, &UIManagerScript::newUserNameField,
                       &UIManagerScript::confirmUsernameField},
         longName},
    };
    for (const auto& c : cases) {
        for (Field field : c.fields) {
            SCOPED_TRACE(std::string(c.what) + " " + (ui().*field)->gameObject().name);
            Type(field, c.fits);
            EXPECT_EQ((ui().*field)->text(), c.fits);
            Type(field, c.fits + "x");
            EXPECT_EQ((ui().*field)->text(), c.fits) << "one more is cut";
        }
    }
    Type(&UIManagerScript::emailRegisterField, longAddress);
    EXPECT_EQ(ui().emailRegisterField->text(), longAddress);
}

TEST_F(AccountTest, DeletingAfterAnAutomaticSignInAsksForAFreshSignInFirst) {
    CloudManager::_instance->_isAutoLogin = true;
    ui().DeleteAccountYesButton();
    EXPECT_EQ(TakeSound(), "ButtonClick");
    EXPECT_TRUE(ui().AccSetWarningUI->activeSelf());
    EXPECT_EQ(Text(&UIManagerScript::warningAccSetText),
              "This operation is sensitive and requires recent authentication. Please sign out and sign in again "
              "before deleting your account.");

    ui().AccSetWarningUI->SetActive(false);
    CloudManager::_instance->_isAutoLogin = false;
    ui().DeleteAccountYesButton();
    EXPECT_FALSE(ui().AccSetWarningUI->activeSelf());
}

TEST_F(AccountTest, PasswordResetWithoutAnEmailWarnsInTheSignInText) {
    ui().warningRegisterText->text = "left over";
    ui().SendEmailYesButton();
    EXPECT_EQ(TakeSound(), "ButtonClick");
    EXPECT_TRUE(ui().WarningUI->activeSelf());
    EXPECT_EQ(Text(&UIManagerScript::warningLoginText), "Please enter your e-mail address on previous screen.");
    EXPECT_EQ(Text(&UIManagerScript::warningRegisterText), "");

    // A space is not empty: the request goes out (what the service answers is its own message).
    ui().warningLoginText->text = "";
    Type(&UIManagerScript::emailLoginField, " ");
    ui().SendEmailYesButton();
    EXPECT_NE(Text(&UIManagerScript::warningLoginText), "Please enter your e-mail address on previous screen.");
}

struct WarningType {
    const char* type;
    bool toRegister;
};

TEST_F(AccountTest, OnlyTheRegisterTypeFillsTheRegistrationText) {
    const WarningType cases[] = {{"Login", false}, {"Register", true}, {"", false}, {"register", false},
                                 {"Register ", false}, {"Account", false}};
    for (const WarningType& c : cases) {
        SCOPED_TRACE(std::string("type '") + c.type + "'");
        ui().warningLoginText->text = "old";
        ui().warningRegisterText->text = "old";
        ui().WarningUI->SetActive(false);
        ui().OpenWarningUI("message", c.type);
        EXPECT_TRUE(ui().WarningUI->activeSelf());
        EXPECT_EQ(Text(&UIManagerScript::warningRegisterText), c.toRegister ? "message" : "");
        EXPECT_EQ(Text(&UIManagerScript::warningLoginText), c.toRegister ? "" : "message");
    }
    EXPECT_EQ(TakeSound(), "");  // the result dialogs open silently
}

TEST_F(AccountTest, TheOtherResultDialogsTakeTheirMessage) {
    ui().OpenSocialWarningUI("no network");
    EXPECT_TRUE(ui().SocialWarningUI->activeSelf());
    EXPECT_EQ(Text(&UIManagerScript::SocialWarningLoginText), "no network");
    ui().OpenAccSetWarningUI("refused");
    EXPECT_TRUE(ui().AccSetWarningUI->activeSelf());
    EXPECT_EQ(Text(&UIManagerScript::warningAccSetText), "refused");
    EXPECT_EQ(TakeSound(), "");
}

TEST_F(AccountTest, TheProfileShowsOnlineWithTheAccountButtonAndOfflineWithout) {
    ui().ShowUserData("PillWizard");
    EXPECT_EQ(Text(&UIManagerScript::usernameField), "PillWizard");
    EXPECT_FALSE(Shown("ButtonsWhenSignedOutUI"));
    EXPECT_TRUE(Shown("UserDataWhenSignedInUI"));
    EXPECT_TRUE(Shown("OpenAccountSettingsUI"));

    CloudManager::_instance->isConnected = false;
    ui().ShowUserData("Offline One");
    EXPECT_EQ(Text(&UIManagerScript::usernameField), "Offline One");
    EXPECT_TRUE(Shown("UserDataWhenSignedInUI"));
    EXPECT_FALSE(Shown("OpenAccountSettingsUI"));
    EXPECT_EQ(TakeSound(), "");
}

TEST_F(AccountTest, SignOutShowsTheSignInButtonsAndEmptiesBothDialogs) {
    ui().ShowUserData("PillWizard");
    for (Field f : {&UIManagerScript::emailLoginField, &UIManagerScript::passwordLoginField,
                    &UIManagerScript::usernameRegisterField, &UIManagerScript::emailRegisterField,
                    &UIManagerScript::passwordRegisterField, &UIManagerScript::passwordRegisterVerifyField})
        Type(f, "typed");
    ui().SignOutButton();
    EXPECT_EQ(TakeSound(), "ButtonClick");
    EXPECT_TRUE(Shown("ButtonsWhenSignedOutUI"));
    EXPECT_FALSE(Shown("UserDataWhenSignedInUI"));
    for (Field f : {&UIManagerScript::emailLoginField, &UIManagerScript::passwordLoginField,
                    &UIManagerScript::usernameRegisterField, &UIManagerScript::emailRegisterField,
                    &UIManagerScript::passwordRegisterField, &UIManagerScript::passwordRegisterVerifyField})
        EXPECT_EQ((ui().*f)->text(), "");
}

TEST_F(AccountTest, ADeletedAccountLeavesTheSignedOutMenuWithTheSettingsAndTheNotice) {
    ui().ShowUserData("PillWizard");
    ui().ScoreboardButton->SetActive(true);
    ui().OpenAccountSettingsUI();
    ui().OpenDeleteAccountSettings();
    Type(&UIManagerScript::emailLoginField, "me@example.org");
    TakeSound();
    ui().OpenAccSetSuccessUIAfterDeletingAccount();
    EXPECT_EQ(TakeSound(), "");
    EXPECT_FALSE(Shown("DeleteAccountDialogUI"));
    EXPECT_FALSE(Shown("AccountSettingsUI"));
    EXPECT_FALSE(Shown("ScoreboardScreen"));
    EXPECT_TRUE(Shown("ButtonsWhenSignedOutUI"));
    EXPECT_FALSE(Shown("UserDataWhenSignedInUI"));
    EXPECT_EQ(ui().emailLoginField->text(), "");
    EXPECT_TRUE(Shown("SettingstUI"));
    EXPECT_TRUE(Shown("SuccessfullDeleteDialog"));
}

// The account panel is as tall as the buttons the player has (a social
// account has no e-mail or password of ours), and Settings and Close stay
// below it, where a tap reaches them.
TEST_F(AccountTest, TheAccountPanelFitsItsButtonsAndItsFooterFollows) {
    ui().ShowUserData("PillWizard");
    const auto rect = [this](const std::string& name) {
        return Named(name)->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    };
    const auto panel = [this] {
        return ui().AccountSettingsUI->transform().Find("Panel")->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    };
    ui().OpenAccountSettingsUI();
    Step();
    const engine::ui::Rect email = panel();
    EXPECT_GT(email.y + email.height, rect("OpenDeleteAccountSettings").y + rect("OpenDeleteAccountSettings").height);
    EXPECT_GT(rect("CloseAccountSettingsUI").y, email.y + email.height);

    CloudManager::_instance->_isSocialUser = true;
    ui().OpenAccountSettingsUI();
    Step();
    const engine::ui::Rect social = panel();
    EXPECT_FALSE(Shown("OpenChangeEmailSettings"));
    EXPECT_NEAR(email.height - social.height, 2 * (rect("OpenDeleteAccountSettings").height + 18), 0.5f);
    EXPECT_NEAR(rect("CloseAccountSettingsUI").y - (social.y + social.height), 32, 0.5f);
    Tap("CloseAccountSettingsUI");
    EXPECT_FALSE(Shown("AccountSettingsUI"));
}

struct BoardButton {
    bool signedIn, online, shown;
};

TEST_F(AccountTest, TheScoreboardButtonShowsOnlyWhileSignedInAndOnline) {
    CloudManager& online = *CloudManager::_instance;
    const BoardButton cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const BoardButton& c : cases) {
        SCOPED_TRACE(std::to_string(c.signedIn) + std::to_string(c.online));
        online.user.reset();
        if (c.signedIn) online.user = SignedInUser{"u1", "Pill", "p@example.org"};
        online.isConnected = c.online;
        ui().ShowScoreboardButton();
        EXPECT_EQ(Shown("ScoreboardScreen"), c.shown);
    }
    online.user = SignedInUser{"u1", "Pill", "p@example.org"};
    online.isConnected = true;
    ui().ShowScoreboardButton();
    ui().DisableScoreboardButton();
    EXPECT_FALSE(Shown("ScoreboardScreen"));
}

TEST_F(AccountTest, OfflineHidesTheScoreboardAndAccountButtons) {
    CloudManager& online = *CloudManager::_instance;
    ui().ShowUserData("PillWizard");
    online.user = SignedInUser{"u1", "Pill", "p@example.org"};
    online.isConnected = false;
    ui().ScoreboardButton->SetActive(true);
    ui().HideButtonsWhenNotConnected();
    EXPECT_FALSE(Shown("ScoreboardScreen"));
    EXPECT_FALSE(Shown("OpenAccountSettingsUI"));
}

TEST_F(AccountTest, LoginAndRegisterClick) {
    ui().LoginButton();
    EXPECT_EQ(TakeSound(), "ButtonClick");
    ui().RegisterButton();
    EXPECT_EQ(TakeSound(), "ButtonClick");
}

TEST_F(AccountTest, PasswordEntriesAreMasked) {
    for (Field f : {&UIManagerScript::passwordLoginField, &UIManagerScript::passwordRegisterField,
                    &UIManagerScript::passwordRegisterVerifyField, &UIManagerScript::newPasswordField,
                    &UIManagerScript::confirmPasswordField})
        EXPECT_EQ((ui().*f)->contentType, engine::ui::ContentType::Password);
    EXPECT_EQ(ui().emailLoginField->contentType, engine::ui::ContentType::Standard);
}

struct RowCase {
    const char* name;
    int32_t points, number;
    const char* shownNumber;
};

TEST_F(AccountTest, ScoreRowsShowPositionNameScoreAndPhoto) {
    const RowCase rows[] = {{"Ada", 98000, 1, "1."}, {"Bo", 120, 11, "11."}, {"...", 0, 0, "..."}};
    for (const RowCase& r : rows) {
        engine::GameObject* obj = e().Instantiate(*ui().scoreElement, {0, 0, 0}, 0, ui().scoreboardContent.get());
        ASSERT_NE(obj, nullptr);
        ScoreElement& row = *obj->GetComponent<ScoreElement>();
        row.NewScoreElement(r.name, r.points, r.number, "VirusRed0");
        EXPECT_EQ(row.usernameText->text, r.name);
        EXPECT_EQ(row.HighScoreText->text, std::to_string(r.points));
        EXPECT_EQ(row.numberText->text, r.shownNumber);
        EXPECT_EQ(row.portraitField->GetComponent<engine::ui::Image>()->sprite, "VirusRed0");
    }
    ui().ScoreboardScreen();
    Step();
    // The rows stack top down in the order they were added.
    const auto& children = ui().scoreboardContent->transform().children();
    ASSERT_EQ(children.size(), 3u);
    float lastTop = -1;
    for (engine::GameObject* child : children) {
        const float top = child->GetComponent<engine::ui::RectTransform>()->CanvasRect().y;
        EXPECT_GT(top, lastTop);
        lastTop = top;
    }
}

}  // namespace
}  // namespace starttest
