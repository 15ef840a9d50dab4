// The Controls screen from Settings, what it keeps in the preferences, and
// how-to-play's controls for the device in use.
#include <functional>
#include <string>
#include <vector>

#include "StartSceneFixture.h"
#include "Scripts/controls/ControlsScreen.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/playfield/ControlPreferences.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/start_screen/HowToPlayControls.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"

namespace starttest {
namespace {

using engine::GameAction;

class ControlsScreenTest : public StartSceneTest {
protected:
    void Open() {
        LaunchToMenu();
        Tap("OpenSettingsUI");
        Tap("OpenControlsUI");
    }
    ControlsScreen& screen() { return *e().FindObjectOfType<ControlsScreen>(true); }
};

}  // namespace

TEST_F(ControlsScreenTest, OpensFromSettingsAndBackReturnsThere) {
    Open();
    EXPECT_TRUE(Shown("ControlsUI"));
    EXPECT_FALSE(Shown("SettingstUI"));
    EXPECT_EQ(screen().rows[static_cast<size_t>(GameAction::Turn)].keyText->text, "Space");
    EXPECT_EQ(screen().rows[static_cast<size_t>(GameAction::Pause)].padText->text, "Start");
    e().input().SetKey(engine::Key::Escape, true);
    Step();
    e().input().SetKey(engine::Key::Escape, false);
    Step();
    EXPECT_FALSE(Shown("ControlsUI"));
    EXPECT_TRUE(Shown("SettingstUI"));
}

// Every part keeps clear of the panel's rounded border (the sliders' knobs at
// both ends of their range too), and no part runs into its neighbour: a
// label under the button beside it, a switch over its caption.
TEST_F(ControlsScreenTest, EveryPartKeepsClearOfThePanelsBorderAndOfItsNeighbours) {
    using engine::ui::Rect;
    Open();
    engine::GameObject* panel = Named("ControlsUI")->transform().Find("Panel");
    ASSERT_NE(panel, nullptr);
    const Rect p = panel->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    constexpr float kRoom = 16;
    const auto rectOf = [](const engine::GameObject& o) {
        return o.GetComponent<engine::ui::RectTransform>()->CanvasRect();
    };
    std::vector<std::string> outside;
    const std::function<void(const engine::GameObject&)> check = [&](const engine::GameObject& o) {
        for (const engine::GameObject* child : o.transform().children()) {
            if (!child->activeInHierarchy() || !child->GetComponent<engine::ui::RectTransform>()) continue;
            const Rect r = rectOf(*child);
            if (r.width > 0 && (r.x < p.x + kRoom || r.y < p.y + kRoom || r.right() > p.right() - kRoom ||
                                r.bottom() > p.bottom() - kRoom))
                outside.push_back(child->name);
            check(*child);
        }
    };
    for (engine::ui::Slider* s : {screen().delaySlider.get(), screen().intervalSlider.get()}) {
        for (const float v : {s->minValue(), s->maxValue()}) {
            s->SetValue(v);
            Step();
            check(*panel);
        }
    }
    EXPECT_EQ(outside, std::vector<std::string>{});

    std::vector<std::string> overlapping;
    const auto& parts = panel->transform().children();
    for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
            if (!parts[i]->activeInHierarchy() || !parts[j]->activeInHierarchy()) continue;
            const Rect a = rectOf(*parts[i]), b = rectOf(*parts[j]);
            if (a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom())
                overlapping.push_back(parts[i]->name + " / " + parts[j]->name);
        }
    }
    EXPECT_EQ(overlapping, std::vector<std::string>{});
}

TEST_F(ControlsScreenTest, ChangesAreKeptInThePreferencesForTheNextLaunch) {
    Open();
    screen().CaptureKey(GameAction::MoveLeft);
    e().input().NoteKeyPress("J");
    Step();
    ASSERT_EQ(e().input().bindings().Of(GameAction::MoveLeft).key, "J");
    screen().delaySlider->SetValue(15);       // 150 ms
    screen().intervalSlider->SetValue(6);     // 60 ms
    screen().hardDropToggle->SetIsOn(true);
    screen().CycleTouchPad();                 // always
    EXPECT_EQ(screen().delayText->text, "150 ms");
    EXPECT_EQ(screen().intervalText->text, "60 ms");

    Launch();  // the same data folder, a fresh app
    const LevelSettingsManager& s = *LevelSettingsManager::_instance;
    EXPECT_EQ(s._repeatDelayMs, 150);
    EXPECT_EQ(s._repeatIntervalMs, 60);
    EXPECT_TRUE(s._hardDropEnabled);
    EXPECT_FALSE(s._turnBackEnabled);
    EXPECT_EQ(s._touchPad, LevelSettingsManager::TouchPad::Always);
    EXPECT_EQ(e().input().bindings().Of(GameAction::MoveLeft).key, "J");
}

TEST_F(ControlsScreenTest, StoredValuesThatAreNoGoodLeaveTheDefaults) {
    Launch();
    engine::Preferences& prefs = *resources().preferences;
    prefs.SetString(PreferenceKeys::kControls, R"({"Turn":["Left",""],"MoveLeft":["Left",""]})");  // one key, two actions
    prefs.SetInt(PreferenceKeys::kRepeatDelay, 99999);
    prefs.SetInt(PreferenceKeys::kRepeatInterval, 2);
    prefs.SetInt(PreferenceKeys::kTouchPad, 7);
    Launch();
    const LevelSettingsManager& s = *LevelSettingsManager::_instance;
    EXPECT_EQ(s._repeatDelayMs, LevelSettingsManager::kDefaultRepeatDelayMs);
    EXPECT_EQ(s._repeatIntervalMs, LevelSettingsManager::kDefaultRepeatIntervalMs);
    EXPECT_EQ(s._touchPad, LevelSettingsManager::TouchPad::WhileTouched);
    EXPECT_TRUE(e().input().bindings() == engine::ControlBindings::Defaults());
}

