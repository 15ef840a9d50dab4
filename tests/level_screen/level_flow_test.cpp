// Leaving a level and pausing it, as a player does it: nothing plays on
// behind a closing curtain, a restart starts from 0 whatever was in flight,
// the press that closes the pause panel does not also turn the pill, and a
// scripted click reaches only what a pointer could.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/PillController.h"
#include "Scripts/playfield/ScoreManager.h"
#include "runner/UiScript.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"

namespace {

GameFieldController& Field(const ScreenLevel& lv) {
    return *lv.engine->FindWithTag("GameField")->GetComponent<GameFieldController>();
}

// The start screen is only a marker here; it opens the curtain as the real one does.
void RegisterStartScene(ScreenLevel& lv) {
    lv.engine->RegisterScene("StartScene", [](engine::Engine& e) {
        e.CreateObject("StartMarker");
        if (CurtainsController* c = CurtainsController::_instance.get()) c->OpenCurtains();
    });
}

bool CurtainDone() {
    const CurtainsController* c = CurtainsController::_instance.get();
    return c && !c->_start && !c->gameObject().activeSelf();
}

// Column 3, the left spawn column, filled up to the row under the spawn row,
// in colours that never line up: the first pill cannot fall and the second
// cannot enter.
std::string NearlyFullField() {
    std::string text = "........\n";
    const char colours[] = {'r', 'b', 'y'};
    for (int y = 14; y >= 0; --y) text += std::string("...") + colours[y % 3] + "....\n";
    return text;
}

// How often the current pill has been turned (each turn is a quarter turn of its halves).
int Turns(const ScreenLevel& lv) {
    const engine::GameObject* pill = Field(lv)._currentPill.get();
    return pill ? static_cast<int>(-pill->transform().GetChild(0)->transform().localRotation / 90) : -1;
}

void TapKey(ScreenLevel& lv, engine::Key key) {
    lv.engine->input().SetKey(key, true);
    lv.Run(1);
    lv.engine->input().SetKey(key, false);
    lv.Run(1);
}

}  // namespace

TEST(LevelFlow, MenuOnANearlyFullFieldFreezesTheLevelAndKeepsTheSave) {
    ScreenLevel lv(ScreenOptions::Layout(NearlyFullField(), "RR,RR"));
    RegisterStartScene(lv);
    lv.Run(1);
    lv.EnableSaving();
    lv.Run(28);
    const engine::GameObject* pill = Field(lv)._currentPill.get();
    ASSERT_NE(pill, nullptr);
    const engine::Vector3 at = pill->transform().position();
    lv.Tap(lv.Find("Canvas/MenuButton"));  // frame 30
    ASSERT_TRUE(lv.SavedGame());
    ASSERT_TRUE(CurtainsController::_instance->IsLeaving());
    // Without the freeze the pill locks once its start hold ends, the next
    // spawn is blocked and the failed dialog deletes the save behind the curtain.
    // Until the closed curtain ends the run of play (the screen controller goes with it).
    while (InGameUIManager::_instance && CurtainsController::_instance->IsLeaving()) {
        ASSERT_FALSE(lv.ui().IsLevelFailedUIShowed()) << "frame " << lv.engine->frameCount();
        ASSERT_FALSE(lv.ui().IsLevelCompleteUIShowed());
        ASSERT_TRUE(Field(lv)._currentPill == pill) << "a pill spawned behind the curtain";
        ASSERT_TRUE(pill->GetComponent<PillController>()->enabled) << "the pill locked behind the curtain";
        EXPECT_EQ(pill->transform().position().y, at.y);
        ASSERT_LT(lv.engine->frameCount(), 600u) << "the curtain never closed";
        lv.Run(1);
    }
    ASSERT_GT(lv.RunUntil(CurtainDone, 600), 0);
    EXPECT_NE(lv.engine->Find("StartMarker"), nullptr);
    const auto saved = lv.SavedGame();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->VirusLevel, 0);
}

