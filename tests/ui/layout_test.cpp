// Where widgets sit, and the order canvases and widgets draw and take the pointer in.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/Text.h"

using namespace engine;
using namespace engine::ui;

// Canvas coordinates run right and down from the top left. The parent covers x 100 to 400 and y
// 200 to 600, and each expected rect follows from that.
TEST(RectTransformLayout, SchemesGiveTheExpectedRects) {
    Engine e;
    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& parent = e.CreateObject("Parent", &canvas);
    auto& prt = parent.AddComponent<RectTransform>();
    prt.SetTopLeft(100, 200, 300, 400);
    GameObject& child = e.CreateObject("Child", &parent);
    auto& crt = child.AddComponent<RectTransform>();

    struct Case {
        const char* name;
        std::function<void(RectTransform&)> set;
        Rect expected;
    };
    // Centred: the parent's middle is (250, 400), less half of 100 x 50 gives (200, 375). Corner:
    // (400, 600) moved by -10 is (390, 590), and a pivot of (1, 1) puts the 40 x 20 box up and
    // left of it, at (350, 570). Insets are left, top, right, bottom: the width is 300 - 10 - 30 =
    // 260 and the height 400 - 20 - 40 = 340.
    const Case cases[] = {
        {"top-left", [](RectTransform& r) { r.SetTopLeft(10, 20, 30, 40); }, {110, 220, 30, 40}},
        {"centred", [](RectTransform& r) { r.SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, 100, 50); },
         {200, 375, 100, 50}},
        {"bottom-right corner, moved in",
         [](RectTransform& r) { r.SetAnchored({1, 1}, {1, 1}, {-10, -10}, 40, 20); },
         {350, 570, 40, 20}},
        {"stretched with insets", [](RectTransform& r) { r.Stretch(10, 20, 30, 40); }, {110, 220, 260, 340}},
        {"horizontal stretch, fixed height",
         [](RectTransform& r) {
             // Where the anchors span an axis, sizeDelta adds to the parent's size: 300 + 0 wide.
             // Where they meet, it is the size itself: 60 high, starting at 200 + 5.
             r.anchorMin = {0, 0};
             r.anchorMax = {1, 0};
             r.pivot = {0, 0};
             r.anchoredPosition = {0, 5};
             r.sizeDelta = {0, 60};
         },
         {100, 205, 300, 60}},
    };
    for (const Case& c : cases) {
        // All cases share one child, so its fields are reset to keep a case from leaning on values
        // the one before left behind.
        crt.anchorMin = crt.anchorMax = crt.pivot = {0.5f, 0.5f};
        crt.anchoredPosition = {0, 0};
        crt.sizeDelta = {0, 0};
        c.set(crt);
        EXPECT_EQ(crt.CanvasRect(), c.expected) << c.name;
    }
}

TEST(RectTransformLayout, ScaleShrinksAboutThePivotAndCarriesChildren) {
    Engine e;
    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& box = e.CreateObject("Box", &canvas);
    // Unscaled, the box is centred on (100, 100) and covers 50 to 150 on both axes. Half scale
    // about the centred pivot leaves 75 to 125, and the stretched child must fill that same
    // smaller rect.
    box.AddComponent<RectTransform>().SetAnchored({0, 0}, {0.5f, 0.5f}, {100, 100}, 100, 100);
    box.transform().localScale = {0.5f, 0.5f, 1};
    GameObject& inner = e.CreateObject("Inner", &box);
    inner.AddComponent<RectTransform>().Stretch();
    EXPECT_EQ(box.GetComponent<RectTransform>()->CanvasRect(), (Rect{75, 75, 50, 50}));
    EXPECT_EQ(inner.GetComponent<RectTransform>()->CanvasRect(), (Rect{75, 75, 50, 50}));
}

TEST(RectTransformLayout, ObjectsWithoutARectPassTheirParentsRectThrough) {
    Engine e;
    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& group = e.CreateObject("Group", &canvas);  // a plain grouping object
    GameObject& w = e.CreateObject("W", &group);
    w.AddComponent<RectTransform>().Stretch(10, 10, 10, 10);
    // The rect comes from the 540 x 960 canvas, passed through the group: 540 - 20 = 520 and 960 -
    // 20 = 940.
    EXPECT_EQ(w.GetComponent<RectTransform>()->CanvasRect(), (Rect{10, 10, 520, 940}));
}

// The walk gives drawing order, back to front. A and B tie on order 0, so the one created first
// comes first; Top has order 10 and comes last although it was created before them.
TEST(CanvasWalk, CanvasesBySortOrderThenCreationAndWidgetsParentsFirst) {
    Engine e;
    auto canvasAt = [&](const char* name, int order) -> GameObject& {
        GameObject& c = e.CreateObject(name);
        c.AddComponent<Canvas>().sortingOrder = order;
        return c;
    };
    GameObject& top = canvasAt("Top", 10);
    GameObject& a = canvasAt("A", 0);
    GameObject& b = canvasAt("B", 0);
    GameObject& a1 = e.CreateObject("a1", &a);
    GameObject& a1x = e.CreateObject("a1x", &a1);
    GameObject& a2 = e.CreateObject("a2", &a);
    GameObject& hidden = e.CreateObject("hidden", &a);
    e.CreateObject("hiddenChild", &hidden);
    // An inactive object takes its whole subtree out of the walk.
    hidden.SetActive(false);
    GameObject& nested = e.CreateObject("Nested", &b);
    nested.AddComponent<Canvas>().sortingOrder = 99;  // only part of B
    GameObject& off = canvasAt("Off", 5);
    // A disabled canvas is left out too, though its object is still active.
    off.GetComponent<Canvas>()->enabled = false;

    std::vector<std::string> names;
    for (const UiNode& n : WalkCanvases(e)) names.push_back(n.object->name);
    // Depth first: a1x follows its parent a1 before the sibling a2. Nested comes straight after B
    // and ahead of Top, so its own 99 does not count.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a1", "a1x", "a2", "B", "Nested", "Top"}));
    (void)top;
    (void)a1x;
    (void)a2;
}

