// The level's layout at the window shapes players have: every part of the
// HUD, the field and the touch pad inside the window and clear of each
// other, the backdrop to every edge, and a tall window's room given to a
// larger field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "Scripts/level_screen/PortraitLayout.h"
#include "Scripts/playfield/ClearEffects.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace {

using engine::ui::Rect;

struct Shape {
    int width, height;
};

// What a window of that size shows, in canvas units: the canvas at the
// largest scale that fits, centred, and the room beside it.
Rect ViewOf(Shape s) {
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    const float scale = std::min(w / 540, h / 960);
    const float vw = w / scale, vh = h / scale;
    return {-(vw - 540) / 2, -(vh - 960) / 2, vw, vh};
}

std::string Name(Shape s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

bool Inside(const Rect& r, const Rect& in) {
    constexpr float e = 0.01f;
    return r.x >= in.x - e && r.y >= in.y - e && r.right() <= in.right() + e && r.bottom() <= in.bottom() + e;
}
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}
Rect Union(const Rect& a, const Rect& b) {
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

struct Part {
    std::string name;
    Rect rect;
};

class LevelLayout {
public:
    explicit LevelLayout(ScreenLevel& lv) : lv_(lv) {}

    void Show(Shape s) {
        lv_.engine->SetViewArea(ViewOf(s));
        lv_.Run(2);
    }
    // Where a world sprite shows on the canvas, through the level's camera.
    Rect OfSprite(const engine::GameObject& o) const {
        const auto* sr = o.GetComponent<engine::SpriteRenderer>();
        const engine::Camera* cam = engine::Camera::main(*lv_.engine);
        if (!sr || !cam) return {};
        const float ppu = cam->PixelsPerUnit(engine::ui::Canvas::kHeight);
        const engine::Vector3 scale = o.transform().localScale;
        const float w = sr->width * std::fabs(scale.x) * ppu, h = sr->height * std::fabs(scale.y) * ppu;
        const engine::Vector2 c = ClearEffects::CanvasPoint(*lv_.engine, o.transform().position());
        return {c.x - w / 2, c.y - h / 2, w, h};
    }
    Rect OfWidget(const std::string& path) const {
        const engine::GameObject* o = lv_.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<engine::ui::RectTransform>()->CanvasRect() : Rect{};
    }
    // The groups a player reads apart: each must stay clear of the others.
    std::vector<Part> Parts() const {
        std::vector<Part> parts;
        for (const char* name : {"ScoreCaption", "ScoreNumbersBlock", "MenuButton", "SettingsButton", "NextCaption",
                                 "VirusLevelBlock", "SpeedBlock", "VirusCaption"})
            parts.push_back({name, OfWidget(std::string("Canvas/") + name)});
        parts.push_back({"touch pad", OfWidget("ControlsCanvas/Controls")});
        parts.push_back({"field", OfSprite(*lv_.Find("GameField/FieldFrame"))});
        parts.push_back({"next pill", OfSprite(*lv_.engine->Find("PreviewBox"))});
        for (const char* colour : {"Red", "Blue", "Yellow", "Purple", "Orange", "Green"}) {
            const engine::GameObject* icon = lv_.Find(std::string("VirusPack/") + colour + "Big");
            if (!icon || !icon->activeInHierarchy()) continue;
            const engine::GameObject* ones = icon->transform().Find(std::string(colour) + "SecondNumber");
            parts.push_back({std::string(colour) + " counter", Union(OfSprite(*icon), OfSprite(*ones))});
        }
        return parts;
    }
    std::vector<Rect> Backdrops() const {
        std::vector<Rect> out;
        for (const engine::SpriteRenderer* sr : lv_.engine->FindObjectsOfType<engine::SpriteRenderer>())
            if (sr->gameObject().name.rfind("Backdrop", 0) == 0) out.push_back(OfSprite(sr->gameObject()));
        return out;
    }

private:
    ScreenLevel& lv_;
};

const Shape kShapes[] = {{540, 960},  {390, 844},  {360, 800},  {1080, 1920}, {800, 600},
                         {1920, 1080}, {2560, 1080}, {1080, 2400}, {768, 1024}};

}  // namespace

