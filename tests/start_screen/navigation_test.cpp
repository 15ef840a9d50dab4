// The start screen's switches, the loading overlay, the first-run marker and
// the how-to-play pager, on the real start scene.
#include <set>

#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/start_screen/HowToPlayUIManager.h"
#include "StartSceneFixture.h"
#include "platform/engine/ui/Text.h"

namespace starttest {
namespace {

using Names = std::set<std::string>;
using Op = void (UIManagerScript::*)();

// The clear step: every full screen but the main menu and the stage settings.
const Names kClear = {"SettingstUI", "RegisterEmailUI", "UserDataUI", "ScoreboardUI",
                      "CreditsUI",   "HowToPlayUI",     "AccountSettingsUI"};

// One row of the table below. The strings in both sets are object names, compared with the name of
// each tracked object, so a misspelt one makes its row fail. A name may stand in both sets:
// OpenSettingsUI hides all of kClear, SettingstUI included, and then shows SettingstUI again, so
// it ends up shown.
struct Switch {
    const char* name;
    // A pointer to a member function, so a row can name only methods that take no arguments and
    // return nothing.
    Op op;
    Names hides;
    Names shows;
    // Empty where the switch must stay silent, as in the rows that open a success or confirm
    // dialog.
    const char* sound;
};

// The rows copy kClear while this table is being initialised, and objects in one file are
// initialised from top to bottom, so kClear must stay defined above it.
const Switch kSwitches[] = {
    {"OpenSettingsUI", &UIManagerScript::OpenSettingsUI, kClear, {"SettingstUI"}, "ButtonClick"},
    {"CloseSettingsUI", &UIManagerScript::CloseSettingsUI, {"SettingstUI"}, {}, "ButtonClick"},
    {"OpenRegisterEmailUIScreen", &UIManagerScript::OpenRegisterEmailUIScreen, kClear, {"RegisterEmailUI"},
     "ButtonClick"},
    {"CloseRegisterEmailUIScreen", &UIManagerScript::CloseRegisterEmailUIScreen, {"RegisterEmailUI"}, {},
     "ButtonClick"},
    {"OpenRegisterDialog", &UIManagerScript::OpenRegisterDialog, {"LoginDialogUI"}, {"RegisterDialogUI"},
     "ButtonClick"},
    {"ReturnFromRegisterToLoginDialog", &UIManagerScript::ReturnFromRegisterToLoginDialog, {"RegisterDialogUI"},
     {"LoginDialogUI"}, "ButtonClick"},
    {"ReturnFromRegisterEmailToSettings", &UIManagerScript::ReturnFromRegisterEmailToSettings,
     {"SuccessUI", "RegisterDialogUI", "RegisterEmailUI"}, {"LoginDialogUI", "SettingstUI"}, "ButtonClick"},
    {"OpenResetPasswordUI", &UIManagerScript::OpenResetPasswordUI, {}, {"ResetPasswordUI"}, "ButtonClick"},
    {"ReturnFromResetPasswordToLogin", &UIManagerScript::ReturnFromResetPasswordToLogin,
     {"ResetPasswordUI", "SuccessfulEmailUI"}, {"LoginDialogUI"}, "ButtonClick"},
    {"OpenAccountSettingsUI", &UIManagerScript::OpenAccountSettingsUI, kClear,
     {"AccountSettingsUI", "OpenChangeEmailSettings", "OpenChangePasswordSettings"}, "ButtonClick"},
    {"ReturnFromAccountToMainSettingsUI", &UIManagerScript::ReturnFromAccountToMainSettingsUI, kClear,
     {"SettingstUI"}, "ButtonClick"},
    {"CloseAccountSettingsUI", &UIManagerScript::CloseAccountSettingsUI, {"AccountSettingsUI"}, {}, "ButtonClick"},
    {"OpenChangeEmailSettings", &UIManagerScript::OpenChangeEmailSettings, {}, {"ChangeEmailDialogUI"},
     "ButtonClick"},
    {"ReturnFromChangeEmailToAcoountSettings", &UIManagerScript::ReturnFromChangeEmailToAcoountSettings,
     {"ChangeEmailDialogUI"}, {"AccountSettingsUI"}, "ButtonClick"},
    {"OpenChangePasswordSettings", &UIManagerScript::OpenChangePasswordSettings, {}, {"ChangePasswordDialogUI"},
     "ButtonClick"},
    {"ReturnFromChangePasswordToAcoountSettings", &UIManagerScript::ReturnFromChangePasswordToAcoountSettings,
     {"ChangePasswordDialogUI"}, {"AccountSettingsUI"}, "ButtonClick"},
    {"OpenChangeUsernameSettings", &UIManagerScript::OpenChangeUsernameSettings, {}, {"ChangeUsernameDialogUI"},
     "ButtonClick"},
    {"ReturnFromChangeUsernameToAcoountSettings", &UIManagerScript::ReturnFromChangeUsernameToAcoountSettings,
     {"ChangeUsernameDialogUI"}, {"AccountSettingsUI"}, "ButtonClick"},
    {"OpenDeleteAccountSettings", &UIManagerScript::OpenDeleteAccountSettings, {}, {"DeleteAccountDialogUI"},
     "ButtonClick"},
    {"ReturnFromDeleteAccountToAcoountSettings", &UIManagerScript::ReturnFromDeleteAccountToAcoountSettings,
     {"DeleteAccountDialogUI"}, {"AccountSettingsUI"}, "ButtonClick"},
    {"DeleteAccountNOButton", &UIManagerScript::DeleteAccountNOButton, {"DeleteAccountDialogUI"}, {}, "ButtonClick"},
    {"OpenStageSettingsUI", &UIManagerScript::OpenStageSettingsUI, {}, {"StageSettingsUI"}, "ButtonClick"},
    {"CloseStageSettingsUI", &UIManagerScript::CloseStageSettingsUI, {"StageSettingsUI"}, {}, "ButtonClick"},
    {"ScoreboardScreen", &UIManagerScript::ScoreboardScreen, kClear, {"ScoreboardUI"}, "ButtonClick"},
    {"ShowScoreboard", &UIManagerScript::ShowScoreboard, kClear, {"ScoreboardUI"}, "ButtonClick"},
    {"CloseScoreboardUI", &UIManagerScript::CloseScoreboardUI, {"ScoreboardUI"}, {}, "ButtonClick"},
    {"OpenCreditsUI", &UIManagerScript::OpenCreditsUI, kClear, {"CreditsUI"}, "ButtonClick"},
    {"CloseCreditsUI", &UIManagerScript::CloseCreditsUI, {"CreditsUI"}, {}, "ButtonClick"},
    {"OpenHowToPlayUI", &UIManagerScript::OpenHowToPlayUI, kClear, {"HowToPlayUI"}, "ButtonClick"},
    {"CloseHowToPlayUI", &UIManagerScript::CloseHowToPlayUI, {"HowToPlayUI"}, {}, "ButtonClick"},
    {"CloseWarningUI", &UIManagerScript::CloseWarningUI, {"WarningUI"}, {}, "ButtonClick"},
    {"CloseSocialSuccessUI", &UIManagerScript::CloseSocialSuccessUI,
     {"SocialSuccessUI", "RegisterDialogUI", "RegisterEmailUI"}, {"LoginDialogUI", "SettingstUI"}, "ButtonClick"},
    {"CloseSocialWarningUI", &UIManagerScript::CloseSocialWarningUI, {"SocialWarningUI"}, {}, "ButtonClick"},
    {"CloseAccSetWarningUI", &UIManagerScript::CloseAccSetWarningUI, {"AccSetWarningUI"}, {}, "ButtonClick"},
    {"CloseAccSetSuccessUI", &UIManagerScript::CloseAccSetSuccessUI,
     {"AccSetSuccessUI", "ChangeEmailDialogUI", "ChangePasswordDialogUI", "ChangeUsernameDialogUI"}, {},
     "ButtonClick"},
    {"CloseSuccessfullDeleteDialog", &UIManagerScript::CloseSuccessfullDeleteDialog, {"SuccessfullDeleteDialog"}, {},
     "ButtonClick"},
    {"OpenSuccessUI", &UIManagerScript::OpenSuccessUI, {}, {"SuccessUI"}, ""},
    {"OpenSocialSuccessUI", &UIManagerScript::OpenSocialSuccessUI, {}, {"SocialSuccessUI"}, ""},
    {"OpenAccSetSuccessUI", &UIManagerScript::OpenAccSetSuccessUI, {}, {"AccSetSuccessUI"}, ""},
    {"OpenSuccessfulEmailUI", &UIManagerScript::OpenSuccessfulEmailUI, {}, {"SuccessfulEmailUI"}, ""},
    {"OpenConfirmEmailUI", &UIManagerScript::OpenConfirmEmailUI, {}, {"ConfirmEmailUI"}, ""},
    {"CloseConfirmEmailUI", &UIManagerScript::CloseConfirmEmailUI,
     {"ConfirmEmailUI", "ChangeEmailDialogUI", "ChangePasswordDialogUI", "ChangeUsernameDialogUI"}, {},
     "ButtonClick"},
};

// Shared helpers that put the tracked objects into a known state and read it back as a set of
// names, so that a test can compare the whole state at once instead of asking about single
// screens.
class NavigationTest : public StartSceneTest {
protected:
    // Every screen and dialog of the controller, and the two buttons that
    // the account settings show or hide.
    std::vector<engine::GameObject*> Tracked() {
        // Rebuilt on each call, because a new Launch may bring other objects. Callers use the
        // pointers without a check, so each reference must be set.
        std::vector<engine::GameObject*> all;
        for (const auto& entry : ui().Screens()) all.push_back(entry.second->get());
        // The table knows these two buttons by their object names, OpenChangeEmailSettings and
        // OpenChangePasswordSettings, not by the field names used here.
        all.push_back(ui().ButtonChangeEmail.get());
        all.push_back(ui().ButtonChangePassword.get());
        return all;
    }
    void SetAll(bool shown) {
        for (engine::GameObject* o : Tracked()) o->SetActive(shown);
    }
    // Reads each object's own flag, so a screen counts as active even while a parent is hidden.
    // That matters after SetAll, which sets the flags one by one without regard to nesting.
    Names ActiveSelf() {
        Names names;
        for (engine::GameObject* o : Tracked())
            if (o->activeSelf()) names.insert(o->name);
        return names;
    }
    Names AllNames() {
        Names names;
        for (engine::GameObject* o : Tracked()) names.insert(o->name);
        return names;
    }
};

// From everything shown, a switch leaves exactly its hides hidden (unless it
// shows them again); from everything hidden, exactly its shows shown.
TEST_F(NavigationTest, EachSwitchHidesThenShowsItsOwnSetAndClicksAsListed) {
    // One launch serves all rows: SetAll puts the flags back before each run, so no row depends on
    // the one before. The OpenAccountSettingsUI row also needs a user who is not a social one, or
    // its two buttons would stay hidden.
    Launch();
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        SetAll(true);
        // The second run of the previous row clicked too and nobody took that sound. It is dropped
        // here so that the check below hears this switch alone.
        TakeSound();
        (ui().*s.op)();
        Names expected;
        // Works out what must remain when all was shown. For OpenSettingsUI the seven names of
        // kClear drop out except SettingstUI, which is also in shows, so six are missing from the
        // full set.
        for (const std::string& n : AllNames())
            if (!s.hides.count(n) || s.shows.count(n)) expected.insert(n);
        EXPECT_EQ(ActiveSelf(), expected);
        EXPECT_EQ(TakeSound(), s.sound);

        // The first run cannot notice a switch that shows too much, since everything was showing
        // already. Starting from nothing, any extra object stands out. The first run in turn
        // catches one that hides too much.
        SetAll(false);
        (ui().*s.op)();
        EXPECT_EQ(ActiveSelf(), s.shows);
    }
}

// The switch table finds objects by name while the controller reaches them by field. This test
// ties the two together: if an object were renamed in the scene, it would say which field no
// longer matches.
TEST_F(NavigationTest, EveryScreenAndDialogObjectIsNamedAfterItsField) {
    Launch();
    for (const auto& [field, ref] : ui().Screens()) {
        // Stops the test at an unset reference, because the next line dereferences it.
        ASSERT_TRUE(*ref) << field;
        EXPECT_EQ((*ref)->name, field);
    }
}

TEST_F(NavigationTest, AccountSettingsHideTheEmailAndPasswordChangesForASocialNetworkUser) {
    Launch();
    // Set before the screen opens, since the buttons are chosen during that call.
    CloudManager::_instance->_isSocialUser = true;
    ui().OpenAccountSettingsUI();
    EXPECT_TRUE(Shown("AccountSettingsUI"));
    EXPECT_FALSE(ui().ButtonChangeEmail->activeSelf());
    EXPECT_FALSE(ui().ButtonChangePassword->activeSelf());
    EXPECT_TRUE(Shown("OpenChangeUsernameSettings"));

    CloudManager::_instance->_isSocialUser = false;
    // The screen is still open with both buttons hidden, so this second call proves that they are
    // brought back, not merely left alone.
    ui().OpenAccountSettingsUI();
    EXPECT_TRUE(ui().ButtonChangeEmail->activeSelf());
    EXPECT_TRUE(ui().ButtonChangePassword->activeSelf());
}

// Only the e-mail entries are emptied: the others keep their text.
TEST_F(NavigationTest, ClosingTheAccountSuccessEmptiesOnlyTheEmailEntries) {
    Launch();
    // All the entries get a text first; otherwise an empty one after the call could simply never
    // have been filled.
    for (auto* f : {&ui().newemailField, &ui().confirmemailField, &ui().newPasswordField, &ui().confirmPasswordField,
                    &ui().newUserNameField, &ui().confirmUsernameField})
        (*f)->SetText("typed");
    ui().CloseAccSetSuccessUI();
    EXPECT_EQ(ui().newemailField->text(), "");
    EXPECT_EQ(ui().confirmemailField->text(), "");
    EXPECT_EQ(ui().newPasswordField->text(), "typed");
    EXPECT_EQ(ui().confirmUsernameField->text(), "typed");
}

TEST_F(NavigationTest, TheSceneOpensOnTheLoadingOverlayAndTheFallbackRevealsTheMenuAfterSixSeconds) {
    Launch();
    EXPECT_TRUE(Shown("LoadingUI"));
    EXPECT_FALSE(Shown("StartUI"));
    // The two steps bracket the six seconds: 5.9 is still short of it, and 5.9 + 0.2 = 6.1 is just
    // past it. The margin of a tenth on each side leaves room for the length of a frame.
    StepSeconds(5.9f);
    EXPECT_TRUE(Shown("LoadingUI"));
    StepSeconds(0.2f);
    EXPECT_FALSE(Shown("LoadingUI"));
    EXPECT_TRUE(Shown("StartUI"));
}

TEST_F(NavigationTest, TheFirstEndLoadingWinsAndLaterCallsChangeNothing) {
    Launch();
    ui().EndLoading();
    EXPECT_TRUE(Shown("StartUI"));
    EXPECT_FALSE(Shown("LoadingUI"));
    // The menu hidden by someone else stays hidden: the overlay is gone already.
    ui().StartUI->SetActive(false);
    // Tries both late ways to reveal the menu: a second direct call, and the fallback, whose six
    // seconds run out within the 6.5 stepped next.
    ui().EndLoading();
    StepSeconds(6.5f);
    EXPECT_FALSE(Shown("StartUI"));
    EXPECT_FALSE(Shown("LoadingUI"));
}

TEST_F(NavigationTest, TheFallbackWaitsInGameTime) {
    Launch();
    // With time standing still, eight stepped seconds add nothing to the wait, although they are
    // more than the six it needs.
    e().SetTimeScale(0);
    StepSeconds(8);
    EXPECT_TRUE(Shown("LoadingUI"));
    e().SetTimeScale(1);
    // The full wait is still to come once time runs again, so 6.1 seconds are needed here; had the
    // frozen eight counted, the overlay would have gone before.
    StepSeconds(6.1f);
    EXPECT_TRUE(Shown("StartUI"));
}

TEST_F(NavigationTest, AFirstLaunchShowsHowToPlayAndWritesTheMarkerTheNextDoesNot) {
    // Both launches of this test use the same folder, so the marker written by the first is there
    // for the second to find.
    const std::string marker = SaveFileNames::FirstRun(folder.path());
    ASSERT_FALSE(std::filesystem::exists(marker));
    Launch();
    // The screen's own flag is set already while the loading overlay is up, before EndLoading
    // reveals the menu.
    EXPECT_TRUE(ui().HowToPlayUI->activeSelf());
    ui().EndLoading();
    EXPECT_TRUE(Shown("HowToPlayUI"));  // showing when the menu is revealed
    ASSERT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(resources().files->ReadAllText(marker), std::string(SaveFileNames::kFirstRunContent));

    Launch();
    EXPECT_FALSE(ui().HowToPlayUI->activeSelf());
}

TEST_F(NavigationTest, AnyMarkerCountsEvenAnEmptyOne) {
    // Nothing has launched yet, so the test makes the folder itself before it writes into it.
    std::filesystem::create_directories(folder.path());
    // The file must be there before Launch, which decides about the how-to-play screen. Its
    // content differs from what a first launch writes, so only its existence can count.
    ASSERT_TRUE(engine::Files().WriteAllText(SaveFileNames::FirstRun(folder.path()), ""));
    Launch();
    EXPECT_FALSE(ui().HowToPlayUI->activeSelf());
}

// One click and the state it must lead to. Pages are counted from 1.
struct PagerStep {
    const char* click;  // "right" or "left"
    int page;
    bool left, right;  // arrows shown afterwards
};

TEST_F(NavigationTest, PagerWalksFivePagesAndStopsAtBothEnds) {
    Launch();
    auto* pager = ui().HowToPlayUI->GetComponentInChildren<HowToPlayUIManager>(true);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_FALSE(pager->_leftArrow->activeSelf());
    EXPECT_TRUE(pager->_rightArrow->activeSelf());
    // Eleven clicks from page 1: a left that goes nowhere, four rights to page 5, a fifth that
    // stays there, four lefts back to page 1 and one more that stays. The left arrow is missing
    // only on page 1 and the right one only on page 5.
    const PagerStep steps[] = {
        {"left", 1, false, true},  {"right", 2, true, true}, {"right", 3, true, true}, {"right", 4, true, true},
        {"right", 5, true, false}, {"right", 5, true, false}, {"left", 4, true, true}, {"left", 3, true, true},
        {"left", 2, true, true},   {"left", 1, false, true},  {"left", 1, false, true},
    };
    int i = 0;
    for (const PagerStep& s : steps) {
        SCOPED_TRACE(i++);
        // Compared as a std::string, because == on two char pointers would compare addresses. Any
        // word but "right" counts as left.
        if (std::string(s.click) == "right")
            pager->RightArrowClick();
        else
            pager->LeftArrowClick();
        EXPECT_EQ(pager->currentPage(), s.page);
        EXPECT_EQ(pager->_leftArrow->activeSelf(), s.left);
        EXPECT_EQ(pager->_rightArrow->activeSelf(), s.right);
        // Adds up the flags as 0 or 1. A sum of 2 would mean that the old page was left showing,
        // and 0 that the screen went blank.
        int shownPages = 0;
        for (auto* p : {&pager->_page1, &pager->_page2, &pager->_page3, &pager->_page4, &pager->_page5})
            shownPages += (*p)->activeSelf();
        EXPECT_EQ(shownPages, 1);
    }
    EXPECT_EQ(TakeSound(), "");  // the arrows are silent
}

// The last page, the six-colour rule, reads like the others: no paragraph
// in smaller type, but short lines at the body size, one for each row of its
// picture; and it offers no next page.
TEST_F(NavigationTest, TheLastPageReadsInShortLinesOfTheBodySize) {
    Launch();
    auto* pager = ui().HowToPlayUI->GetComponentInChildren<HowToPlayUIManager>(true);
    ASSERT_NE(pager, nullptr);
    // The pager starts on page 1, so kPages - 1 clicks reach the last page: four for five pages.
    for (int p = 1; p < HowToPlayUIManager::kPages; ++p) pager->RightArrowClick();
    ASSERT_EQ(pager->currentPage(), HowToPlayUIManager::kPages);
    EXPECT_FALSE(pager->_rightArrow->activeSelf());
    // The body size is taken from the first page's caption rather than written here, so the test
    // follows when the type size of the pages changes.
    const float body = pager->_page1->transform().Find("Caption")->GetComponent<engine::ui::Text>()->fontSize;
    std::vector<const engine::ui::Text*> texts;
    // A std::function and not auto, because the lambda calls itself for each child. It walks the
    // whole tree below the page and does not ask whether an object is active.
    const std::function<void(engine::GameObject&)> collect = [&](engine::GameObject& o) {
        if (const auto* t = o.GetComponent<engine::ui::Text>()) texts.push_back(t);
        for (engine::GameObject* child : o.transform().children()) collect(*child);
    };
    collect(*pager->_page5);
    int lines = 0;
    for (const engine::ui::Text* t : texts) {
        SCOPED_TRACE(t->text);
        if (t->gameObject().name == "PageNumber") continue;
        // Allows two units less than the body size and sets no upper limit: with a body of 30, 28
        // would pass and 27 fail.
        EXPECT_GE(t->fontSize, body - 2);
        // size() counts bytes, so a character outside ASCII takes more than one of the 60 in
        // UTF-8.
        EXPECT_LE(t->text.size(), 60u);
        ++lines;
    }
    EXPECT_GE(lines, 4);  // the lead and a line for each of the three halves
}

TEST_F(NavigationTest, PagerKeepsItsPageWhenTheScreenClosesAndOpensAgain) {
    Launch();
    ui().EndLoading();
    ui().OpenHowToPlayUI();
    Step();
    // Goes through the buttons, found by object name, where the tests above call the pager's
    // methods directly. Two taps lead from page 1 to page 3.
    Tap("RightArrowClick");
    Tap("RightArrowClick");
    auto* pager = ui().HowToPlayUI->GetComponentInChildren<HowToPlayUIManager>(true);
    EXPECT_EQ(pager->currentPage(), 3);
    ui().CloseHowToPlayUI();
    // The pager fetched before closing is asked again afterwards, so closing must only hide the
    // screen and opening must not turn back to page 1.
    ui().OpenHowToPlayUI();
    EXPECT_EQ(pager->currentPage(), 3);
}

TEST_F(NavigationTest, TappingTheMenuButtonsRunsTheirSwitches) {
    Launch();
    ui().EndLoading();
    // This is a first launch, which leaves how to play open; it has to go before the menu buttons
    // can be tapped.
    ui().CloseHowToPlayUI();
    Step();
    Tap("OpenSettingsUI");
    EXPECT_TRUE(Shown("SettingstUI"));
    Tap("CloseSettingsUI");
    EXPECT_FALSE(Shown("SettingstUI"));
    Tap("OpenStageSettingsUI");
    EXPECT_TRUE(Shown("StageSettingsUI"));
    // The dialog keeps taps off the menu behind it.
    Tap("OpenCreditsUI");
    EXPECT_FALSE(Shown("CreditsUI"));
}

TEST_F(NavigationTest, AHiddenButtonCannotBeTapped) {
    Launch();
    ui().EndLoading();
    ui().CloseHowToPlayUI();
    Step();
    // Both buttons must be hidden to begin with, or the tap below would prove nothing.
    ASSERT_FALSE(Shown("Resume"));
    ASSERT_FALSE(Shown("ScoreboardScreen"));
    Tap("ScoreboardScreen");
    EXPECT_FALSE(Shown("ScoreboardUI"));
}

TEST_F(NavigationTest, ASecondControllerInTheSceneStandsAside) {
    Launch();
    // Remembered before the second controller exists, so that the check can tell whether _instance
    // was taken over.
    UIManagerScript* first = &ui();
    auto& second = e().CreateObject("Second").AddComponent<UIManagerScript>();
    EXPECT_EQ(UIManagerScript::_instance.get(), first);
    // No frame is stepped in between, so the newcomer must give way while it is being added. Only
    // the component is switched off; its object stays active.
    EXPECT_FALSE(second.enabled);
    EXPECT_TRUE(second.gameObject().activeSelf());
}

TEST_F(NavigationTest, TheMenuKnowsTheCurtainAtCreation) {
    Launch();
    // Checked straight after Launch, with no switch or level load before it, and as an assertion
    // because the next line dereferences the reference.
    ASSERT_TRUE(ui()._curtains);
    EXPECT_EQ(ui()._curtains->tag(), "Curtains");
}

}  // namespace
}  // namespace starttest
