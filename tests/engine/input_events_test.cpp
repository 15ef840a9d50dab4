// Input fed as device events between frames: what each frame then reads.
// A frame takes one press of a key; a press counts as held for its frame;
// nothing fed is lost, however many presses come before one frame.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

using namespace engine;

namespace {

// What a component saw of one key or button in one frame: "H" held, "P"
// pressed this frame, "R" repeated, "-" nothing.
std::string Look(bool held, bool pressed, bool repeated = false) {
    std::string s;
    if (held) s += 'H';
    if (pressed) s += 'P';
    if (repeated) s += 'R';
    return s.empty() ? "-" : s;
}

struct Reader : Component {
    std::vector<std::string> space, left, jump;
    std::vector<float> horizontal;
    void Update() override {
        const Input& in = engine().input();
        left.push_back(Look(in.GetKey(Key::Left), in.GetKeyDown(Key::Left)));
        space.push_back(Look(in.GetKey(Key::Space), in.GetKeyDown(Key::Space),
                             in.GetKeyRepeat(Key::Space) && !in.GetKeyDown(Key::Space)));
        jump.push_back(Look(in.GetButton("Jump"), in.GetButtonDown("Jump")));
        horizontal.push_back(in.GetAxis("Horizontal"));
        // The same read by the kept names, which the pill asks every frame.
        namedJumpDown.push_back(in.GetButtonDown(Input::Named::Jump) == in.GetButtonDown("Jump"));
        namedAxes.push_back(in.GetAxis(Input::Named::Horizontal) == in.GetAxis("Horizontal") &&
                            in.GetAxis(Input::Named::Vertical) == in.GetAxis("Vertical"));
    }
    std::vector<bool> namedJumpDown, namedAxes;
};

using Feed = std::function<void(Input&)>;

void Taps(Input& in, int n) {
    for (int i = 0; i < n; ++i) {
        in.SetKey(Key::Space, true);
        in.SetKey(Key::Space, false);
    }
}

// Steps `frames` frames, feeding before frame f what feeds[f] gives.
Reader& Play(Engine& e, const std::map<int, Feed>& feeds, int frames) {
    auto& r = e.CreateObject("reader").AddComponent<Reader>();
    for (int f = 1; f <= frames; ++f) {
        if (auto it = feeds.find(f); it != feeds.end()) it->second(e.input());
        e.Step(1.0f / 60);
    }
    return r;
}

std::vector<std::string> Repeat(const std::string& s, int n) { return std::vector<std::string>(n, s); }

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(InputEvents, KeysAreTakenOnePressAFrameInOrderAndHeldForTheirFrame) {
    struct Case {
        const char* what;
        std::map<int, Feed> feeds;
        std::vector<std::string> space;  // frame by frame
    };
    const Case cases[] = {
        {"a press and its release before one frame", {{1, [](Input& in) { Taps(in, 1); }}}, {"HP", "-", "-"}},
        {"a key held over frames is one press",
         {{1, [](Input& in) { in.SetKey(Key::Space, true); }}},
         {"HP", "H", "H"}},
        {"ten taps before one frame are ten presses in ten frames",
         {{1, [](Input& in) { Taps(in, 10); }}},
         Join(Repeat("HP", 10), {"-", "-"})},
        {"five taps before each of two frames still make ten",
         {{1, [](Input& in) { Taps(in, 5); }}, {2, [](Input& in) { Taps(in, 5); }}},
         Join(Repeat("HP", 10), {"-"})},
        {"a release and a new press of a held key is a new press",
         {{1, [](Input& in) { in.SetKey(Key::Space, true); }},
          {3,
           [](Input& in) {
               in.SetKey(Key::Space, false);
               in.SetKey(Key::Space, true);
           }}},
         {"HP", "H", "HP", "H"}},
        {"a release alone takes effect in the next frame",
         {{1, [](Input& in) { in.SetKey(Key::Space, true); }}, {3, [](Input& in) { in.SetKey(Key::Space, false); }}},
         {"HP", "H", "-"}},
        {"a device repeat shows in its frame only",
         {{1, [](Input& in) { in.SetKey(Key::Space, true); }}, {2, [](Input& in) { in.RepeatKey(Key::Space); }}},
         {"HP", "HR", "H"}},
    };
    for (const Case& c : cases) {
        Engine e;
        Reader& r = Play(e, c.feeds, static_cast<int>(c.space.size()));
        EXPECT_EQ(r.space, c.space) << c.what;
        EXPECT_EQ(e.input().waitingEvents(), 0u) << c.what;
    }
}

TEST(InputEvents, ButtonsAndAxesQueueTheSameWay) {
    Engine e;
    const Reader& r = Play(e,
                          {{1,
                            [](Input& in) {
                                in.PressButton("Jump");  // a one-frame press that holds nothing
                                in.PressButton("Jump");
                                in.SetAxis("Horizontal", -1);  // a d-pad tap under a frame
                                in.SetAxis("Horizontal", 0);
                            }},
                           {4,
                            [](Input& in) {
                                in.SetButton("Jump", true);
                                in.SetButton("Jump", false);
                                in.SetAxis("Horizontal", 0.5f);  // a stick moving on is no new press
                                in.SetAxis("Horizontal", 1);
                            }}},
                          5);
    // The second "Jump" waits a frame, and the axis tap waits behind it.
    EXPECT_EQ(r.jump, (std::vector<std::string>{"P", "P", "-", "HP", "-"}));
    EXPECT_EQ(r.horizontal, (std::vector<float>{0, -1, 0, 0, 1}));
    EXPECT_EQ(r.namedJumpDown, std::vector<bool>(5, true));
    EXPECT_EQ(r.namedAxes, std::vector<bool>(5, true));
}

TEST(InputEvents, TheKeptNamesReadWhatTheNamesRead) {
    // Asked before anything is fed, after a feed, across the frame's end, after a reset.
    Input in;
    EXPECT_EQ(in.GetAxis(Input::Named::Vertical), 0.0f);
    EXPECT_FALSE(in.GetButtonDown(Input::Named::Jump));
    in.SetAxis("Vertical", -1);
    in.PressButton("Jump");
    EXPECT_EQ(in.GetAxis(Input::Named::Vertical), -1.0f);
    EXPECT_TRUE(in.GetButtonDown(Input::Named::Jump));
    in.UsePresses();
    EXPECT_FALSE(in.GetButtonDown(Input::Named::Jump));  // a widget took the press
    in.EndFrame();
    EXPECT_FALSE(in.GetButtonDown(Input::Named::Jump));
    EXPECT_EQ(in.GetAxis(Input::Named::Vertical), -1.0f);  // an axis holds where it was left
    in.PressButton("Jump");
    EXPECT_TRUE(in.GetButtonDown(Input::Named::Jump));
    in.Reset();
    EXPECT_EQ(in.GetAxis(Input::Named::Vertical), 0.0f);
    EXPECT_FALSE(in.GetButtonDown(Input::Named::Jump));
    EXPECT_EQ(in.GetAxis(Input::Named::Horizontal), in.GetAxis("Horizontal"));
}

TEST(InputEvents, OnScreenControlsQueuedInAFrameArriveInTheNextOnesInOrder) {
    Engine e;
    struct Pad : Component {
        void Update() override {
            if (engine().frameCount() != 1) return;
            engine().input().QueueAxis("Horizontal", -1);  // pressed and let go inside one frame
            engine().input().QueueAxis("Horizontal", 0);
            engine().input().QueueButton("Jump", true);
            engine().input().QueueButton("Jump", false);
        }
    };
    e.CreateObject("pad").AddComponent<Pad>();
    const Reader& r = Play(e, {}, 4);
    EXPECT_EQ(r.horizontal, (std::vector<float>{0, -1, 0, 0}));
    EXPECT_EQ(r.jump, (std::vector<std::string>{"-", "-", "HP", "-"}));
}

TEST(InputEvents, AnotherKeysTapWaitsItsTurnSoTheOrderHolds) {
    // Left tapped, then Space, both before one frame: Space comes second.
    Engine e;
    const Reader& r = Play(e,
                           {{1,
                             [](Input& in) {
                                 in.SetKey(Key::Left, true);
                                 in.SetKey(Key::Left, false);
                                 Taps(in, 1);
                             }}},
                           3);
    EXPECT_EQ(r.left, (std::vector<std::string>{"HP", "-", "-"}));
    EXPECT_EQ(r.space, (std::vector<std::string>{"-", "HP", "-"}));
}

TEST(InputEvents, APressAWidgetUsedIsTheWidgetsAloneAndSoAreThoseWaitingBehindIt) {
    struct Menu : Component {
        void Update() override {
            if (engine().input().GetKeyDown(Key::Space)) engine().input().UsePresses();
        }
    };
    struct Case {
        const char* what;
        bool inFrame;     // the widget acts in the frame (else a scripted click before it)
        bool pressAfter;  // one more tap comes after the widget acted
        std::vector<std::string> space;
    };
    const Case cases[] = {
        {"a menu in the frame", true, false, {"H", "-", "-"}},
        {"a click before the frame", false, false, {"H", "-", "-"}},
        {"a tap after the click is the game's", false, true, {"H", "HP", "-"}},
    };
    for (const Case& c : cases) {
        Engine e;
        if (c.inFrame) e.CreateObject("menu").AddComponent<Menu>();  // updates before the reader
        const Reader& r = Play(e,
                               {{1,
                                 [&](Input& in) {
                                     Taps(in, 3);  // the first is the widget's, the others were made before it acted
                                     in.PressButton("Jump");
                                     in.SetKey(Key::Left, true);  // a key pressed on the way stays held, unpressed
                                     if (!c.inFrame) in.UsePresses();
                                     if (c.pressAfter) Taps(in, 1);
                                 }}},
                               3);
        EXPECT_EQ(r.space, c.space) << c.what;
        EXPECT_EQ(r.jump, (std::vector<std::string>{"-", "-", "-"})) << c.what;
        EXPECT_EQ(r.left, (std::vector<std::string>{"-", "H", "H"})) << c.what;
    }
}

TEST(InputEvents, LosingFocusDropsWhatWaitsAndAFloodIsBounded) {
    Engine e;
    e.input().SetKey(Key::Space, true);
    e.Step(1.0f / 60);
    Taps(e.input(), 3);
    e.input().Reset();
    EXPECT_EQ(e.input().waitingEvents(), 0u);
    EXPECT_FALSE(e.input().GetKey(Key::Space));
    e.Step(1.0f / 60);
    EXPECT_FALSE(e.input().GetKeyDown(Key::Space));

    // A key flooded far faster than frames: the backlog stays bounded and
    // the key ends up released, as the device left it.
    Taps(e.input(), 1000);
    EXPECT_LE(e.input().waitingEvents(), Input::kMaxWaiting);
    int presses = 0;
    for (int f = 0; f < 200; ++f) {
        e.Step(1.0f / 60);
        if (e.input().GetKeyDown(Key::Space)) ++presses;
    }
    EXPECT_LE(presses, static_cast<int>(Input::kMaxWaiting));
    EXPECT_GT(presses, 10);
    EXPECT_FALSE(e.input().GetKey(Key::Space));
    EXPECT_EQ(e.input().waitingEvents(), 0u);
}
