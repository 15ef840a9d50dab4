// The on-screen pad feeds the same virtual axes and button as a gamepad.
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/engine/ui/ControlPadAxis.h"
#include "platform/engine/ui/ControlPadButton.h"

using namespace engine;
using namespace engine::ui;

namespace uitest {
namespace {

// Records what a game component reads each frame.
class Reader : public Component {
public:
    std::vector<float> horizontal;
    std::vector<bool> jumpDown;
    void Update() override {
        horizontal.push_back(engine().input().GetAxis("Horizontal"));
        jumpDown.push_back(engine().input().GetButtonDown("Jump"));
    }
};

}  // namespace

class ControlPadTest : public UiFixture {
protected:
    ControlPadTest() {
        early = &e.CreateObject("EarlyReader").AddComponent<Reader>();
        pad = &e.CreateObject("Controls", canvas);
        pad->SetTag("Controls");
        pad->AddComponent<RectTransform>().SetTopLeft(0, 800, 540, 160);
        left = &Key(0, 0).AddComponent<ControlPadAxis>("Horizontal", -1.0f);
        right = &Key(120, 0).AddComponent<ControlPadAxis>("Horizontal", 1.0f);
        rotate = &Key(400, 0).AddComponent<ControlPadButton>("Jump");
        late = &e.CreateObject("LateReader").AddComponent<Reader>();
    }
    GameObject& Key(float x, float y) {
        GameObject& k = Widget("Key", x, y, 100, 100, pad);
        k.AddComponent<Image>();
        return k;
    }

    GameObject* pad = nullptr;
    ControlPadAxis* left = nullptr;
    ControlPadAxis* right = nullptr;
    ControlPadButton* rotate = nullptr;
    Reader* early = nullptr;
    Reader* late = nullptr;
};

TEST_F(ControlPadTest, HoldingAKeyHoldsItsAxisFromTheNextFrame) {
    Down(50, 850);
    EXPECT_TRUE(left->held());
    EXPECT_EQ(early->horizontal.back(), 0);
    EXPECT_EQ(late->horizontal.back(), 0);  // both readers see it in the same frame, the next one
    Step();
    EXPECT_EQ(early->horizontal.back(), -1);
    EXPECT_EQ(late->horizontal.back(), -1);
    Step();
    EXPECT_EQ(late->horizontal.back(), -1);  // held, not a one-frame pulse
    Up(50, 850);
    Step();
    EXPECT_EQ(late->horizontal.back(), 0);
}

TEST_F(ControlPadTest, SlidingAThumbAcrossKeysSwitchesTheAxis) {
    Down(50, 850);
    Move(170, 850);  // onto the right key
    EXPECT_FALSE(left->held());
    EXPECT_TRUE(right->held());
    Step();
    EXPECT_EQ(late->horizontal.back(), 1);
    Move(300, 850);  // off every key
    EXPECT_FALSE(right->held());
    Step();
    EXPECT_EQ(late->horizontal.back(), 0);
    Move(50, 850);  // back onto a key while still down
    Step();
    EXPECT_EQ(late->horizontal.back(), -1);
    Up(50, 850);
}

TEST_F(ControlPadTest, RotateKeyGivesOnePressedFrame) {
    Down(450, 850);
    Step();
    Step();
    Up(450, 850);
    Step();
    const std::vector<bool>& seen = late->jumpDown;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(early->jumpDown, seen);
}

TEST_F(ControlPadTest, HiddenOrLostPointerLetsGo) {
    Down(50, 850);
    Step();
    EXPECT_EQ(late->horizontal.back(), -1);
    pad->SetActive(false);  // a dialog hides the controls while the thumb is down
    Step();
    Step();
    EXPECT_EQ(late->horizontal.back(), 0);
    pad->SetActive(true);
    e.input().SetPointer(50, 850, false);
    Step();

    Down(170, 850);
    Step();
    EXPECT_EQ(late->horizontal.back(), 1);
    e.input().Reset();  // the window lost focus: no release ever comes
    Step();
    Step();
    EXPECT_FALSE(right->held());
    EXPECT_EQ(late->horizontal.back(), 0);
}

}  // namespace uitest
