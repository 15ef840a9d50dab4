// Moving a focus between widgets with the arrows or a gamepad, and acting on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/ToggleGroup.h"

using namespace engine;
using namespace engine::ui;

namespace uitest {

class NavigationTest : public UiFixture {
protected:
    NavigationTest() { events->navigation = Navigation::Always; }

    // A 100 x 50 button centred on (cx, cy).
    Button& At(const std::string& name, float cx, float cy, int* clicks = nullptr, GameObject* parent = nullptr) {
        return MakeButton(name, cx - 50, cy - 25, 100, 50, clicks, parent);
    }
    void Tap(const std::string& button) {
        e.input().SetButton(button, true);
        Step();
        e.input().SetButton(button, false);
        Step();
    }
    std::string FocusedName() const {
        const Selectable* f = events->focused();
        return f ? f->gameObject().name : "";
    }
    // A full-screen dimmed layer that takes the pointer, as a dialog's backdrop does.
    GameObject& Backdrop(const std::string& name, GameObject* parent) {
        GameObject& o = Widget(name, 0, 0, Canvas::kWidth, Canvas::kHeight, parent);
        o.AddComponent<Image>().color = {0, 0, 0, 0.5f};
        return o;
    }
};

TEST_F(NavigationTest, ArrowsGoToTheNearestWidgetThatWay) {
    //            Up
    //  Left   Centre   Right
    //                Decoy        (nearer than Down in a straight line, but well off to the side)
    //           Down
    Button& centre = At("Centre", 270, 300);
    At("Up", 270, 100);
    At("Left", 70, 300);
    At("Right", 470, 300);
    At("Decoy", 450, 380);
    At("Down", 270, 500);
    At("FarDown", 270, 800);
    Step();
    struct Case {
        Key key;
        const char* button;
        const char* expected;
    };
    const Case cases[] = {
        {Key::Up, "NavUp", "Up"},         {Key::Down, "NavDown", "Down"},
        {Key::Left, "NavLeft", "Left"},   {Key::Right, "NavRight", "Right"},
    };
    for (const Case& c : cases) {
        events->SetFocused(&centre);
        Press(c.key);
        EXPECT_EQ(FocusedName(), c.expected) << "key " << c.button;
        events->SetFocused(&centre);
        Tap(c.button);
        EXPECT_EQ(FocusedName(), c.expected) << "gamepad " << c.button;
    }
    // Nothing further that way: the focus stays.
    events->SetFocused(&centre);
    Press(Key::Up);
    Press(Key::Up);
    EXPECT_EQ(FocusedName(), "Up");
    // A held arrow repeats at the device's rate.
    e.input().SetKey(Key::Down, true);
    Step();
    EXPECT_EQ(FocusedName(), "Centre");
    Step();  // held, not repeated: no move
    EXPECT_EQ(FocusedName(), "Centre");
    e.input().RepeatKey(Key::Down);
    Step();
    EXPECT_EQ(FocusedName(), "Down");
    e.input().SetKey(Key::Down, false);
    Step();
}

TEST_F(NavigationTest, FocusShowsAsTheHoveredLookAndFollowsThePointer) {
    Button& a = At("A", 270, 100);
    Button& b = At("B", 270, 300);
    Step();
    EXPECT_EQ(events->focused(), nullptr);
    Press(Key::Down);  // the first arrow focuses the first button
    EXPECT_EQ(events->focused(), &a);
    EXPECT_TRUE(a.hasFocus());
    EXPECT_EQ(a.currentState(), SelectionState::Hovered);
    EXPECT_EQ(a.targetGraphic->stateTint, a.tints.hovered);
    Press(Key::Down);
    EXPECT_FALSE(a.hasFocus());
    EXPECT_EQ(a.currentState(), SelectionState::Normal);
    EXPECT_TRUE(b.hasFocus());
    Move(270, 100);  // the pointer onto A takes the focus along
    EXPECT_EQ(events->focused(), &a);
    Down(270, 100);  // a press drops the focus
    Up(270, 100);
    EXPECT_EQ(events->focused(), nullptr);
    EXPECT_FALSE(a.hasFocus());
    Move(270, 300);  // with no focus, hovering does not make one
    EXPECT_EQ(events->focused(), nullptr);
}

TEST_F(NavigationTest, SkipsWhatAPersonCouldNotPress) {
    auto row = [this](const std::string& name, float x) -> Button& { return MakeButton(name, x, 80, 40, 40, nullptr); };
    Button& start = row("Start", 0);
    row("Hidden", 60).gameObject().SetActive(false);
    row("Off", 120).interactable = false;
    row("Disabled", 180).enabled = false;
    row("Flat", 240).gameObject().GetComponent<RectTransform>()->sizeDelta = {0, 0};
    row("Covered", 300);
    Widget("Cover", 310, 90, 20, 20).AddComponent<Image>();  // takes the pointer over Covered's centre
    row("Open", 400);
    Step();
    events->SetFocused(&start);
    Press(Key::Right);
    EXPECT_EQ(FocusedName(), "Open");
    Press(Key::Left);
    EXPECT_EQ(FocusedName(), "Start");

    // The first arrow goes to the first button of the top-most canvas, past a toggle drawn before it.
    GameObject& top = e.CreateObject("Top");
    top.AddComponent<Canvas>().sortingOrder = 1;
    Widget("Switch", 0, 400, 100, 50, &top).AddComponent<Toggle>();
    MakeButton("HiddenToo", 0, 500, 100, 50, nullptr, &top).gameObject().SetActive(false);
    MakeButton("First", 200, 600, 100, 50, nullptr, &top);
    events->SetFocused(nullptr);
    Step();
    Press(Key::Up);
    EXPECT_EQ(FocusedName(), "First");
}

TEST_F(NavigationTest, AnOpenDialogKeepsTheFocusAndHandsItBackWhenItCloses) {
    Button& play = At("Play", 270, 300);
    At("Options", 270, 400);
    At("Credits", 270, 700);
    GameObject& dialog = Backdrop("Dialog", canvas);
    At("Yes", 170, 500, nullptr, &dialog);
    At("No", 370, 500, nullptr, &dialog);
    dialog.SetActive(false);
    Step();
    events->SetFocused(&play);
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Options");

    dialog.SetActive(true);  // opened over the focused button: its first button takes the focus
    Step();
    EXPECT_EQ(FocusedName(), "Yes");
    for (Key k : {Key::Up, Key::Down, Key::Left}) {
        Press(k);
        EXPECT_EQ(FocusedName(), "Yes");
    }
    Press(Key::Right);
    EXPECT_EQ(FocusedName(), "No");
    Press(Key::Down);  // Credits lies below, but behind the backdrop
    EXPECT_EQ(FocusedName(), "No");

    dialog.SetActive(false);  // the button that had the focus when the dialog opened gets it back
    Step();
    EXPECT_EQ(FocusedName(), "Options");
}

// Back by Escape gives the focus back as well, through a dialog opened over a
// dialog, and a screen with nothing to give back starts on its flagged button.
TEST_F(NavigationTest, EscapeThroughNestedDialogsGivesEachOpenerItsFocusBack) {
    At("Play", 270, 300);
    Button& options = At("Options", 270, 400);
    At("Credits", 270, 500).firstFocus = true;
    GameObject& outer = Backdrop("Outer", canvas);
    At("Ask", 270, 200, nullptr, &outer);
    At("OuterBack", 270, 700, nullptr, &outer).cancel = true;
    GameObject& inner = Backdrop("Inner", &outer);
    At("InnerBack", 270, 800, nullptr, &inner).cancel = true;
    outer.SetActive(false);
    inner.SetActive(false);
    Step();
    Press(Key::Down);  // nothing to give back yet: the flagged button, not the first
    EXPECT_EQ(FocusedName(), "Credits");

    events->SetFocused(&options);
    outer.SetActive(true);
    Step();
    Press(Key::Down);
    ASSERT_EQ(FocusedName(), "OuterBack");
    inner.SetActive(true);
    Step();
    ASSERT_EQ(FocusedName(), "InnerBack");
    const auto closeBy = [](GameObject& dialog) {
        return [&dialog] { dialog.SetActive(false); };
    };
    GameObject* innerBack = e.Find("InnerBack");
    GameObject* outerBack = e.Find("OuterBack");
    ASSERT_TRUE(innerBack && outerBack);
    innerBack->GetComponent<Button>()->onClick.AddListener(closeBy(inner));
    outerBack->GetComponent<Button>()->onClick.AddListener(closeBy(outer));

    Press(Key::Escape);
    EXPECT_EQ(FocusedName(), "OuterBack");
    Press(Key::Escape);
    EXPECT_EQ(FocusedName(), "Options");
}

TEST_F(NavigationTest, TheTopMostCanvasWithWidgetsKeepsTheFocus) {
    At("Menu", 270, 300);
    At("MenuBelow", 270, 700);
    GameObject& overlay = e.CreateObject("Overlay");
    overlay.AddComponent<Canvas>().sortingOrder = 5;
    At("Banner", 270, 100, nullptr, &overlay);  // covers nothing, yet its canvas draws on top
    Step();
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Banner");
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Banner");

    overlay.SetActive(false);
    Step();
    EXPECT_EQ(FocusedName(), "Menu");
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "MenuBelow");
}

