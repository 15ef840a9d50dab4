// Focus, typing, backspace, masking, limits and the end of an edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Utf8.h"

using namespace engine;
using namespace engine::ui;

namespace uitest {

class InputFieldTest : public UiFixture {
protected:
    // The image on the field takes the pointer; the two texts lie over it but let clicks through.
    // The closing Step runs one frame before the test body starts.
    InputFieldTest() {
        GameObject& o = Widget("Field", 0, 0, 300, 60);
        o.AddComponent<Image>();
        text = &Widget("Text", 0, 0, 300, 60, &o).AddComponent<Text>();
        placeholder = &Widget("Placeholder", 0, 0, 300, 60, &o).AddComponent<Text>("E-mail");
        field = &o.AddComponent<InputField>();
        field->textComponent = text;
        field->placeholder = placeholder;
        // Both listeners log in call order, so a test can check how often each event fired as well
        // as with what text.
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
        MakeButton("Elsewhere", 0, 400, 100, 100, nullptr);
        Step();
    }
    // The middle of the 300 x 60 field. It takes two frames, down and up.
    void Focus() { Click(150, 30); }

    InputField* field = nullptr;
    Text* text = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, ClickFocusesTypingAppendsBackspaceRemoves) {
    Type("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(placeholder->enabled);
    Focus();
    EXPECT_TRUE(field->isFocused());
    EXPECT_EQ(events->selected(), field);
    EXPECT_FALSE(placeholder->enabled);
    Type("ab");
    Type("c");
    EXPECT_EQ(field->text(), "abc");
    EXPECT_EQ(text->text, "abc");
    Press(Key::Backspace);
    EXPECT_EQ(field->text(), "ab");
    // A held Backspace repeats.
    e.input().SetKey(Key::Backspace, true);
    // This frame sees the key go down and takes "ab" to "a"; the repeat before the next frame
    // takes "a" to "".
    Step();
    e.input().RepeatKey(Key::Backspace);
    Step();
    e.input().SetKey(Key::Backspace, false);
    Step();
    EXPECT_EQ(field->text(), "");
    Press(Key::Backspace);  // on empty: nothing
    EXPECT_EQ(field->text(), "");
    // One entry for each frame that changed the text. Neither the unfocused typing nor the
    // Backspace on an empty field adds one.
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abc", "ab", "a", ""}));
}

// Each way of ending an edit must report exactly once, even when nothing was typed since the
// focus: one for Return, then Escape, the button and the empty spot make 4, and hiding the field
// makes 5.
TEST_F(InputFieldTest, EditEndsOnReturnEscapeOrAClickElsewhere) {
    Focus();
    Type("me@example.org");
    Press(Key::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"me@example.org"}));
    Type("x");  // no longer focused
    EXPECT_EQ(field->text(), "me@example.org");

    Focus();
    Press(Key::Escape);
    EXPECT_FALSE(field->isFocused());
    Focus();
    Click(50, 450);  // a button elsewhere
    EXPECT_FALSE(field->isFocused());
    Focus();
    Click(500, 900);  // nothing at all
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.size(), 4u);

    Focus();
    // No key or click ends this edit, so the field has to give up its focus because its object
    // went inactive.
    field->gameObject().SetActive(false);  // hidden while focused
    Step();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.size(), 5u);
}

// Four characters but five bytes in UTF-8, since "ä" takes two. The mask must count characters,
// and Backspace must remove whole ones: "5", "5", then "ä" leave "p".
TEST_F(InputFieldTest, PasswordsShowAsAsterisksPerCharacter) {
    field->contentType = ContentType::Password;
    Focus();
    Type("pä55");
    EXPECT_EQ(field->text(), "pä55");
    EXPECT_EQ(text->text, "****");
    Press(Key::Backspace);
    Press(Key::Backspace);
    Press(Key::Backspace);
    EXPECT_EQ(field->text(), "p");  // the two-byte letter went as one
    EXPECT_EQ(text->text, "*");
}

TEST_F(InputFieldTest, LimitsControlCharactersAndBrokenTextAreKeptOut) {
    field->characterLimit = 5;
    Focus();
    struct Case {
        const char* typed;
        const char* expected;
    };
    // The cases run in order on one field, so each expected text includes what the earlier ones
    // left. After "abcd" there is room for one character: "[" takes it, and "2J" no longer fits.
    const Case cases[] = {
        {"ab\ncd\t", "abcd"},       // one line: no newline or tab
        {"\x1b[2J", "abcd["},       // an escape byte is dropped, the rest counts to the limit
        {"zzz", "abcd["},           // full
    };
    for (const Case& c : cases) {
        Type(c.typed);
        EXPECT_EQ(field->text(), c.expected) << c.typed;
    }
    field->SetText("");
    // 0xC3 opens a two-byte sequence, but "(" cannot continue it, so only the 0xC3 is dropped.
    // What stays is 3 characters in 8 bytes, which also shows that the limit of 5 counts
    // characters.
    Type("\xC3(\xE2\x82\xAC\xF0\x9F\x98\x80");  // a broken sequence, a euro sign, an emoji
    EXPECT_EQ(field->text(), "(\xE2\x82\xAC\xF0\x9F\x98\x80");
    // With 3 of 5 characters used there is room left, so an unchanged length means the bytes were
    // refused and not cut by the limit.
    Type("\xED\xA0\x80");  // an encoded surrogate is not text
    EXPECT_EQ(utf8::Length(field->text()), 3u);
}

TEST_F(InputFieldTest, SetTextNotifiesSetTextWithoutNotifyDoesNot) {
    field->SetTextWithoutNotify("quiet");
    EXPECT_EQ(field->text(), "quiet");
    EXPECT_EQ(text->text, "quiet");
    EXPECT_FALSE(placeholder->enabled);
    EXPECT_TRUE(changes.empty());
    field->SetText("loud");
    // The same text again is no change, so it adds no second entry.
    field->SetText("loud");
    EXPECT_EQ(changes, (std::vector<std::string>{"loud"}));
    field->SetText("");
    EXPECT_TRUE(placeholder->enabled);
    EXPECT_TRUE(ends.empty());  // setting from code is not an edit
}

TEST_F(InputFieldTest, CaretBlinksOnlyWhileFocused) {
    EXPECT_FALSE(field->caretVisible());
    Focus();
    EXPECT_TRUE(field->caretVisible());
    int shown = 0;
    // Sixty frames of 1/60 s are one second. The bounds want the caret shown for roughly half of
    // it, whatever the phase at the start, and fail one that stays on (60) or off (0).
    for (int i = 0; i < 60; ++i) {
        Step();
        shown += field->caretVisible() ? 1 : 0;
    }
    EXPECT_GT(shown, 20);
    EXPECT_LT(shown, 40);
}

}  // namespace uitest
