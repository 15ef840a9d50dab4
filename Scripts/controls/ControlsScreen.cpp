/*
 * Turns presses on the screen into edits of a binding table or of the settings holder, stores each
 * edit and redraws the rows from the result. A rebinding spans frames: CaptureKey or CapturePad
 * notes the input's press count, Update waits for that count to move, and EndCapture closes the
 * wait whether the press was taken, refused or abandoned. Binding edits go through Table(), so the
 * same code serves both players. Refresh sets sliders and toggles without notifying, so a redraw
 * does not run the change handlers again.
 */
#include "Scripts/controls/ControlsScreen.h"

#include <cmath>
#include <optional>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/playfield/ControlPreferences.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"

namespace {

const char* TouchPadName(LevelSettingsManager::TouchPad mode) {
    switch (mode) {
        case LevelSettingsManager::TouchPad::Always: return "Always";
        case LevelSettingsManager::TouchPad::Never: return "Never";
        default: return "While touched";
    }
}

void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

void Click() {
    if (AudioManager::_instance) AudioManager::_instance->PlaySound("ButtonClick");
}

}  // namespace

// Player two's table is read again at each opening, while player one's is the input's own and
// needs no load. Without a store, second_ keeps what it held.
void ControlsScreen::Open() {
    gameObject().SetActive(true);
    if (preferences) second_ = ControlPreferences::LoadSecondPlayer(*preferences);
    Say("");
    Refresh();
}

// A wait still open is dropped without binding anything, and the menu keys are released before the
// object goes inactive, or a hidden screen would go on holding them. onClosed runs last, after the
// save.
void ControlsScreen::Close() {
    Click();
    capture_ = Capture::None;
    HoldMenuKeys(false);
    if (preferences) preferences->Save();
    gameObject().SetActive(false);
    if (onClosed) onClosed();
}

// player_ is 0 for player one and 1 for player two. Player one's table is the live one, so an edit
// works at once; second_ is this screen's copy, which StoreBindings passes on.
engine::ControlBindings& ControlsScreen::Table() { return player_ == 1 ? second_ : engine().input().bindings(); }

void ControlsScreen::SwitchPlayer() {
    Click();
    // The wait ends before player_ changes: Update binds into whichever table is current, so an
    // open wait would land in the other player's.
    capture_ = Capture::None;
    HoldMenuKeys(false);
    player_ = 1 - player_;
    Refresh();
    Say(player_ == 1 ? "Player two: the right field of a match." : "");
}

void ControlsScreen::Refresh() {
    SetText(playerText, player_ == 1 ? "Player two" : "Player one");
    const engine::ControlBindings& b = Table();
    for (const Row& r : rows) {
        const auto& binding = b.Of(r.action);
        SetText(r.keyText, binding.key.empty() ? "-" : binding.key);
        SetText(r.padText, binding.pad.empty() ? "-" : engine::PadButtonLabel(binding.pad));
    }
    // The rows are already drawn here, so the bindings show even when there is no settings holder.
    const LevelSettingsManager* s = Settings();
    if (!s) return;
    // The slider counts steps, not milliseconds: a delay of 170 ms sits at 170 / 10 = 17.
    if (delaySlider) delaySlider->SetValueWithoutNotify(static_cast<float>(s->_repeatDelayMs / kSliderStepMs));
    if (intervalSlider)
        intervalSlider->SetValueWithoutNotify(static_cast<float>(s->_repeatIntervalMs / kSliderStepMs));
    SetText(delayText, std::to_string(s->_repeatDelayMs) + " ms");
    SetText(intervalText, std::to_string(s->_repeatIntervalMs) + " ms");
    for (auto [toggle, on] : {std::pair{&turnBackToggle, s->_turnBackEnabled}, std::pair{&hardDropToggle, s->_hardDropEnabled}}) {
        if (!*toggle) continue;
        (*toggle)->SetIsOnWithoutNotify(on);
        if (auto* img = (*toggle)->gameObject().GetComponent<engine::ui::Image>())
            img->sprite = on ? switchOnSprite : switchOffSprite;
    }
    SetText(touchPadText, std::string("Touch pad: ") + TouchPadName(s->_touchPad));
}

void ControlsScreen::Say(const std::string& text) { SetText(message, text); }

// While a key or button is awaited it is the screen's alone: an arrow that is
// refused must not also move the focus, nor Escape press a Back.
void ControlsScreen::HoldMenuKeys(bool hold) {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current.get();
    if (!events) return;
    // Releasing checks the holder first, because Close and SwitchPlayer call this with no wait
    // under way and must not end a hold taken by something else.
    if (hold)
        events->HoldKeys(this);
    else if (events->keyHolder() == this)
        events->HoldKeys(nullptr);
}

void ControlsScreen::CaptureKey(engine::GameAction a) {
    Click();
    capture_ = Capture::Key;
    captureAction_ = a;
    // A baseline for Update: if the count is 41 now, nothing is bound until it differs from 41, so
    // presses made before this point are not taken.
    pressesAtStart_ = engine().input().keyPresses();
    HoldMenuKeys(true);
    Say("Press a key for " + std::string(engine::ActionLabel(a)) + ".");
    for (const Row& r : rows)
        if (r.action == a) SetText(r.keyText, "...");
    if (backButton) backButton->SetActive(false);
    if (resetButton) resetButton->SetActive(false);
}