TEST_F(NavigationTest, ReturnSpaceAndSouthActAsAClick) {
    int clicks = 0;
    Button& button = At("Button", 270, 100, &clicks);
    Toggle& toggle = Widget("Toggle", 220, 200, 100, 50).AddComponent<Toggle>();
    std::vector<bool> flips;
    toggle.onValueChanged.AddListener([&flips](bool on) { flips.push_back(on); });
    Step();

    Press(Key::Return);  // nothing focused: nothing happens, and no focus appears
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events->focused(), nullptr);

    events->SetFocused(&button);
    Press(Key::Return);
    Press(Key::Space);
    Tap("Submit");
    EXPECT_EQ(clicks, 3);
    // Out of reach in the frame of the key: the focus moves on, and the key does nothing.
    button.interactable = false;
    Press(Key::Return);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(flips.empty());
    EXPECT_EQ(events->focused(), &toggle);

    button.interactable = true;
    Press(Key::Return);
    Press(Key::Space);
    EXPECT_EQ(flips, (std::vector<bool>{true, false}));

    // In a group that must keep one on, the one that is on stays on, as with a click.
    auto& group = e.CreateObject("Group").AddComponent<ToggleGroup>();
    toggle.SetGroup(&group);
    toggle.SetIsOn(true);
    flips.clear();
    Press(Key::Return);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(flips.empty());
}

