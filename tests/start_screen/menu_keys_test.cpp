// The start screen by keyboard and gamepad: device events go through the
// desktop front end's translator into the real scene, as they do in the window.
#ifdef PF_HAVE_SDL
#include <SDL.h>

#include <cstring>

#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "StartSceneFixture.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "Scripts/start_screen/HowToPlayUIManager.h"
#include "Scripts/controls/ControlsScreen.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/sdl/InputTranslator.h"

namespace starttest {
namespace {

using Op = void (UIManagerScript::*)();

class MenuKeysTest : public StartSceneTest {
protected:
    // The menu revealed, the first-run how-to-play closed.
    void Open() {
        Launch();
        ui().EndLoading();
        ui().CloseHowToPlayUI();
        Step();
    }
    void Send(const SDL_Event& ev) {
        translator_.Handle(ev, e().input(), {sdl::Viewport::Fit(540, 960, 540, 960), 1});
    }
    void Key(SDL_Keycode key, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.type = ev.type;
        ev.key.keysym.sym = key;
        Send(ev);
    }
    // Down in one frame, up in the next.
    void Press(SDL_Keycode key) {
        Key(key, true);
        Step();
        Key(key, false);
        Step();
    }
    void PressWithShift(SDL_Keycode key) {
        Key(SDLK_LSHIFT, true);
        Press(key);
        Key(SDLK_LSHIFT, false);
        Step();
    }
    void Type(const char* text) {
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        std::strncpy(ev.text.text, text, sizeof(ev.text.text) - 1);
        Send(ev);
        Step();
    }
    std::string TextOf(const char* field) {
        engine::GameObject* o = Named(field);
        return o ? o->GetComponent<engine::ui::InputField>()->text() : "?";
    }
    std::string Focused() {
        const auto* events = engine::ui::EventSystem::current.get();
        const engine::ui::Selectable* s = events ? events->focused() : nullptr;
        return s ? s->gameObject().name : std::string("(none)");
    }
    engine::ui::Rect RectOf(const char* name) {
        return Named(name)->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    }

