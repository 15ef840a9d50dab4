#pragma once
// The Controls screen, the same in the menu and in the pause panel: each
// game action with its key and its pad button (pick one, then press the new
// key or button), reset to defaults, the sideways repeat sliders in
// milliseconds, the optional actions and the touch pad's mode.
//
// A change applies at once (the input's bindings, the settings holder) and
// is written to the preference store as it is made. A refused binding says
// why in the message line and changes nothing.
//
// A switch above the rows turns them to player two's table (the second side
// of a match for two); the other settings are shared. A key one player has
// is refused for the other, so two players can share a keyboard; pad
// buttons are not, each player having a pad.
#include <functional>
#include <string>
#include <vector>

#include "Scripts/playfield/LevelSettingsManager.h"
#include "platform/engine/Controls.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

class ControlsScreen : public engine::Component {
public:
    // The slider steps are tens of milliseconds.
    static constexpr int kSliderStepMs = 10;

    struct Row {
        engine::GameAction action{};
        engine::Ref<engine::ui::Text> keyText, padText;
    };

    // --- set by the scene ---
    std::vector<Row> rows;
    engine::Ref<engine::ui::Text> message;
    engine::Ref<engine::ui::Slider> delaySlider, intervalSlider;
    engine::Ref<engine::ui::Text> delayText, intervalText;
    engine::Ref<engine::ui::Toggle> turnBackToggle, hardDropToggle;
    engine::SpriteId switchOnSprite, switchOffSprite;
    engine::Ref<engine::ui::Text> touchPadText;
    engine::Ref<engine::ui::Text> playerText;  // the player switch's caption
    // Hidden while a key is awaited, so Escape or a submit press cannot leave.
    engine::ObjectRef backButton, resetButton;
    engine::Preferences* preferences = nullptr;  // outlives the scene; null: nothing is stored
    std::function<void()> onClosed;              // where Back leads

    ControlsScreen() { needsStart_ = false; }

    // Every frame while shown: takes the awaited key or button.
    void Update() override;

    void Open();
    void Close();
    void CaptureKey(engine::GameAction a);
    void CapturePad(engine::GameAction a);
    void ResetToDefaults();
    void DelayChanged();
    void IntervalChanged();
    void TurnBackChanged();
    void HardDropChanged();
    void CycleTouchPad();
    // Between player one's table (the input's) and player two's.
    void SwitchPlayer();
    int player() const { return player_; }
    // The table the rows show and change now.
    engine::ControlBindings& Table();

    // Whether a key or button is awaited now (the pause key stays out of the way).
    bool capturing() const { return capture_ != Capture::None; }
    // What the rows and the controls show, from the bindings and the settings.
    void Refresh();

private:
    enum class Capture { None, Key, Pad };
    void EndCapture(const std::string& result);
    void StoreBindings();
    void StoreOptions();
    void Say(const std::string& text);
    void HoldMenuKeys(bool hold);
    LevelSettingsManager* Settings() const { return LevelSettingsManager::_instance.get(); }

    Capture capture_ = Capture::None;
    engine::GameAction captureAction_{};
    uint32_t pressesAtStart_ = 0;
    int player_ = 0;
    engine::ControlBindings second_ = engine::ControlBindings::Defaults(1);
};