TEST(LevelFlow, ASecondPressWhileTheCurtainClosesChangesNothing) {
    ScreenLevel lv;
    RegisterStartScene(lv);
    lv.Run(1);
    lv.EnableSaving();
    ScoreManager::_instance->AddScore(300);
    lv.ui().BackToMenu();
    lv.Run(10);
    // A handler reached some other way (a key, a script) must not save or reset again.
    SaveManager::_instance->_previousScore = 77;
    lv.ui().ReLoadLevel();
    lv.ui().LoadNextLevel();
    lv.ui().BackToMenu();
    EXPECT_EQ(ScoreManager::_instance->TotalScore, 300);
    EXPECT_EQ(SaveManager::_instance->_previousScore, 77);
    EXPECT_EQ(CurtainsController::_instance->_sceneToLoad, "StartScene");
    ASSERT_GT(lv.RunUntil(CurtainDone, 600), 0);
    EXPECT_NE(lv.engine->Find("StartMarker"), nullptr);
}

TEST(LevelFlow, RestartAfterAGameOverStartsAtZeroWhateverWasInFlight) {
    // Level 0 at high speed with nobody playing: on some seeds (10, 17, 76,
    // ...) the pill a failing spawn places used to lock behind the restart's
    // curtain and clear a line after the score was reset; on others (1, 3) it did not.
    for (uint64_t seed : {1u, 3u, 10u, 17u, 76u, 77u, 91u, 197u, 212u, 225u}) {
        ScreenOptions o;
        o.layout = "";  // the random placement of the seed
        o.speed = 3;
        o.seed = seed;
        ScreenLevel lv(o);
        ASSERT_GT(lv.RunUntil([&] { return lv.ui().IsLevelFailedUIShowed(); }, 60 * 60), 0) << "seed " << seed;
        lv.Tap(lv.ui()._RestartButton.get());
        ASSERT_EQ(ScoreManager::_instance->TotalScore, 0) << "seed " << seed;
        bool reloaded = false;
        for (int f = 0; f < 400 && !(reloaded && CurtainDone()); ++f) {
            lv.Run(1);
            reloaded = reloaded || !CurtainsController::_instance->IsLeaving();
            ASSERT_EQ(ScoreManager::_instance->TotalScore, 0) << "seed " << seed << ", frame " << f;
        }
        ASSERT_TRUE(CurtainDone()) << "seed " << seed;
        lv.Run(30);
        EXPECT_EQ(ScoreManager::_instance->TotalScore, 0) << "seed " << seed;
        EXPECT_EQ(lv.ui().shownScoreText(), "000000") << "seed " << seed;
        EXPECT_FALSE(lv.ui().IsLevelFailedUIShowed()) << "seed " << seed;
    }
}

TEST(LevelFlow, ThePressThatClosesThePausePanelDoesNotTurnThePill) {
    struct Way {
        const char* what;
        void (*press)(engine::Input&, bool down);
        int turnsOfOnePress;
    };
    const Way ways[] = {
        // Space is the menus' Submit and, as bound, the pill's Turn.
        {"space",
         [](engine::Input& in, bool down) {
             in.SetKey(engine::Key::Space, down);
             in.SetAction(engine::GameAction::Turn, down);
         },
         1},
        // The gamepad's south button is both the menus' Submit and the pill's Turn.
        {"south button",
         [](engine::Input& in, bool down) {
             in.SetAction(engine::GameAction::Turn, down);
             in.SetButton("Submit", down);
         },
         1},
        // Mashed: the two taps after the one that closed were made while the panel still showed.
        {"three quick space taps",
         [](engine::Input& in, bool down) {
             for (int i = 0; down && i < 3; ++i) {
                 for (bool d : {true, false}) {
                     in.SetKey(engine::Key::Space, d);
                     in.SetAction(engine::GameAction::Turn, d);
                 }
             }
         },
         3},
    };
    for (const Way& way : ways) {
        ScreenLevel lv;
        lv.Run(5);
        ASSERT_EQ(Turns(lv), 0);
        lv.ui().ShowSettingsUI();
        lv.Run(1);
        engine::GameObject* close = lv.Find("Canvas/SettingsUI/Panel/CloseButton");
        ASSERT_NE(close, nullptr);
        engine::ui::EventSystem::current->SetFocused(close->GetComponent<engine::ui::Button>());
        way.press(lv.engine->input(), true);
        lv.Run(1);
        way.press(lv.engine->input(), false);
        lv.Run(1);
        EXPECT_FALSE(lv.ui().SettingsUI->activeSelf()) << way.what;
        EXPECT_EQ(lv.engine->timeScale(), 1.0f) << way.what;
        EXPECT_EQ(Turns(lv), 0) << way.what << ": the closing press also turned the pill";
        // The next press is the pill's again.
        way.press(lv.engine->input(), true);
        lv.Run(1);
        way.press(lv.engine->input(), false);
        lv.Run(4);
        EXPECT_EQ(Turns(lv), way.turnsOfOnePress) << way.what;
    }
}