// At every shape: each group inside the window and clear of every other,
// and the backdrop under every point of the window (its corners and edges
// included), with three counters and with six.
TEST(LevelLayout, EveryPartIsInsideTheWindowApartFromTheOthersOverTheBackdrop) {
    for (const bool six : {false, true}) {
        ScreenLevel lv(ScreenOptions::Settings(3, 1, six));
        lv.Run(2);
        LevelLayout layout(lv);
        for (const Shape s : kShapes) {
            layout.Show(s);
            const Rect view = ViewOf(s);
            const std::vector<Part> parts = layout.Parts();
            for (size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(Inside(parts[i].rect, view)) << Name(s) << ": " << parts[i].name << " outside";
                for (size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(Overlap(parts[i].rect, parts[j].rect))
                        << Name(s) << ": " << parts[i].name << " over " << parts[j].name;
            }
            const std::vector<Rect> backdrops = layout.Backdrops();
            for (int gx = 0; gx <= 8; ++gx) {
                for (int gy = 0; gy <= 8; ++gy) {
                    const float x = std::min(view.x + view.width * static_cast<float>(gx) / 8, view.right() - 0.5f);
                    const float y = std::min(view.y + view.height * static_cast<float>(gy) / 8, view.bottom() - 0.5f);
                    EXPECT_TRUE(std::any_of(backdrops.begin(), backdrops.end(),
                                            [&](const Rect& r) { return r.Contains(x, y); }))
                        << Name(s) << ": no backdrop at " << x << ", " << y;
                }
            }
        }
    }
}

// A phone held upright gives its height to the game: the score and the
// buttons at the top edge, the pad at the bottom one, and a field larger
// than the canvas alone would show it.
TEST(LevelLayout, ATallWindowsHeightGoesToALargerField) {
    ScreenLevel lv;
    lv.Run(2);
    LevelLayout layout(lv);
    layout.Show({540, 960});
    const Rect built = layout.OfSprite(*lv.Find("GameField/FieldFrame"));
    for (const Shape s : {Shape{390, 844}, Shape{360, 800}}) {
        layout.Show(s);
        const Rect view = ViewOf(s);
        const Rect field = layout.OfSprite(*lv.Find("GameField/FieldFrame"));
        EXPECT_GT(field.height, built.height * 1.05f) << Name(s);
        EXPECT_NEAR(field.x + field.width / 2, 270, 0.01f) << Name(s);
        EXPECT_LT(layout.OfWidget("Canvas/ScoreCaption").y - view.y, 30) << Name(s);
        EXPECT_LT(layout.OfWidget("Canvas/MenuButton").y - view.y, 30) << Name(s);
        EXPECT_NEAR(layout.OfWidget("ControlsCanvas/Controls").bottom(), view.bottom(), 0.01f) << Name(s);
        // The counters under the field, the level and speed beside the next pill.
        EXPECT_GT(layout.OfSprite(*lv.Find("VirusPack/RedBig")).y, field.bottom()) << Name(s);
        EXPECT_LT(layout.OfWidget("Canvas/VirusLevelBlock").bottom(), field.y) << Name(s);
    }
    // Back to the canvas's own shape, everything is where the scene built it.
    layout.Show({540, 960});
    EXPECT_EQ(layout.OfSprite(*lv.Find("GameField/FieldFrame")), built);
    EXPECT_EQ(layout.OfWidget("Canvas/ScoreCaption"), (Rect{18, 8, 168, 30}));
    EXPECT_EQ(layout.OfWidget("ControlsCanvas/Controls"), (Rect{0, 842, 540, 118}));
    EXPECT_EQ(layout.OfWidget("Canvas/VirusLevelBlock"), (Rect{4, 196, 86, 76}));
}

// A restart brings a new camera and a new pad: both take the tall layout at
// once, and the kept HUD is not moved a second time.
TEST(LevelLayout, ARestartedLevelKeepsTheTallLayout) {
    ScreenLevel lv;
    lv.Run(2);
    LevelLayout layout(lv);
    layout.Show({390, 844});
    const Rect field = layout.OfSprite(*lv.Find("GameField/FieldFrame"));
    const Rect score = layout.OfWidget("Canvas/ScoreCaption");
    const Rect pad = layout.OfWidget("ControlsCanvas/Controls");
    const Rect counter = layout.OfSprite(*lv.Find("VirusPack/RedBig"));
    lv.ui().ReLoadLevel();
    lv.Run(3);
    ASSERT_NE(lv.Find("GameField/FieldFrame"), nullptr);
    EXPECT_EQ(layout.OfSprite(*lv.Find("GameField/FieldFrame")), field);
    EXPECT_EQ(layout.OfWidget("Canvas/ScoreCaption"), score);
    EXPECT_EQ(layout.OfWidget("ControlsCanvas/Controls"), pad);
    EXPECT_EQ(layout.OfSprite(*lv.Find("VirusPack/RedBig")), counter);
}

// The fit itself: none below the height the stack needs at full size, a
// zoom that fills the height up to its limit, and the spare height of a
// taller window shared above and below.
TEST(LevelLayout, TheTallFitStartsWhereTheStackFitsAndStopsAtItsLimit) {
    const PortraitLayout::Metrics m;
    EXPECT_FALSE(PortraitLayout::FitFor(ViewOf({540, 960}), m).portrait);
    EXPECT_FALSE(PortraitLayout::FitFor(ViewOf({540, 1040}), m).portrait);
    const PortraitLayout::Fit phone = PortraitLayout::FitFor(ViewOf({390, 844}), m);
    ASSERT_TRUE(phone.portrait);
    EXPECT_GT(phone.zoom, 1.05f);
    const float bottom = phone.underFieldTop + m.underField;
    EXPECT_NEAR(bottom, ViewOf({390, 844}).bottom() - m.bottomBand, 0.01f);
    const Rect tall = ViewOf({300, 1000});
    const PortraitLayout::Fit capped = PortraitLayout::FitFor(tall, m);
    EXPECT_FLOAT_EQ(capped.zoom, m.maxZoom);
    const float above = capped.nextRowTop - (tall.y + m.topBand);
    const float below = tall.bottom() - m.bottomBand - (capped.underFieldTop + m.underField);
    EXPECT_NEAR(above, below, 0.01f);
    EXPECT_GT(above, 0);
}
