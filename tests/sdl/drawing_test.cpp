// What the front end puts on screen, checked pixel by pixel.
#include <gtest/gtest.h>

#include "Assets/Curtain.h"
#include "DrawFixture.h"
#include "Scenes/LevelScreen.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/sdl/Viewport.h"

using namespace engine;

namespace sdltest {
namespace {

// pos, w and h are in world units, with y pointing up. The renderer is returned so that a test can
// tint, disable or turn the sprite after it is made.
engine::SpriteRenderer& Sprite(Engine& e, const char* sprite, Vector3 pos, float w, float h) {
    GameObject& o = e.CreateObject(sprite);
    o.transform().localPosition = pos;
    auto& sr = o.AddComponent<SpriteRenderer>(sprite);
    sr.width = w;
    sr.height = h;
    return sr;
}

// The rectangle is in canvas units from the top left corner, with y pointing down, the opposite of
// the world sprites above.
GameObject& UiImage(Engine& e, GameObject& canvas, ui::Rect r, Color color) {
    GameObject& o = e.CreateObject("Image", &canvas);
    o.AddComponent<ui::RectTransform>().SetTopLeft(r.x, r.y, r.width, r.height);
    o.AddComponent<ui::Image>().color = color;
    return o;
}

GameObject& MakeCanvas(Engine& e, int order) {
    GameObject& c = e.CreateObject("Canvas");
    c.AddComponent<ui::Canvas>().sortingOrder = order;
    return c;
}

}  // namespace

TEST(ViewportFit, LetterboxesAtTheLargestScaleThatFits) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    // The scale is the smaller of w / 540 and h / 960, and each offset is half of what is left
    // over. For 270 x 960 that is min(0.5, 1) = 0.5; the picture is 480 high, so (960 - 480) / 2 =
    // 240 above and below.
    const Case cases[] = {
        {540, 960, 1, 0, 0},        // exact
        {1080, 1920, 2, 0, 0},      // a double-density window
        {1000, 960, 1, 230, 0},     // too wide: bars left and right
        {540, 1200, 1, 0, 120},     // too tall: bars above and below
        {270, 960, 0.5f, 0, 240},
    };
    for (const Case& c : cases) {
        const sdl::Viewport v = sdl::Viewport::Fit(c.w, c.h, 540, 960);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetX, c.offsetX) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetY, c.offsetY) << c.w << "x" << c.h;
        // ToCanvas has to undo both the offset and the scale: the middle of the drawn area comes
        // back as (270, 480) whatever the window size.
        const Vector2 back = v.ToCanvas(v.offsetX + 270 * v.scale, v.offsetY + 480 * v.scale);
        EXPECT_FLOAT_EQ(back.x, 270);
        EXPECT_FLOAT_EQ(back.y, 480);
    }
    EXPECT_FLOAT_EQ(sdl::Viewport::Fit(0, 0, 540, 960).scale, 1);  // a minimised window does not divide by zero
}

TEST_F(DrawFixture, WorldSpritesAtTheirPlaceBackToFrontTurnedAndTinted) {
    // World to pixel is x = 270 + 40 * wx and y = 480 - 40 * wy, so (-5, 8) lands on (70, 160) and
    // (0, -6) on (270, 720).
    Sprite(e, "Red", {0, 0, 0}, 2, 2);            // 80 x 80 around the centre
    Sprite(e, "Green", {0, 0, -1}, 1, 1);         // in front (smaller z), 40 x 40
    Sprite(e, "White", {0, -6, 0}, 4, 1).gameObject().transform().localRotation = 90;  // stands up
    auto& tinted = Sprite(e, "White", {-5, 8, 0}, 1, 1);
    tinted.color = {0, 0, 1, 1};
    auto& hidden = Sprite(e, "Red", {5, 8, 0}, 1, 1);
    hidden.enabled = false;

    const engine::Image img = Frame();
    // The green square reaches 20 pixels from the centre and the red one 40, so the probes at 0,
    // 30 and 50 hit green, red and background in turn.
    EXPECT_EQ(img.at(270, 480), 0xFF00FF00u);        // the front sprite in the middle
    EXPECT_EQ(img.at(270 + 30, 480), 0xFFFF0000u);   // the one behind around it
    EXPECT_EQ(img.at(270 + 50, 480), kBlue);         // background beyond
    // Turned a quarter: tall (160) and thin (40) around (270, 720).
    EXPECT_EQ(img.at(270, 720 - 70), 0xFFFFFFFFu);
    // Without the turn the sprite would reach 80 pixels to each side and cover this point; turned,
    // it reaches only 20.
    EXPECT_EQ(img.at(270 + 40, 720), kBlue);
    EXPECT_EQ(img.at(70, 160), 0xFF0000FFu);         // white tinted blue at world (-5, 8)
    EXPECT_EQ(img.at(470, 160), kBlue);              // disabled: not drawn
}