namespace uitest {

TEST_F(UiFixture, TopMostWidgetTakesThePointerAndBlockersBlock) {
    int under = 0, over = 0, high = 0;
    MakeButton("Under", 0, 0, 200, 200, &under);
    MakeButton("Over", 50, 50, 100, 100, &over);  // a later sibling draws, and is hit, on top
    // (60, 60) lies in both buttons, while (10, 10) further down lies only in Under.
    Click(60, 60);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Click(10, 10);
    EXPECT_EQ(under, 1);

    // A label does not take the pointer.
    Widget("Label", 0, 0, 200, 200).AddComponent<Text>("hello");
    Click(10, 10);
    EXPECT_EQ(under, 2);

    // A transparent backdrop on a higher canvas blocks what is under it.
    GameObject& dialog = e.CreateObject("Dialog");
    dialog.AddComponent<Canvas>().sortingOrder = 5;
    // The backdrop fills the canvas and is made before Ok, so Ok lies above it and can still be
    // clicked.
    GameObject& shade = Widget("Shade", 0, 0, 540, 960, &dialog);
    shade.AddComponent<Image>().color = {0, 0, 0, 0};
    MakeButton("Ok", 0, 0, 100, 100, &high, &dialog);
    Click(60, 60);
    EXPECT_EQ(over, 1);
    EXPECT_EQ(high, 1);
    Click(150, 150);
    EXPECT_EQ(under, 2);
    dialog.SetActive(false);
    // The point is on Over's right and bottom edges (50 + 100), which do not count as inside, so
    // the click reaches Under.
    Click(150, 150);
    EXPECT_EQ(under, 3);
}

TEST_F(UiFixture, NonInteractableButtonBlocksButTakesNothing) {
    int under = 0, locked = 0;
    MakeButton("Under", 0, 0, 200, 200, &under);
    auto& b = MakeButton("Locked", 0, 0, 100, 100, &locked);
    b.interactable = false;
    // Both buttons cover this point. The locked one is still the widget hit, so the click must not
    // fall through to Under.
    Click(50, 50);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(under, 0);
    b.interactable = true;
    Click(50, 50);
    EXPECT_EQ(locked, 1);
}

TEST_F(UiFixture, OnlyOneEventSystemWorks) {
    auto& second = e.CreateObject("Second").AddComponent<EventSystem>();
    int clicks = 0;
    MakeButton("B", 0, 0, 100, 100, &clicks);
    Click(50, 50);
    // Two systems both handling the click would have counted 2.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::current.get(), events);
    // With the first gone, the other takes over.
    e.Destroy(&events->gameObject());
    // A frame must pass for the second system to take over before the next click. The fixture's
    // events pointer is not to be used from here on.
    Step();
    Click(50, 50);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(EventSystem::current.get(), &second);
}

}  // namespace uitest

TEST(CameraMapping, WorldAndScreenMeetAtTheCameraCentre) {
    Engine e;
    GameObject& o = e.CreateObject("Camera");
    auto& cam = o.AddComponent<Camera>();
    cam.orthographicSize = 12;
    o.transform().localPosition = {1, 2, -10};
    // orthographicSize is half the height seen: 960 pixels over 24 units make 40 pixels per unit.
    // The point one unit right and up of the centre (270, 480) therefore lands on (310, 440).
    EXPECT_FLOAT_EQ(cam.PixelsPerUnit(960), 40);
    const Vector2 centre = cam.WorldToScreen({1, 2, 0}, 540, 960);
    EXPECT_FLOAT_EQ(centre.x, 270);
    EXPECT_FLOAT_EQ(centre.y, 480);
    const Vector2 up = cam.WorldToScreen({2, 3, 0}, 540, 960);  // world up is screen up
    EXPECT_FLOAT_EQ(up.x, 310);
    EXPECT_FLOAT_EQ(up.y, 440);
    const Vector3 back = cam.ScreenToWorld(up, 540, 960);
    EXPECT_FLOAT_EQ(back.x, 2);
    EXPECT_FLOAT_EQ(back.y, 3);

    auto& second = e.CreateObject("Second").AddComponent<Camera>();
    // With neither depth set, the camera created first is the main one; after that the lower depth
    // wins, as long as its object is active.
    EXPECT_EQ(Camera::main(e), &cam);
    second.depth = -1;
    EXPECT_EQ(Camera::main(e), &second);
    second.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(e), &cam);
}