    sdl::InputTranslator translator_;
};

TEST_F(MenuKeysTest, EscapeIsBackOnEveryScreenAndDialog) {
    struct Case {
        const char* name;
        Op open;
        const char* shown;   // what the opening shows
        const char* after;   // what Escape leaves showing ("" for the main menu alone)
    };
    const Case cases[] = {
        {"settings", &UIManagerScript::OpenSettingsUI, "SettingstUI", ""},
        {"how to play", &UIManagerScript::OpenHowToPlayUI, "HowToPlayUI", ""},
        {"credits", &UIManagerScript::OpenCreditsUI, "CreditsUI", ""},
        {"scoreboard", &UIManagerScript::ScoreboardScreen, "ScoreboardUI", ""},
        {"sign-in screen", &UIManagerScript::OpenRegisterEmailUIScreen, "RegisterEmailUI", ""},
        {"stage settings", &UIManagerScript::OpenStageSettingsUI, "StageSettingsUI", ""},
        {"account settings", &UIManagerScript::OpenAccountSettingsUI, "AccountSettingsUI", ""},
        {"password reset over the sign-in", &UIManagerScript::OpenResetPasswordUI, "ResetPasswordUI",
         "LoginDialogUI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        if (std::string(c.after) == "LoginDialogUI") ui().OpenRegisterEmailUIScreen();
        (ui().*c.open)();
        Step();
        ASSERT_TRUE(Shown(c.shown));
        Press(SDLK_ESCAPE);
        EXPECT_FALSE(Shown(c.shown));
        EXPECT_TRUE(Shown("StartUI"));
        if (*c.after) {
            EXPECT_TRUE(Shown(c.after));
        }
    }
}

TEST_F(MenuKeysTest, EscapeClosesOnlyTheDialogInFrontAndNothingOnTheMainMenu) {
    Open();
    ui().OpenSettingsUI();
    ui().OpenWarningUI("Something went wrong", "login");
    Step();
    ASSERT_TRUE(Shown("WarningUI"));
    Press(SDLK_ESCAPE);
    EXPECT_FALSE(Shown("WarningUI"));
    EXPECT_TRUE(Shown("SettingstUI"));
    Press(SDLK_ESCAPE);
    EXPECT_FALSE(Shown("SettingstUI"));
    Press(SDLK_ESCAPE);  // the main menu has no Back: it stays
    EXPECT_TRUE(Shown("StartUI"));
    EXPECT_FALSE(Shown("SettingstUI"));
}

TEST_F(MenuKeysTest, CreditsReturnToTheScreenTheyWereOpenedFrom) {
    Open();
    Tap("OpenSettingsUI");
    Tap("OpenCreditsUI_2");
    ASSERT_TRUE(Shown("CreditsUI"));
    ASSERT_FALSE(Shown("SettingstUI"));
    Press(SDLK_ESCAPE);
    EXPECT_FALSE(Shown("CreditsUI"));
    EXPECT_TRUE(Shown("SettingstUI"));
    Tap("CloseSettingsUI");
    Tap("OpenCreditsUI");  // from the main menu: back to the main menu
    Tap("CloseCreditsUI");
    EXPECT_FALSE(Shown("SettingstUI"));
    EXPECT_TRUE(Shown("StartUI"));
}

TEST_F(MenuKeysTest, TabAndDownMoveThroughTheRegistrationFormAndShiftTabGoesBack) {
    Open();
    ui().OpenRegisterEmailUIScreen();
    ui().OpenRegisterDialog();
    Step();
    Tap("usernameRegisterField");
    Type("pill");
    Press(SDLK_TAB);
    Type("p@example.org");
    Press(SDLK_DOWN);
    Type("secret1");
    PressWithShift(SDLK_TAB);
    Type("x");
    Press(SDLK_RETURN);  // not the last field: on to the next one
    Press(SDLK_RETURN);
    Type("secret1");
    EXPECT_EQ(TextOf("usernameRegisterField"), "pill");
    EXPECT_EQ(TextOf("emailRegisterField"), "p@example.orgx");
    EXPECT_EQ(TextOf("passwordRegisterField"), "secret1");
    EXPECT_EQ(TextOf("passwordRegisterVerifyField"), "secret1");
    Press(SDLK_UP);
    Type("2");
    EXPECT_EQ(TextOf("passwordRegisterField"), "secret12");
}

TEST_F(MenuKeysTest, ReturnInTheLastFieldPressesTheFormsMainButton) {
    Open();
    ui().OpenAccountSettingsUI();
    ui().OpenChangePasswordSettings();
    Step();
    Tap("newPasswordField");
    Type("abc");
    Press(SDLK_RETURN);
    EXPECT_FALSE(Shown("AccSetWarningUI"));  // the first field's Return only moves on
    Type("abd");
    Press(SDLK_RETURN);
    EXPECT_TRUE(Shown("AccSetWarningUI"));  // the change was asked for, and refused: no match
    Press(SDLK_ESCAPE);
    EXPECT_FALSE(Shown("AccSetWarningUI"));
    EXPECT_TRUE(Shown("ChangePasswordDialogUI"));
}

// The column has no hole where a hidden button would go: Resume comes in
// under Play and the scoreboard at the foot, each pushing only what is below.
TEST_F(MenuKeysTest, TheMenuColumnHasNoHoleWhereAHiddenButtonWouldGo) {
    Open();
    const auto gapBelow = [this](const char* upper, const char* lower) {
        return RectOf(lower).y - (RectOf(upper).y + RectOf(upper).height);
    };
    const float spacing = gapBelow("OpenHowToPlayUI", "OpenSettingsUI");
    EXPECT_EQ(gapBelow("OpenStageSettingsUI", "OpenVersusUI"), spacing);  // no empty Resume row
    const float playTop = RectOf("OpenStageSettingsUI").y;

    ui().ShowResumeButton(true);
    ui().ScoreboardButton->SetActive(true);
    Step();
    EXPECT_EQ(RectOf("OpenStageSettingsUI").y, playTop);
    EXPECT_EQ(gapBelow("OpenStageSettingsUI", "Resume"), spacing);
    EXPECT_EQ(gapBelow("Resume", "OpenVersusUI"), spacing);
    EXPECT_EQ(gapBelow("OpenCreditsUI", "ScoreboardScreen"), spacing);
    EXPECT_LE(RectOf("ScoreboardScreen").y + RectOf("ScoreboardScreen").height, 960);

    ui().ShowResumeButton(false);
    Step();
    EXPECT_EQ(gapBelow("OpenStageSettingsUI", "OpenVersusUI"), spacing);
}

// A player on the keys starts on Play (Resume when there is a saved game),
// and every screen or dialog opened from the menu gives the focus back to
// the button that opened it, closed by Escape or by its own Back.
TEST_F(MenuKeysTest, TheFocusStartsOnPlayAndComesBackToWhatOpenedAScreen) {
    Launch();  // the first run: how to play opens over the menu
    ui().EndLoading();
    Step();
    ASSERT_TRUE(Shown("HowToPlayUI"));
    EXPECT_NE(Focused(), "OpenStageSettingsUI");  // covered: the focus is on how to play
    Press(SDLK_ESCAPE);
    ASSERT_FALSE(Shown("HowToPlayUI"));
    EXPECT_EQ(Focused(), "OpenStageSettingsUI");
    Press(SDLK_RETURN);  // one press starts a game's set-up
    ASSERT_TRUE(Shown("StageSettingsUI"));
    Press(SDLK_ESCAPE);
    EXPECT_EQ(Focused(), "OpenStageSettingsUI");

    struct Case {
        const char* opener;
        const char* screen;
        SDL_Keycode close;  // Escape, or Return on the screen's focused Back
    };
    const Case cases[] = {
        {"OpenVersusUI", "VersusUI", SDLK_ESCAPE},
        {"OpenSettingsUI", "SettingstUI", SDLK_ESCAPE},
        {"OpenCreditsUI", "CreditsUI", SDLK_RETURN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener);
        for (int i = 0; i < 8 && Focused() != c.opener; ++i) Press(SDLK_DOWN);
        ASSERT_EQ(Focused(), c.opener);
        Press(SDLK_RETURN);
        ASSERT_TRUE(Shown(c.screen));
        EXPECT_NE(Focused(), c.opener);
        Press(c.close);
        ASSERT_FALSE(Shown(c.screen));
        EXPECT_EQ(Focused(), c.opener);
    }

    // A dialog the game opens over a screen gives the focus back to the screen.
    Press(SDLK_UP);
    ASSERT_EQ(Focused(), "OpenSettingsUI");
    Press(SDLK_RETURN);
    const std::string onSettings = Focused();
    ui().OpenWarningUI("Something went wrong", "login");
    Step();
    ASSERT_EQ(Focused(), "CloseWarningUI");
    Press(SDLK_RETURN);
    EXPECT_FALSE(Shown("WarningUI"));
    EXPECT_EQ(Focused(), onSettings);
}

// Return pages through how to play; on the last page, which has no next
// arrow, the focus goes on to "Got it!", and closing gives the menu its focus back.
TEST_F(MenuKeysTest, ReturnPagesThroughHowToPlayAndEndsOnGotIt) {
    Launch();  // the first run opens it over the menu
    ui().EndLoading();
    Step();
    ASSERT_EQ(Focused(), "RightArrowClick");
    for (int p = 1; p < HowToPlayUIManager::kPages; ++p) Press(SDLK_RETURN);
    auto* pager = ui().HowToPlayUI->GetComponentInChildren<HowToPlayUIManager>(true);
    ASSERT_EQ(pager->currentPage(), HowToPlayUIManager::kPages);
    EXPECT_EQ(Focused(), "CloseHowToPlayUI");
    Press(SDLK_RETURN);
    EXPECT_FALSE(Shown("HowToPlayUI"));
    EXPECT_EQ(Focused(), "OpenStageSettingsUI");
}

TEST_F(MenuKeysTest, ResumeTakesTheFirstFocusWhileItShows) {
    Launch();
    ui().CloseHowToPlayUI();
    ui().ShowResumeButton(true);  // the resume check found a save before the menu showed
    ui().EndLoading();
    Step();
    EXPECT_EQ(Focused(), "Resume");
    ui().ShowResumeButton(false);
    Step();
    EXPECT_EQ(Focused(), "OpenStageSettingsUI");
    ui().ShowResumeButton(true);  // found later, the focus not moved yet: it goes along
    Step();
    EXPECT_EQ(Focused(), "Resume");
    Press(SDLK_DOWN);
    EXPECT_EQ(Focused(), "OpenVersusUI");
}

// A key the Controls screen takes or refuses is the screen's alone: a
// refused arrow shows why and leaves the focus where it was, and a taken one
// does not move it either.
TEST_F(MenuKeysTest, AKeyTheControlsScreenAwaitsNeverMovesTheFocus) {
    Open();
    Tap("OpenSettingsUI");
    Tap("OpenControlsUI");
    ASSERT_TRUE(Shown("ControlsUI"));
    auto* events = engine::ui::EventSystem::current.get();
    ASSERT_NE(events, nullptr);
    const auto* screen = e().FindObjectOfType<ControlsScreen>(true);
    ASSERT_NE(screen, nullptr);
    struct Case {
        const char* row;
        SDL_Keycode key;
        const char* message;  // "" when the key is taken
    };
    const Case cases[] = {
        {"TurnKey", SDLK_DOWN, "Down already does Soft drop."},
        {"TurnKey", SDLK_UP, "Up already does Hard drop."},
        {"SoftDropKey", SDLK_LEFT, "Left already does Move left."},
        {"SoftDropKey", SDLK_DOWN, ""},  // its own key again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        events->SetFocused(Named(c.row)->GetComponent<engine::ui::Button>());
        Press(SDLK_RETURN);
        ASSERT_TRUE(screen->capturing());
        Press(c.key);
        EXPECT_FALSE(screen->capturing());
        EXPECT_EQ(screen->message->text, c.message);
        EXPECT_EQ(Focused(), c.row);
    }
    EXPECT_EQ(e().input().bindings().Of(engine::GameAction::Turn).key, "Space");
    Press(SDLK_DOWN);  // the wait over, the arrows move the focus again
    EXPECT_NE(Focused(), "SoftDropKey");
}

TEST_F(MenuKeysTest, SettingsOffersSignInOnlyWhileSignedOut) {
    Open();
    Tap("OpenSettingsUI");
    EXPECT_TRUE(Shown("OpenRegisterEmailUIScreen"));
    EXPECT_FALSE(Shown("OpenAccountSettingsUI_2"));
    Tap("CloseSettingsUI");
    CloudManager::_instance->user = SignedInUser{"u1", "Pill", "p@example.org"};
    Tap("OpenSettingsUI");
    EXPECT_FALSE(Shown("OpenRegisterEmailUIScreen"));
    ASSERT_TRUE(Shown("OpenAccountSettingsUI_2"));
    Tap("OpenAccountSettingsUI_2");
    EXPECT_TRUE(Shown("AccountSettingsUI"));
}

TEST_F(MenuKeysTest, TheFullScreenSwitchFollowsTheStateAndIsRemembered) {
    Open();
    e().SetFullscreen(true);  // as F11 would
    Tap("OpenSettingsUI");
    auto* full = ui()._fullscreenEnabler.get();
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->isOn());
    Tap("_fullscreenEnabler");
    EXPECT_FALSE(full->isOn());
    EXPECT_FALSE(e().fullscreen());
    EXPECT_EQ(resources().preferences->GetInt(PreferenceKeys::kFullscreen, -1), 0);
    Tap("_fullscreenEnabler");
    EXPECT_TRUE(e().fullscreen());
    EXPECT_EQ(resources().preferences->GetInt(PreferenceKeys::kFullscreen, -1), 1);
}

// The switch shows the stored choice when the screen opens and stores each
// change; each level reads it as it loads.
TEST_F(MenuKeysTest, TheReduceMotionSwitchShowsAndStoresTheChoice) {
    Open();
    resources().preferences->SetInt(PreferenceKeys::kReduceMotion, 1);
    Tap("OpenSettingsUI");
    auto* still = ui()._reduceMotionEnabler.get();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->isOn());
    TakeSound();
    Tap("_reduceMotionEnabler");
    EXPECT_FALSE(still->isOn());
    EXPECT_EQ(resources().preferences->GetInt(PreferenceKeys::kReduceMotion, -1), 0);
    EXPECT_EQ(TakeSound(), "OptionsClick");
    Tap("_reduceMotionEnabler");
    EXPECT_EQ(resources().preferences->GetInt(PreferenceKeys::kReduceMotion, -1), 1);
}

}  // namespace
}  // namespace starttest

