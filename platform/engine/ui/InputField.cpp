/*
 * Holds one line of UTF-8 text and the state of its edit. Every change of the text goes through
 * Set, which limits, stores, redraws and only then notifies. Starting and ending an edit also
 * moves the event system's selection, while OnSelect and OnDeselect lead back into the same two
 * methods; focused_ is switched before that call, so a nested call returns at once.
 */
#include "platform/engine/ui/InputField.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Utf8.h"

namespace engine::ui {
namespace {
constexpr double kBlinkPeriod = 1.0;

// Control characters are single bytes in this range; a longer sequence is a non-ASCII character
// and passes.
bool IsControl(const std::string& codePoint) {
    if (codePoint.size() != 1) return false;
    const auto c = static_cast<unsigned char>(codePoint[0]);
    return c < 0x20 || c == 0x7F;
}
}  // namespace

void InputField::SetText(const std::string& text) { Set(text, true); }
void InputField::SetTextWithoutNotify(const std::string& text) { Set(text, false); }

// Skipped control characters do not use up the limit: with a limit of 3, "a", tab, "bcd" gives
// "abc".
std::string InputField::Limited(const std::string& text) const {
    std::string out;
    size_t count = 0;
    for (const std::string& cp : utf8::CodePoints(text)) {
        if (IsControl(cp)) continue;  // one line only: no newlines, tabs or escapes
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        out += cp;
        ++count;
    }
    return out;
}

void InputField::Set(const std::string& text, bool notify) {
    std::string next = Limited(text);
    // Compared after limiting, so typing into a full field changes nothing and notifies nobody.
    if (next == text_) return;
    text_ = std::move(next);
    Refresh();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (focused_ || !interactable) return;
    focused_ = true;
    focusTime_ = engine().realtime();
    if (EventSystem* es = EventSystem::current.get()) es->SetSelected(this);
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    // When the selection has already moved to another widget, it must not be cleared here.
    if (EventSystem* es = EventSystem::current.get())
        if (es->selected() == this) es->SetSelected(nullptr);
    Refresh();
    onEndEdit.Invoke(text_);
}

// Counted from the start of the edit, so the caret shows at once: 0.2 s in it is visible, 2.7 s in
// (0.7 into the period) it is hidden.
bool InputField::caretVisible() const {
    if (!focused_) return false;
    const double t = std::fmod(engine().realtime() - focusTime_, kBlinkPeriod);
    return t < kBlinkPeriod / 2;
}

std::string InputField::DisplayText() const {
    if (contentType != ContentType::Password) return text_;
    std::string masked;
    // Counts code points, not bytes: a two-byte "é" gives one mask.
    for (size_t i = utf8::Length(text_); i > 0; --i) masked += asteriskChar;
    return masked;
}

// The base goes first because it rewrites the image's state sprite; Refresh then lays
// focusedSprite over it.
void InputField::Update() {
    Selectable::Update();
    if (focused_ && !isActiveAndEnabled()) DeactivateInputField();
    if (focused_ && !interactable) DeactivateInputField();
    Refresh();
}

// Ends the edit silently: onEndEdit is not raised, and a later OnDeselect finds nothing to do.
void InputField::OnDestroy() { focused_ = false; }

void InputField::OnUpdateSelected() {
    if (!focused_) return;
    Input& in = engine().input();
    std::string next = text_;
    if (!in.TypedText().empty()) next += in.TypedText();
    if (in.GetKeyRepeat(Key::Backspace)) utf8::PopBack(next);
    // Typing and Backspace make one change with one notification, stored before the end keys are
    // checked, so onEndEdit gets this frame's letters too.
    Set(next, true);
    if (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Escape)) {
        in.UsePresses();  // the key ended the edit and does nothing else
        DeactivateInputField();
    }
}

void InputField::Refresh() {
    if (Text* t = textComponent.get()) {
        t->text = DisplayText();
        t->clipToRect = true;
    }
    if (Graphic* p = placeholder.get()) p->enabled = text_.empty() && !focused_;
    if (Image* img = targetGraphic.get())
        if (focused_ && !focusedSprite.empty()) img->stateSprite = focusedSprite;
}

}  // namespace engine::ui
