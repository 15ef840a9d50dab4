// Buttons, toggles and sliders as the player and the code use them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "UiFixture.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/ToggleGroup.h"

using namespace engine;
using namespace engine::ui;

namespace uitest {

TEST_F(UiFixture, AClickIsAPressAndAReleaseOnTheSameButton) {
    int clicks = 0;
    MakeButton("B", 100, 100, 100, 50, &clicks);
    MakeButton("Other", 300, 100, 100, 50, nullptr);

    Click(150, 120);
    EXPECT_EQ(clicks, 1);

    Down(150, 120);  // pressed on it, let go elsewhere
    Move(350, 120);
    Up(350, 120);
    EXPECT_EQ(clicks, 1);

    Down(350, 120);  // pressed elsewhere, let go on it
    Up(150, 120);
    EXPECT_EQ(clicks, 1);

    Down(150, 120);  // slid off and back on before letting go
    Move(10, 10);
    Move(150, 120);
    Up(150, 120);
    EXPECT_EQ(clicks, 2);

    // A tap that goes down and up between two frames still clicks.
    e.input().SetPointer(150, 120, true);
    e.input().SetPointer(150, 120, false);
    Step();
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiFixture, ButtonLooksFollowHoverPressAndInteractable) {
    auto& b = MakeButton("B", 0, 0, 100, 100, nullptr);
    b.sprites = {"Hover", "Press", "Off"};
    Image& img = *b.targetGraphic;
    img.sprite = "Normal";
    Step();
    EXPECT_EQ(b.currentState(), SelectionState::Normal);
    EXPECT_EQ(img.DrawnSprite(), "Normal");
    Move(50, 50);
    EXPECT_EQ(b.currentState(), SelectionState::Hovered);
    EXPECT_EQ(img.DrawnSprite(), "Hover");
    Down(50, 50);
    EXPECT_EQ(img.DrawnSprite(), "Press");
    EXPECT_EQ(img.stateTint, b.tints.pressed);
    Move(200, 200);  // still held, but not over it: no pressed look
    EXPECT_EQ(b.currentState(), SelectionState::Normal);
    Up(200, 200);
    b.interactable = false;
    Step();
    EXPECT_EQ(img.DrawnSprite(), "Off");
    EXPECT_EQ(img.DrawnColor().a, b.tints.disabled.a);
}

TEST_F(UiFixture, UnwatchedButtonsStillClickButKeepTheirBuiltLook) {
    // Where nobody sees the frames (the verifier, headless runs) the look is not kept up; what a button does is.
    e.SetLookUpdates(false);
    int clicks = 0;
    auto& b = MakeButton("B", 0, 0, 100, 100, &clicks);
    b.sprites = {"Hover", "Press", "Off"};
    Image& img = *b.targetGraphic;
    img.sprite = "Normal";
    Step();
    Move(50, 50);
    Down(50, 50);
    EXPECT_EQ(b.currentState(), SelectionState::Pressed);
    EXPECT_EQ(img.DrawnSprite(), "Normal");
    Up(50, 50);
    EXPECT_EQ(clicks, 1);
    b.interactable = false;
    Step();
    EXPECT_EQ(img.DrawnSprite(), "Normal");
}

TEST_F(UiFixture, BoundHandlersOfDestroyedComponentsDoNothing) {
    // The counts live in the test, so they can be read after the target is gone.
    struct Target : Component {
        int* calls = nullptr;
        void Hit() { ++*calls; }
    };
    int targetCalls = 0, otherCalls = 0;
    auto& target = e.CreateObject("Target").AddComponent<Target>();
    target.calls = &targetCalls;
    auto& b = MakeButton("B", 0, 0, 100, 100, nullptr);
    b.onClick.AddListener(Bind(target, &Target::Hit));
    b.onClick.AddListener([&] { ++otherCalls; });
    Click(50, 50);
    EXPECT_EQ(targetCalls, 1);
    EXPECT_EQ(otherCalls, 1);
    e.Destroy(&target.gameObject());
    Step();
    Click(50, 50);
    EXPECT_EQ(targetCalls, 1) << "a destroyed component's handler ran";
    EXPECT_EQ(otherCalls, 2) << "the click no longer reached the button's other listeners";
}

class ToggleTest : public UiFixture {
protected:
    Toggle& MakeToggle(const std::string& name, float x, std::vector<bool>* log) {
        GameObject& o = Widget(name, x, 0, 50, 50);
        auto& bg = o.AddComponent<Image>();
        GameObject& mark = Widget("Mark", 0, 0, 50, 50, &o);
        auto& markImg = mark.AddComponent<Image>();
        auto& t = o.AddComponent<Toggle>();
        t.targetGraphic = &bg;
        t.graphic = &markImg;
        if (log) t.onValueChanged.AddListener([log](bool on) { log->push_back(on); });
        return t;
    }
};

TEST_F(ToggleTest, PlayerClicksNotifyCodeCanSetWithOrWithoutNotifying) {
    std::vector<bool> log;
    Toggle& t = MakeToggle("T", 0, &log);
    Step();  // the check mark follows the value from the first frame
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(t.graphic->enabled);
    Click(25, 25);
    EXPECT_TRUE(t.isOn());
    EXPECT_TRUE(t.graphic->enabled);
    EXPECT_EQ(log, (std::vector<bool>{true}));

    t.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(t.isOn());
    EXPECT_FALSE(t.graphic->enabled);
    EXPECT_EQ(log.size(), 1u);

    t.SetIsOn(false);  // no change: no call
    EXPECT_EQ(log.size(), 1u);
    t.SetIsOn(true);
    EXPECT_EQ(log, (std::vector<bool>{true, true}));

    t.interactable = false;
    Click(25, 25);
    EXPECT_TRUE(t.isOn());
}

TEST_F(ToggleTest, AGroupKeepsOneOn) {
    std::vector<bool> low, med;
    Toggle& a = MakeToggle("Low", 0, &low);
    Toggle& b = MakeToggle("Med", 100, &med);
    auto& group = e.CreateObject("Group").AddComponent<ToggleGroup>();
    a.SetGroup(&group);
    b.SetGroup(&group);
    a.SetIsOnWithoutNotify(true);

    Click(125, 25);  // Med
    EXPECT_TRUE(b.isOn());
    EXPECT_FALSE(a.isOn());
    EXPECT_EQ(low, (std::vector<bool>{false}));
    EXPECT_EQ(med, (std::vector<bool>{true}));

    Click(125, 25);  // the one that is on: stays on
    EXPECT_TRUE(b.isOn());
    EXPECT_EQ(med.size(), 1u);

    a.SetIsOnWithoutNotify(true);  // from code, quietly: the other still goes off, quietly
    EXPECT_FALSE(b.isOn());
    EXPECT_EQ(med.size(), 1u);
    EXPECT_EQ(low.size(), 1u);

    group.allowSwitchOff = true;
    Click(25, 25);
    EXPECT_FALSE(a.isOn());
    EXPECT_FALSE(group.AnyTogglesOn());
}

class SliderTest : public UiFixture {
protected:
    SliderTest() {
        GameObject& o = Widget("Slider", 100, 100, 200, 40);
        o.AddComponent<Image>();
        GameObject& area = Widget("Area", 0, 0, 200, 40, &o);
        fill = &e.CreateObject("Fill", &area).AddComponent<RectTransform>();
        handle = &e.CreateObject("Handle", &area).AddComponent<RectTransform>();
        handle->sizeDelta = {20, 20};
        slider = &o.AddComponent<Slider>();
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, PressJumpsDragFollowsAndTheEndsHold) {
    Down(150, 120);  // a quarter of the way
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    Move(250, 300);  // dragging follows x only, even off the slider
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    Move(500, 120);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    Up(500, 120);
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    // The fill spans to the value, the handle sits on it.
    EXPECT_EQ(fill->CanvasRect(), (Rect{100, 100, 200, 40}));
    Down(50, 50);  // not on the slider
    Up(50, 50);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

// A knob whose travel is inset by half its width stays on the track at both
// ends, and the pointer maps across that travel, so the knob stays under it.
TEST_F(SliderTest, AnInsetKnobTravelKeepsTheKnobInsideAndUnderThePointer) {
    GameObject& travel = Widget("Travel", 10, 0, 180, 40, &slider->gameObject());
    handle->gameObject().transform().SetParent(&travel);
    struct Case {
        float x, value, knobCentre;
    };
    for (const Case& c : {Case{100, 0, 110}, Case{110, 0, 110}, Case{155, 0.25f, 155}, Case{290, 1, 290},
                          Case{300, 1, 290}}) {
        Down(c.x, 120);
        Up(c.x, 120);
        EXPECT_FLOAT_EQ(slider->value(), c.value) << c.x;
        const Rect knob = handle->CanvasRect();
        EXPECT_FLOAT_EQ(knob.x + knob.width / 2, c.knobCentre) << c.x;
        EXPECT_GE(knob.x, 100) << c.x;
        EXPECT_LE(knob.right(), 300) << c.x;
    }
}

TEST_F(SliderTest, CodeSetsClampedValuesAndOnlySetValueNotifies) {
    slider->SetRange(0.0001f, 1);
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(fill->anchorMax.x, (0.5f - 0.0001f) / (1 - 0.0001f));
    slider->SetValue(0.5f);  // unchanged
    EXPECT_TRUE(changes.empty());
    slider->SetValue(7);
    EXPECT_FLOAT_EQ(slider->value(), 1);
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0.0001f);
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->value(), 0.0001f);
    EXPECT_EQ(changes, (std::vector<float>{1, 0.0001f}));
    EXPECT_FLOAT_EQ(handle->anchorMin.x, 0);
}

TEST_F(SliderTest, WholeNumbersRound) {
    slider->SetRange(0, 20);
    slider->SetWholeNumbers(true);
    struct Case {
        float x;
        float expected;
    };
    for (const Case c : {Case{100, 0}, Case{151, 5}, Case{204, 10}, Case{206, 11}, Case{299, 20}}) {
        Down(c.x, 120);
        Up(c.x, 120);
        EXPECT_FLOAT_EQ(slider->value(), c.expected) << c.x;
        EXPECT_EQ(slider->value(), std::round(slider->value()));
    }
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->interactable = false;
    Down(299, 120);
    Up(299, 120);
    EXPECT_FLOAT_EQ(slider->value(), 3);
}

}  // namespace uitest