namespace starttest {

// The Versus entry and its dialog by keys alone: the arrows reach it, Return
// opens it and presses its buttons, Escape is Back.
TEST_F(MenuKeysTest, VersusOpensAndIsPlayedByKeysAlone) {
    Open();
    auto* events = e().FindObjectOfType<engine::ui::EventSystem>();
    ASSERT_NE(events, nullptr);
    const auto focused = [&] {
        const engine::ui::Selectable* s = events->focused();
        return s ? s->gameObject().name : std::string("(none)");
    };
    for (int i = 0; i < 6 && focused() != "OpenVersusUI"; ++i) Press(SDLK_DOWN);
    ASSERT_EQ(focused(), "OpenVersusUI");
    Press(SDLK_RETURN);
    ASSERT_TRUE(Shown("VersusUI"));
    // Down through the dialog to a level stepper, and Return presses it.
    for (int i = 0; i < 12 && focused() != "Level1Up" && focused() != "Level1Down"; ++i) Press(SDLK_DOWN);
    const std::string stepper = focused();
    ASSERT_TRUE(stepper == "Level1Up" || stepper == "Level1Down") << stepper;
    const int before = VersusDialog::_instance->choice().level[0];
    Press(SDLK_RETURN);
    EXPECT_EQ(VersusDialog::_instance->choice().level[0], before + (stepper == "Level1Up" ? 1 : -1));
    Press(SDLK_ESCAPE);
    EXPECT_FALSE(Shown("VersusUI"));
    EXPECT_FALSE(VersusDialog::_instance->requestWaiting());
}

}  // namespace starttest
#endif