void ControlsScreen::CapturePad(engine::GameAction a) {
    Click();
    capture_ = Capture::Pad;
    captureAction_ = a;
    // Pad presses have their own count, so an ordinary key pressed during this wait does not end
    // it.
    pressesAtStart_ = engine().input().padPresses();
    HoldMenuKeys(true);
    Say("Press a pad button for " + std::string(engine::ActionLabel(a)) + ".");
    for (const Row& r : rows)
        if (r.action == a) SetText(r.padText, "...");
    if (backButton) backButton->SetActive(false);
    if (resetButton) resetButton->SetActive(false);
}

void ControlsScreen::Update() {
    if (capture_ == Capture::None) return;
    engine::Input& in = engine().input();
    const bool key = capture_ == Capture::Key;
    if ((key ? in.keyPresses() : in.padPresses()) == pressesAtStart_) {
        // Back from the other device (the pad's B while a key is awaited) backs out too.
        if (in.GetKeyDown(engine::Key::Escape)) EndCapture("");
        return;
    }
    const std::string name = key ? in.lastKeyName() : in.lastPadName();
    // Escape backs out of the wait, unless it is what Pause is to have.
    if (key && name == "Escape" && captureAction_ != engine::GameAction::Pause) {
        EndCapture("");
        return;
    }
    engine::ControlBindings& b = Table();
    engine::ControlBindings& other = player_ == 1 ? in.bindings() : second_;
    // Pad buttons leave this empty, so shared stays false and both players may use the same
    // button.
    const auto holder = key ? other.KeyHolder(name) : std::nullopt;
    // Both players may pause with one key; no other key does something for both.
    const bool shared = holder && !(*holder == engine::GameAction::Pause && captureAction_ == engine::GameAction::Pause);
    // Refused before BindKey runs, so player two's table is still untouched.
    if (shared && player_ == 1) {
        EndCapture(name + " is player one's " + std::string(engine::ActionLabel(*holder)) + ".");
        return;
    }
    // An empty answer means the binding was made; otherwise it is the reason, shown as the
    // message.
    std::string why = key ? b.BindKey(captureAction_, name) : b.BindPad(captureAction_, name);
    if (!why.empty()) {
        EndCapture(why);
        return;
    }
    StoreBindings();
    // Player one comes first (a game alone is played with that table): the key leaves player two.
    if (shared) {
        // Only player one gets this far with a shared key, so `other` is player two's table. It is
        // cleared only after the new binding succeeded, and stored separately because
        // StoreBindings() above wrote player one's.
        other.ClearKey(*holder);
        if (preferences) ControlPreferences::StoreBindings(*preferences, other);
        why = "Player two no longer has a key for " + std::string(engine::ActionLabel(*holder)) + ".";
    }
    EndCapture(why);
}

void ControlsScreen::EndCapture(const std::string& result) {
    capture_ = Capture::None;
    HoldMenuKeys(false);
    // The press was the screen's: no button under the focus takes it too.
    engine().input().UsePresses();
    if (backButton) backButton->SetActive(true);
    if (resetButton) resetButton->SetActive(true);
    // Puts the real name back over the "..." in the awaited row: the new one, or the old one after
    // a refusal. The message comes after it.
    Refresh();
    Say(result);
}

// Resets only the table of the player shown; the repeat timing, the toggles and the touch pad mode
// stay as they are.
void ControlsScreen::ResetToDefaults() {
    Click();
    Table().ResetToDefaults();
    StoreBindings();
    Refresh();
    Say("The default controls are back.");
}

void ControlsScreen::StoreBindings() {
    if (preferences) ControlPreferences::StoreBindings(*preferences, Table());
}

// Writes timing and options together, so every settings handler can end with the same call.
// Without a store the change still holds in the settings holder.
void ControlsScreen::StoreOptions() {
    LevelSettingsManager* s = Settings();
    if (!s || !preferences) return;
    ControlPreferences::StoreTiming(*preferences, *s);
    ControlPreferences::StoreOptions(*preferences, *s);
}

void ControlsScreen::DelayChanged() {
    LevelSettingsManager* s = Settings();
    if (!s || !delaySlider) return;
    // The reverse of Refresh: a slider at 17 gives 17 * 10 = 170 ms. The interval is passed back
    // unchanged, and the Refresh below shows what the holder kept.
    s->SetRepeatTiming(static_cast<int>(std::lround(delaySlider->value())) * kSliderStepMs, s->_repeatIntervalMs);
    StoreOptions();
    Refresh();
}

void ControlsScreen::IntervalChanged() {
    LevelSettingsManager* s = Settings();
    if (!s || !intervalSlider) return;
    s->SetRepeatTiming(s->_repeatDelayMs, static_cast<int>(std::lround(intervalSlider->value())) * kSliderStepMs);
    StoreOptions();
    Refresh();
}

void ControlsScreen::TurnBackChanged() {
    LevelSettingsManager* s = Settings();
    if (!s || !turnBackToggle) return;
    Click();
    // The toggle has already flipped when this runs, so its state is copied, not inverted; Refresh
    // then swaps the sprite to match.
    s->_turnBackEnabled = turnBackToggle->isOn();
    StoreOptions();
    Refresh();
}

void ControlsScreen::HardDropChanged() {
    LevelSettingsManager* s = Settings();
    if (!s || !hardDropToggle) return;
    Click();
    s->_hardDropEnabled = hardDropToggle->isOn();
    StoreOptions();
    Refresh();
}

void ControlsScreen::CycleTouchPad() {
    LevelSettingsManager* s = Settings();
    if (!s) return;
    Click();
    // Steps through the values 0, 1, 2 and back to 0, as (2 + 1) % 3 = 0. The 3 must match the
    // number of modes.
    s->_touchPad = static_cast<LevelSettingsManager::TouchPad>((static_cast<int>(s->_touchPad) + 1) % 3);
    StoreOptions();
    Refresh();
}
