/*
 * Builds the controls screen as a hidden widget tree and hands back the ControlsScreen component
 * that runs it. The component goes on the screen's root before the widgets are made, since their
 * callbacks are bound to it; the widgets it has to update later are then stored in its fields.
 * Captions and values that depend on the settings are created empty, for the component to fill.
 * The layout runs down the panel: a header, one row per game action, a message, two sliders, two
 * switches and the touch pad button, with Defaults and Back below the panel.
 */
#include "Scenes/ControlsScreenBuilder.h"

#include <string>

#include "Assets/SpriteNames.h"
#include "Scenes/StartSceneWidgets.h"
#include "platform/engine/ui/Event.h"

namespace Scenes {

namespace ui = engine::ui;
namespace N = Assets::SpriteNames;
using engine::GameAction;
using engine::GameObject;

namespace {

constexpr float kPanelTop = 110, kPanelBottom = 850;
// A table three columns wide: its panel takes more of the width than other
// screens' do, so that on a phone (the canvas drawn at 390 points) the
// actions and the longest captions ("D-pad down") still draw at about 16
// points. Everything keeps kInset clear of the panel's rounded border.
constexpr float kPanelX = 10;
constexpr float kInset = 16;
constexpr float kPanelWidth = menu::kScreenWidth - 2 * kPanelX;
// The header ends at 54 (the player button, 16 + 38), just above the first row at 60. A step of 50
// with rows 44 high leaves 6 between rows, the same as kGap between columns.
constexpr float kRowTop = 60, kRowStep = 50, kRowHeight = 44;
constexpr float kLabelX = kInset, kLabelW = 144, kGap = 6;
// The key and pad captions keep this clear of their buttons' sides (less than the menu's buttons do).
constexpr float kCellPadding = 6;
// What remains after both insets, the label column and two gaps is split evenly, so the pad column
// ends exactly kInset from the panel's right edge. A panel 500 wide would give (500 - 32 - 144 -
// 12) / 2 = 156.
constexpr float kCellW = (kPanelWidth - 2 * kInset - kLabelW - 2 * kGap) / 2;
constexpr float kKeyX = kLabelX + kLabelW + kGap, kPadX = kKeyX + kCellW + kGap;
constexpr float kWideW = kPanelWidth - 2 * kInset;

// Right aligned against the inset, so a longer value grows to the left, towards the slider's title
// at the same y.
ui::Text& ValueLabel(menu::Kit& kit, GameObject& panel, const char* name, float y) {
    auto& t = kit.Label(name, &panel, "", kPanelWidth - kInset - 176, y, 176, 32, 22, ui::HorizontalAlign::Right, true);
    t.color = menu::Gold();
    return t;
}

}  // namespace

ControlsScreen& BuildControlsScreen(engine::Engine& e, GameObject& canvas, engine::Preferences* preferences) {
    menu::Kit kit(e);
    const menu::Frame f = kit.Screen("ControlsUI", &canvas, "Controls", kPanelTop, kPanelBottom);
    // Replaces the rectangle that kit.Screen gave the panel. The children below are placed with
    // kPanelWidth, so the panel's real width has to match it.
    f.panel->GetComponent<ui::RectTransform>()->SetTopLeft(kPanelX, kPanelTop, kPanelWidth, kPanelBottom - kPanelTop);
    auto& screen = f.root->AddComponent<ControlsScreen>();
    screen.preferences = preferences;
    GameObject& panel = *f.panel;

    kit.Label("KeyHeading", &panel, "KEY", kKeyX, 19, kCellW, 28, 18, ui::HorizontalAlign::Center, true).color =
        menu::SoftInk();
    kit.Label("PadHeading", &panel, "PAD", kPadX, 19, kCellW, 28, 18, ui::HorizontalAlign::Center, true).color =
        menu::SoftInk();
    auto& player = kit.Button("SwitchPlayer", &panel, "", kLabelX, 16, kLabelW, 38,
                              ui::Bind(screen, &ControlsScreen::SwitchPlayer), menu::ButtonStyle::Secondary);
    // A button's caption is its child named "Label". The lookup must succeed, because its result
    // is dereferenced at once, here as well as for the rows and the touch pad button.
    screen.playerText = player.gameObject().transform().Find("Label")->GetComponent<ui::Text>();
    screen.playerText->fontSize = 18;
    screen.playerText->gameObject().GetComponent<ui::RectTransform>()->Stretch(kCellPadding, 0, kCellPadding, 7);
    // The action is cast from the index, so GameAction has to run from 0 without gaps. Rows stand
    // in enum order: the third (i = 2) is at y = 60 + 50 * 2 = 160.
    for (size_t i = 0; i < engine::kGameActionCount; ++i) {
        const auto a = static_cast<GameAction>(i);
        const std::string id(engine::ActionButton(a));
        const float y = kRowTop + kRowStep * static_cast<float>(i);
        kit.Label(id + "Label", &panel, std::string(engine::ActionLabel(a)), kLabelX, y, kLabelW, kRowHeight, 22,
                  ui::HorizontalAlign::Left, true);
        // `a` is captured by value because it ends with this pass of the loop, while the callback
        // runs much later. `screen` can be a reference, as the component stays on the root after
        // this function returns.
        auto& key = kit.Button(id + "Key", &panel, "", kKeyX, y, kCellW, kRowHeight,
                               [&screen, a] { screen.CaptureKey(a); }, menu::ButtonStyle::Secondary);
        auto& pad = kit.Button(id + "Pad", &panel, "", kPadX, y, kCellW, kRowHeight,
                               [&screen, a] { screen.CapturePad(a); }, menu::ButtonStyle::Secondary);
        ControlsScreen::Row row;
        row.action = a;
        row.keyText = key.gameObject().transform().Find("Label")->GetComponent<ui::Text>();
        row.padText = pad.gameObject().transform().Find("Label")->GetComponent<ui::Text>();
        for (auto* t : {row.keyText.get(), row.padText.get()}) {
            t->fontSize = 18;
            t->gameObject().GetComponent<ui::RectTransform>()->Stretch(kCellPadding, 0, kCellPadding, 7);
        }
        screen.rows.push_back(row);
    }

    // Everything further down hangs off this value, so a new action moves it all by 50. The touch
    // pad button ends 304 below it: seven actions would end at 410 + 304 = 714 in a panel 740
    // high, and an eighth would need a taller panel or tighter rows.
    const float below = kRowTop + kRowStep * static_cast<float>(engine::kGameActionCount);
    auto& message = kit.Label("Message", &panel, "", kInset, below, kWideW, 34, 20, ui::HorizontalAlign::Center, true);
    message.color = menu::Gold();
    screen.message = &message;

    const float delayY = below + 36, intervalY = delayY + 80;
    kit.Label("RepeatDelayLabel", &panel, "Repeat delay", kLabelX, delayY, 260, 32, 22, ui::HorizontalAlign::Left, true);
    screen.delayText = &ValueLabel(kit, panel, "RepeatDelayValue", delayY);
    // The range counts steps of kSliderStepMs, not milliseconds, so a slider value has to be
    // multiplied by the step to give a delay. With a step of 10, for instance, a value of 20 would
    // mean 200 ms.
    auto& delay = kit.Slider("RepeatDelaySlider", &panel, kInset, delayY + 32, kWideW, 0,
                             LevelSettingsManager::kMaxRepeatDelayMs / ControlsScreen::kSliderStepMs, true);
    // Added only once the slider has its range, so setting that up cannot call DelayChanged.
    delay.onValueChanged.AddListener(ui::Bind(screen, &ControlsScreen::DelayChanged));
    screen.delaySlider = &delay;
    kit.Label("RepeatIntervalLabel", &panel, "Repeat interval", kLabelX, intervalY, 260, 32, 22,
              ui::HorizontalAlign::Left, true);
    screen.intervalText = &ValueLabel(kit, panel, "RepeatIntervalValue", intervalY);
    // Also in steps, but the lower end is the shortest allowed interval instead of 0.
    auto& interval = kit.Slider("RepeatIntervalSlider", &panel, kInset, intervalY + 32, kWideW,
                                LevelSettingsManager::kMinRepeatIntervalMs / ControlsScreen::kSliderStepMs,
                                LevelSettingsManager::kMaxRepeatIntervalMs / ControlsScreen::kSliderStepMs, true);
    interval.onValueChanged.AddListener(ui::Bind(screen, &ControlsScreen::IntervalChanged));
    screen.intervalSlider = &interval;

    const float switchY = intervalY + 84;
    kit.Label("TurnBackLabel", &panel, "Turn back", kLabelX, switchY, kLabelW, 48, 22, ui::HorizontalAlign::Left, true);
    auto& turnBack = kit.Switch("TurnBackEnabler", &panel, kKeyX, switchY, false);
    turnBack.onValueChanged.AddListener(ui::Bind(screen, &ControlsScreen::TurnBackChanged));
    screen.turnBackToggle = &turnBack;
    // Starts left of the pad column to leave room for the switch at the right edge. The label ends
    // at kPadX + 70 and the switch starts at kPadX + kCellW - 96, so they stay apart only while
    // kCellW is at least 166.
    kit.Label("HardDropLabel", &panel, "Hard drop", kPadX - 62, switchY, 132, 48, 22, ui::HorizontalAlign::Left, true);
    auto& hardDrop = kit.Switch("HardDropEnabler", &panel, kPanelWidth - kInset - 96, switchY, false);
    hardDrop.onValueChanged.AddListener(ui::Bind(screen, &ControlsScreen::HardDropChanged));
    screen.hardDropToggle = &hardDrop;
    screen.switchOnSprite = std::string(N::ToggleOn);
    screen.switchOffSprite = std::string(N::ToggleOff);

    auto& touch = kit.Button("TouchPadMode", &panel, "", kInset, switchY + 58, kWideW, 46,
                             ui::Bind(screen, &ControlsScreen::CycleTouchPad), menu::ButtonStyle::Secondary);
    screen.touchPadText = touch.gameObject().transform().Find("Label")->GetComponent<ui::Text>();
    screen.touchPadText->fontSize = 22;

    // Children of the root, not the panel, so these positions are the screen's own: 18 below the
    // panel's bottom edge, with a gap of 16 between the buttons (40 + 200 to 256).
    auto& reset = kit.Button("ResetControls", f.root, "Defaults", 40, kPanelBottom + 18, 200, 76,
                             ui::Bind(screen, &ControlsScreen::ResetToDefaults), menu::ButtonStyle::Secondary);
    auto& back = kit.Button("CloseControlsUI", f.root, "Back", 256, kPanelBottom + 18, 244, 76,
                            ui::Bind(screen, &ControlsScreen::Close), menu::ButtonStyle::Secondary);
    back.cancel = true;
    screen.resetButton = &reset.gameObject();
    screen.backButton = &back.gameObject();
    f.root->SetActive(false);
    return screen;
}

}  // namespace Scenes