TEST_F(NavigationTest, ReturnOpensAFieldForTypingAndTheKeysStayWithItUntilTheEditEnds) {
    GameObject& o = Widget("Field", 120, 100, 300, 60);
    o.AddComponent<Image>();
    auto& text = Widget("Text", 0, 0, 300, 60, &o).AddComponent<Text>();
    auto& field = o.AddComponent<InputField>();
    field.textComponent = &text;
    std::vector<std::string> ends;
    field.onEndEdit.AddListener([&ends](const std::string& s) { ends.push_back(s); });
    int clicks = 0;
    At("Below", 270, 400, &clicks);
    Step();
    events->SetFocused(&field);
    Type("ignored");  // focused for navigation is not focused for typing
    EXPECT_EQ(field.text(), "");

    Press(Key::Return);
    ASSERT_TRUE(field.isFocused());
    Type("a b");
    e.input().SetKey(Key::Space, true);  // a space typed is text, not a press
    e.input().AddText(" ");
    Step();
    e.input().SetKey(Key::Space, false);
    Step();
    Press(Key::Down);  // the arrows do not leave a field being typed into
    EXPECT_EQ(field.text(), "a b ");
    EXPECT_EQ(FocusedName(), "Field");

    Press(Key::Return);  // ends the edit, and does not open it again
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"a b "}));
    EXPECT_EQ(FocusedName(), "Field");
    Press(Key::Down);
    Press(Key::Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field.text(), "a b ");
}

TEST_F(NavigationTest, LeftAndRightStepAFocusedSlider) {
    auto make = [this](const std::string& name, float y, float lo, float hi, bool whole, float v) -> Slider& {
        GameObject& o = Widget(name, 70, y, 400, 48);
        o.AddComponent<Image>();
        auto& s = o.AddComponent<Slider>();
        s.SetRange(lo, hi);
        s.SetWholeNumbers(whole);
        s.SetValueWithoutNotify(v);
        return s;
    };
    Slider& level = make("Level", 100, 0, 20, true, 5);
    Slider& volume = make("Volume", 300, 0, 2, false, 1);
    std::vector<float> changes;
    level.onValueChanged.AddListener([&changes](float v) { changes.push_back(v); });
    At("Play", 270, 600);
    Step();

    events->SetFocused(&level);
    Press(Key::Right);
    EXPECT_EQ(level.value(), 6);
    Press(Key::Left);
    Press(Key::Left);
    EXPECT_EQ(level.value(), 4);
    EXPECT_EQ(changes, (std::vector<float>{6, 5, 4}));
    level.SetValueWithoutNotify(20);
    changes.clear();
    Press(Key::Right);  // at the end: stays, tells nobody
    EXPECT_EQ(level.value(), 20);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(FocusedName(), "Level");

    Press(Key::Down);  // up and down still leave it
    EXPECT_EQ(FocusedName(), "Volume");
    Tap("NavLeft");
    EXPECT_NEAR(volume.value(), 0.8f, 1e-5);  // a tenth of the range
    Press(Key::Right);
    Press(Key::Right);
    EXPECT_NEAR(volume.value(), 1.2f, 1e-5);
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Play");
}

TEST_F(NavigationTest, WhilePausedTheArrowsBelongToTheGameUntilTimeStops) {
    events->navigation = Navigation::WhilePaused;
    int clicks = 0;
    Button& menu = At("Menu", 270, 100, &clicks);
    At("Settings", 270, 300);
    Step();
    for (Key k : {Key::Down, Key::Right, Key::Return, Key::Space}) Press(k);
    Tap("NavDown");
    EXPECT_EQ(events->focused(), nullptr);
    events->SetFocused(&menu);  // even a focus from code takes no key while the game runs
    Press(Key::Return);
    Tap("Submit");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events->focused(), nullptr);

    e.SetTimeScale(0);
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Menu");
    Tap("Submit");
    EXPECT_EQ(clicks, 1);
    Press(Key::Down);
    EXPECT_EQ(FocusedName(), "Settings");

    e.SetTimeScale(1);  // play resumes: the focus goes, so no ring stays over the game
    Step();
    EXPECT_EQ(events->focused(), nullptr);

    events->navigation = Navigation::Off;
    e.SetTimeScale(0);
    Press(Key::Down);
    EXPECT_EQ(events->focused(), nullptr);
}

}  // namespace uitest