TEST_F(DrawFixture, AnimatorPicksTheFrameFromGameTime) {
    auto& sr = Sprite(e, "", {0, 0, 0}, 1, 1);
    // The animator's name and the frame number together name the sprite: Blink0 is red and Blink1
    // yellow in the fixture's atlas.
    auto& anim = sr.gameObject().AddComponent<Animator>("Blink");
    anim.frameCount = 2;
    anim.framesPerSecond = 1;
    EXPECT_EQ(Frame().at(270, 480), 0xFFFF0000u);
    // 1.5 seconds at one frame a second is frame 1, so Blink1 shows.
    e.Step(1.5f);
    EXPECT_EQ(Frame().at(270, 480), 0xFFFFFF00u);
    // Speed scales the whole time gone by, with no further step needed: 1.5 * 1 * 3 = 4.5, and
    // frame 4 of a cycle of 2 is frame 0.
    anim.speed = 3;  // four and a half frames in: the first again
    EXPECT_EQ(Frame().at(270, 480), 0xFFFF0000u);
}

TEST_F(DrawFixture, CanvasesDrawOverTheWorldInSortOrder) {
    Sprite(e, "Red", {0, 0, 0}, 4, 4);
    // The canvas with the higher order is made first, so drawing in order of creation would put it
    // underneath and fail the test.
    GameObject& high = MakeCanvas(e, 10);
    GameObject& low = MakeCanvas(e, 0);
    UiImage(e, high, {0, 0, 50, 50}, {1, 1, 0, 1});
    UiImage(e, low, {0, 0, 100, 100}, {0, 1, 0, 1});
    UiImage(e, low, {250, 460, 40, 40}, {0, 0, 0, 1});  // over the world sprite
    GameObject& off = UiImage(e, low, {400, 400, 40, 40}, {1, 1, 1, 1});
    off.SetActive(false);
    const engine::Image img = Frame();
    EXPECT_EQ(img.at(10, 10), 0xFFFFFF00u);   // the higher canvas on top
    EXPECT_EQ(img.at(80, 80), 0xFF00FF00u);
    EXPECT_EQ(img.at(270, 480), 0xFF000000u);
    // The red sprite spans 190 to 350 across and the black image 250 to 290, so x = 300 shows the
    // world beside the image: a canvas covers only what its images cover.
    EXPECT_EQ(img.at(300, 480), 0xFFFF0000u);
    EXPECT_EQ(img.at(420, 420), kBlue);
}