TEST(LevelFlow, EscapeClosesThePanelAndAPressInTheSameFrameIsTheMenus) {
    ScreenLevel lv;
    lv.Run(5);
    TapKey(lv, engine::Key::Escape);
    ASSERT_TRUE(lv.ui().SettingsUI->activeSelf());
    lv.engine->input().SetKey(engine::Key::Escape, true);
    lv.engine->input().SetKey(engine::Key::Space, true);
    lv.engine->input().SetAction(engine::GameAction::Turn, true);
    lv.Run(1);
    lv.engine->input().SetKey(engine::Key::Escape, false);
    lv.engine->input().SetKey(engine::Key::Space, false);
    lv.engine->input().SetAction(engine::GameAction::Turn, false);
    lv.Run(1);
    EXPECT_FALSE(lv.ui().SettingsUI->activeSelf());
    EXPECT_EQ(Turns(lv), 0);
}

TEST(LevelFlow, AScriptedClickReachesOnlyWhatAPointerCould) {
    struct Case {
        const char* what;
        void (*before)(ScreenLevel&);
        const char* widget;
        int reached;
    };
    const Case cases[] = {
        {"the play screen's settings button, nothing over it", [](ScreenLevel&) {}, "SettingsButton", 1},
        {"the settings button under the failed dialog's backdrop",
         [](ScreenLevel& lv) {
             lv.engine->SetTimeScale(0);
             lv.ui().ShowLevelFailedUI();
         },
         "SettingsButton", 0},
        {"the failed dialog's own restart button",
         [](ScreenLevel& lv) {
             lv.engine->SetTimeScale(0);
             lv.ui().ShowLevelFailedUI();
         },
         "RestartButton", 1},
        {"the settings button behind the open settings panel", [](ScreenLevel& lv) { lv.ui().ShowSettingsUI(); },
         "SettingsButton", 0},
        {"the settings panel's own close button", [](ScreenLevel& lv) { lv.ui().ShowSettingsUI(); }, "CloseButton",
         1},
        {"the menu button under a closing curtain", [](ScreenLevel& lv) { lv.ui().BackToMenu(); }, "MenuButton", 0},
        {"a button that is not shown", [](ScreenLevel&) {}, "NextLevelButton", 0},
    };
    for (const Case& c : cases) {
        ScreenLevel lv;
        lv.Run(2);
        c.before(lv);
        lv.Run(1);
        const bool panelBefore = lv.ui().SettingsUI->activeSelf();
        runner::UiScript script;
        ASSERT_EQ(script.Parse(std::string("1 click ") + c.widget + "\n"), "");
        EXPECT_EQ(script.Apply(1, *lv.engine), c.reached) << c.what;
        if (std::string(c.widget) == "SettingsButton" && !panelBefore) {
            EXPECT_EQ(lv.ui().SettingsUI->activeSelf(), c.reached == 1) << c.what;
        }
    }
}