TEST_F(ControlsScreenTest, HowToPlayShowsTheControlsOfTheDeviceInUse) {
    Launch();
    ui().EndLoading();
    ui().OpenHowToPlayUI();
    Step();
    auto* controls = e().FindObjectOfType<HowToPlayControls>(true);
    ASSERT_NE(controls, nullptr);
    struct Case {
        engine::Input::Device device;
        const char* shows;  // a line the text holds; empty: the text is empty and the touch pad shows
    };
    const Case cases[] = {
        {engine::Input::Device::None, "Left / Right: move"},
        {engine::Input::Device::Keyboard, "Space: turn"},
        {engine::Input::Device::Pad, "D-pad left / D-pad right: move"},
        {engine::Input::Device::Pad, "Start: pause"},
        {engine::Input::Device::Touch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        e().input().SetLastDevice(c.device);
        Step();
        const std::string& text = controls->text->text;
        if (*c.shows) {
            EXPECT_NE(text.find(c.shows), std::string::npos) << text;
        } else {
            EXPECT_EQ(text, "");
        }
        EXPECT_EQ(controls->touchPad->activeSelf(), !*c.shows);
    }
    // The keys as bound, and the optional actions once they are on.
    e().input().SetLastDevice(engine::Input::Device::Keyboard);
    ASSERT_EQ(e().input().bindings().BindKey(GameAction::Turn, "X"), "");
    LevelSettingsManager::_instance->_hardDropEnabled = true;
    Step();
    EXPECT_NE(controls->text->text.find("X: turn"), std::string::npos);
    EXPECT_NE(controls->text->text.find("Up: drop at once"), std::string::npos);
    EXPECT_EQ(controls->text->text.find("turn back"), std::string::npos);
}

}  // namespace starttest

namespace starttest {

// The switch turns the rows to player two's table; each table is kept under
// its own key, and no key does something for both players but Pause.
TEST_F(ControlsScreenTest, PlayerTwosKeysAreEditedBesidePlayerOnesAndNeverShareAKey) {
    Open();
    Tap("SwitchPlayer");
    ASSERT_EQ(screen().player(), 1);
    const auto row = [&](GameAction a) -> ControlsScreen::Row& { return screen().rows[static_cast<size_t>(a)]; };
    EXPECT_EQ(row(GameAction::MoveLeft).keyText->text, "A");
    const auto rebind = [&](GameAction a, const char* key) {
        screen().CaptureKey(a);
        e().input().NoteKeyPress(key);
        Step();
        return screen().message->text;
    };
    EXPECT_EQ(rebind(GameAction::MoveLeft, "J"), "");
    EXPECT_EQ(row(GameAction::MoveLeft).keyText->text, "J");
    EXPECT_EQ(e().input().bindings().Of(GameAction::MoveLeft).key, "Left");  // player one's stays
    // Player one's key is refused for player two; Escape for Pause is both players'.
    EXPECT_EQ(rebind(GameAction::Turn, "Space"), "Space is player one's Turn.");
    EXPECT_EQ(row(GameAction::Turn).keyText->text, "W");
    EXPECT_EQ(rebind(GameAction::Pause, "Escape"), "");

    // Player one may take a key of player two's: it goes, and player two is told.
    Tap("SwitchPlayer");
    ASSERT_EQ(screen().player(), 0);
    EXPECT_EQ(rebind(GameAction::MoveRight, "D"), "Player two no longer has a key for Move right.");
    EXPECT_EQ(e().input().bindings().Of(GameAction::MoveRight).key, "D");

    const engine::ControlBindings stored = ControlPreferences::LoadSecondPlayer(*resources().preferences);
    EXPECT_EQ(stored.Of(GameAction::MoveLeft).key, "J");
    EXPECT_EQ(stored.Of(GameAction::MoveRight).key, "");
    // Defaults on player two's page reset player two's table only.
    Tap("SwitchPlayer");
    screen().ResetToDefaults();
    EXPECT_TRUE(ControlPreferences::LoadSecondPlayer(*resources().preferences) == engine::ControlBindings::Defaults(1));
    EXPECT_EQ(e().input().bindings().Of(GameAction::MoveRight).key, "D");
}

TEST_F(ControlsScreenTest, AStoredTableForPlayerTwoThatIsNoGoodLeavesItsDefaults) {
    Launch();
    resources().preferences->SetString(PreferenceKeys::kSecondControls, R"({"Turn":["A",""],"MoveLeft":["A",""]})");
    EXPECT_TRUE(ControlPreferences::LoadSecondPlayer(*resources().preferences) == engine::ControlBindings::Defaults(1));
    resources().preferences->SetString(PreferenceKeys::kSecondControls, "not json");
    EXPECT_TRUE(ControlPreferences::LoadSecondPlayer(*resources().preferences) == engine::ControlBindings::Defaults(1));
}

}  // namespace starttest
