/*
 * Builds the start screen that the online controller's tests run against, as plain named objects
 * under one root. Small helpers create a child and hand back the kind of reference the UI script's
 * field takes, so most of the work is filling in those fields. Launch calls this on a fresh engine
 * before it creates the save manager and the controller. The script is kept in ui_, through which
 * the fixture later reads warnings, visible screens and scoreboard rows. The objects live in that
 * engine, so pointers to them end with it.
 */
#include "OnlineFixture.h"

namespace onlinetest {

namespace {

// Hidden unless asked otherwise, so a dialog that a test later finds active was opened by the code
// under test.
engine::ObjectRef Screen(engine::Engine& e, engine::GameObject& parent, const char* name, bool active = false) {
    engine::GameObject& o = e.CreateObject(name, &parent);
    o.SetActive(active);
    return o.ref();
}

// Gives each text an object of its own. The returned pointer does not own the component.
engine::ui::Text* TextOn(engine::Engine& e, engine::GameObject& parent, const char* name) {
    return &e.CreateObject(name, &parent).AddComponent<engine::ui::Text>();
}

engine::ui::InputField* Field(engine::Engine& e, engine::GameObject& parent, const char* name) {
    return &e.CreateObject(name, &parent).AddComponent<engine::ui::InputField>();
}

}  // namespace

// Only what the online controller reports to; every other reference of the
// start screen stays missing, which the controller allows.
void OnlineFixture::BuildStartScreen(engine::Engine& e) {
    // Stays alive to the end of the function, so the whole screen is created within one batch.
    engine::Engine::Batch batch(e);
    engine::GameObject& root = e.CreateObject("UIManager");
    UIManagerScript& ui = root.AddComponent<UIManagerScript>();
    Scenes::ConnectStartScreen(ui);
    // Set again on each launch, since the previous engine and its script are gone by then.
    ui_ = &ui;
    ui.LoadingUI = Screen(e, root, "LoadingUI", true);
    ui.StartUI = Screen(e, root, "StartUI", true);
    ui.WarningUI = Screen(e, root, "WarningUI");
    ui.SuccessUI = Screen(e, root, "SuccessUI");
    ui.SocialWarningUI = Screen(e, root, "SocialWarningUI");
    ui.SocialSuccessUI = Screen(e, root, "SocialSuccessUI");
    ui.AccSetWarningUI = Screen(e, root, "AccSetWarningUI");
    ui.AccSetSuccessUI = Screen(e, root, "AccSetSuccessUI");
    ui.SuccessfulEmailUI = Screen(e, root, "SuccessfulEmailUI");
    ui.ConfirmEmailUI = Screen(e, root, "ConfirmEmailUI");
    ui.SuccessfullDeleteDialog = Screen(e, root, "SuccessfullDeleteDialog");
    ui.AccountSettingsUI = Screen(e, root, "AccountSettingsUI");
    ui.DeleteAccountDialogUI = Screen(e, root, "DeleteAccountDialogUI");
    ui.SettingstUI = Screen(e, root, "SettingstUI");
    ui.RegisterEmailUI = Screen(e, root, "RegisterEmailUI");
    ui.LoginDialogUI = Screen(e, root, "LoginDialogUI");
    ui.RegisterDialogUI = Screen(e, root, "RegisterDialogUI");
    ui.ResetPasswordUI = Screen(e, root, "ResetPasswordUI");
    ui.ResetCodeUI = Screen(e, root, "ResetCodeUI");
    ui.PasswordChangedUI = Screen(e, root, "PasswordChangedUI");
    // The screen starts in its signed-out look: these buttons are shown and the user data below is
    // hidden.
    ui.ButtonsWhenSignedOutUI = Screen(e, root, "ButtonsWhenSignedOutUI", true);
    ui.UserDataWhenSignedInUI = Screen(e, root, "UserDataWhenSignedInUI");
    ui.ResumeButton = Screen(e, root, "ResumeButton");
    ui.ScoreboardButton = Screen(e, root, "ScoreboardButton");
    ui.AccSettingsButton = Screen(e, root, "AccSettingsButton");
    ui.warningLoginText = TextOn(e, root, "warningLoginText");
    ui.warningRegisterText = TextOn(e, root, "warningRegisterText");
    ui.SocialWarningLoginText = TextOn(e, root, "SocialWarningLoginText");
    ui.warningAccSetText = TextOn(e, root, "warningAccSetText");
    ui.usernameField = TextOn(e, root, "usernameField");
    ui.highScoreField = TextOn(e, root, "highScoreField");
    ui.userPhoto = &e.CreateObject("userPhoto", &root).AddComponent<engine::ui::Image>();
    ui.emailLoginField = Field(e, root, "emailLoginField");
    ui.passwordLoginField = Field(e, root, "passwordLoginField");
    ui.usernameRegisterField = Field(e, root, "usernameRegisterField");
    ui.emailRegisterField = Field(e, root, "emailRegisterField");
    ui.passwordRegisterField = Field(e, root, "passwordRegisterField");
    ui.passwordRegisterVerifyField = Field(e, root, "passwordRegisterVerifyField");
    ui.resetCodeField = Field(e, root, "resetCodeField");
    ui.resetPasswordField = Field(e, root, "resetPasswordField");
    ui.resetPasswordVerifyField = Field(e, root, "resetPasswordVerifyField");
    // Starts with no children. Rows() and RowPhotos() walk the children of this object, so nothing
    // but score rows may be put under it.
    ui.scoreboardContent = e.CreateObject("scoreboardContent", &root).ref();
    ui.scoreboardNotice = Screen(e, root, "scoreboardNotice", true);
    // The notice is the parent here, so its reference must be assigned before this line.
    ui.scoreboardNoticeText = TextOn(e, *ui.scoreboardNotice, "scoreboardNoticeText");
    ui.scoreboardNoticeText->text = UIManagerScript::kScoreboardLoadingText;
    // Hidden by its own flag although the notice around it is active.
    ui.RetryScoreboardButton = Screen(e, *ui.scoreboardNotice, "RetryScoreboard");
    ui.watchNotice = Screen(e, root, "watchNotice");
    ui.watchNoticeText = TextOn(e, *ui.watchNotice, "watchNoticeText");
    // The builder captures nothing and takes the engine from the row it is given, so it does not
    // depend on this function's locals when a row is made later.
    ui.scoreElement = engine::MakeTemplate("ScoreElement", [](engine::GameObject& row) {
        engine::Engine& en = row.engine();
        auto& el = row.AddComponent<ScoreElement>();
        el.numberText = &en.CreateObject("numberText", &row).AddComponent<engine::ui::Text>();
        el.usernameText = &en.CreateObject("usernameText", &row).AddComponent<engine::ui::Text>();
        el.HighScoreText = &en.CreateObject("HighScoreText", &row).AddComponent<engine::ui::Text>();
        engine::GameObject& portrait = en.CreateObject("portraitField", &row);
        portrait.AddComponent<engine::ui::Image>();
        // The field refers to the object and not to its image. RowPhotos() fetches the Image
        // component from it, so the component has to be there.
        el.portraitField = portrait.ref();
    });
}

}  // namespace onlinetest