TEST_F(DrawFixture, TextsPutInkInsideTheirRect) {
    GameObject& canvas = MakeCanvas(e, 0);
    GameObject& o = e.CreateObject("Label", &canvas);
    o.AddComponent<ui::RectTransform>().SetTopLeft(100, 100, 340, 80);
    auto& t = o.AddComponent<ui::Text>("HELLO 42");
    t.fontSize = 40;
    t.color = {1, 1, 1, 1};
    const engine::Image img = Frame();
    int inside = 0, outside = 0;
    // Every second pixel each way is sampled. Whatever is not exactly the background counts as
    // ink, so even a faint blended edge outside the rectangle would fail the test.
    for (int y = 0; y < 960; y += 2)
        for (int x = 0; x < 540; x += 2) {
            if (img.at(x, y) == kBlue) continue;
            (ui::Rect{100, 100, 340, 80}.Contains(static_cast<float>(x), static_cast<float>(y)) ? inside : outside)++;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(DrawFixture, CurtainOpenDrawsNothingClosedCoversEverything) {
    GameObject& canvas = MakeCanvas(e, 100);
    GameObject& o = e.CreateObject("Curtain", &canvas);
    o.AddComponent<ui::RectTransform>().Stretch();
    auto& img = o.AddComponent<ui::Image>();
    img.shader = std::string(Scenes::kCurtainEffect);
    img.material.SetFloat("_Smoothing", Assets::kDefaultCurtainSmoothing);
    // The renderer has no curtain effect of its own; without this call the image would be drawn as
    // a plain rectangle and the open curtain would cover the screen.
    draw->effects().Register(Scenes::CurtainEffect());

    img.material.SetFloat("_CutOff", 1.2f);
    engine::Image open = Frame();
    // The cut-off goes below zero by the smoothing value and a margin besides, far enough that no
    // sampled pixel is left bare.
    img.material.SetFloat("_CutOff", -0.1f - Assets::kDefaultCurtainSmoothing - 0.05f);
    engine::Image closed = Frame();
    int openCovered = 0, closedBare = 0;
    for (int y = 0; y < 960; y += 8)
        for (int x = 0; x < 540; x += 8) {
            openCovered += open.at(x, y) != kBlue ? 1 : 0;
            closedBare += closed.at(x, y) == kBlue ? 1 : 0;
        }
    EXPECT_EQ(openCovered, 0);
    EXPECT_EQ(closedBare, 0);
}


TEST_F(DrawFixture, AnEffectIsPaintedFromItsParametersAndOnlyWhenTheyChange) {
    GameObject& canvas = MakeCanvas(e, 0);
    GameObject& o = e.CreateObject("Glow", &canvas);
    o.AddComponent<ui::RectTransform>().Stretch();
    auto& img = o.AddComponent<ui::Image>();
    img.shader = "Glow";
    int paints = 0;
    // The list of names decides what causes a repaint: a change to _Red does, a change to _Other
    // does not. The painter holds a reference to the local paints, so it must not run after the
    // test body has ended.
    draw->effects().Register("Glow", {"_Red"}, [&paints](engine::Image& target, const Material& m) {
        ++paints;
        const uint32_t red = m.GetFloat("_Red") > 0.5f ? 0xFFu : 0x00u;
        // The shift binds tighter than the bitwise or, so red moves into bits 16 to 23 and the
        // alpha byte stays 0xFF.
        for (uint32_t& p : target.pixels) p = 0xFF000000u | red << 16;
    });
    // Each call draws a whole new frame, so a paint count that stays put means the earlier picture
    // was used again, not that nothing was drawn.
    const auto centre = [this] { return Frame().at(270, 480); };

    img.material.SetFloat("_Red", 1);
    EXPECT_EQ(centre(), 0xFFFF0000u);
    img.material.SetFloat("_Other", 3);  // not a parameter of the effect
    EXPECT_EQ(centre(), 0xFFFF0000u);
    EXPECT_EQ(paints, 1);
    img.material.SetFloat("_Red", 0);
    EXPECT_EQ(centre(), 0xFF000000u);
    EXPECT_EQ(paints, 2);

    // Without a painter the name is gone, and the image is a plain white one.
    draw->effects().Register("Glow", {}, nullptr);
    EXPECT_FALSE(draw->effects().Has("Glow"));
    EXPECT_EQ(centre(), 0xFFFFFFFFu);
}

TEST_F(DrawFixture, AnImageNamingNoRegisteredEffectIsDrawnPlain) {
    GameObject& canvas = MakeCanvas(e, 0);
    GameObject& o = e.CreateObject("Curtain", &canvas);
    o.AddComponent<ui::RectTransform>().Stretch();
    auto& img = o.AddComponent<ui::Image>();
    img.shader = std::string(Scenes::kCurtainEffect);  // the backend knows no effect of its own
    img.color = {0, 1, 0, 1};
    // With the effect registered, a cut-off of 1.2 leaves the background bare, as the curtain test
    // above shows. Green here means the unknown name was passed over and the image's own colour
    // used.
    img.material.SetFloat("_CutOff", 1.2f);
    EXPECT_EQ(Frame().at(270, 480), 0xFF00FF00u);
}

}  // namespace sdltest
