#pragma once
// A one-line text entry. A click focuses it; while focused it takes the
// frame's typed text and Backspace (held Backspace repeats), and Return,
// Escape or a click elsewhere ends the edit (onEndEdit). The caret sits at
// the end of the text.
//
// `textComponent` shows the text (as asterisks for a password);
// `placeholder` shows only while the text is empty. SetText notifies
// onValueChanged when the text changes, as typing does;
// SetTextWithoutNotify does not. The text is the player's own (it may be a
// password): nothing here logs it.
#include <string>

#include "platform/engine/GameObject.h"  // ObjectRef, resolved inline
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace engine::ui {

enum class ContentType { Standard, Password };

class InputField : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    std::string asteriskChar = "*";
    int characterLimit = 0;  // code points; 0 is no limit
    // The look while focused (empty: the image's own sprite).
    SpriteId focusedSprite;

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Whether the caret shows now (it blinks in real time while focused).
    bool caretVisible() const;
    // What the text component shows: the text, or one asterisk per character.
    std::string DisplayText() const;

    void Awake() override { Refresh(); }
    void Update() override;
    void OnDestroy() override;
    void OnSelect() override { ActivateInputField(); }
    void OnDeselect() override { DeactivateInputField(); }
    void OnUpdateSelected() override;

private:
    void Set(const std::string& text, bool notify);
    std::string Limited(const std::string& text) const;
    void Refresh();

    std::string text_;
    bool focused_ = false;
    double focusTime_ = 0;
};

}  // namespace engine::ui
