// Every text meant to show leaves ink in the window: typed text in a field
// and a name label both clip to their own rect, and the renderer's record of
// what it drew says how much of each reached the output.
#include <gtest/gtest.h>

#include "DrawFixture.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/sdl/TextCheck.h"

using namespace engine;

namespace sdltest {
namespace {

ui::Text& Label(Engine& e, GameObject& parent, const char* name, ui::Rect r, const std::string& content) {
    GameObject& o = e.CreateObject(name, &parent);
    o.AddComponent<ui::RectTransform>().SetTopLeft(r.x, r.y, r.width, r.height);
    auto& t = o.AddComponent<ui::Text>(content);
    t.fontSize = 28;
    t.color = {1, 1, 1, 1};
    t.horizontalAlign = ui::HorizontalAlign::Left;
    return t;
}

// Pixels inside and outside `r` that are not the background.
struct Ink {
    int inside = 0, outside = 0;
};
Ink InkAround(const engine::Image& img, ui::Rect r) {
    Ink ink;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y) == kBlue) continue;
            (r.Contains(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ? ink.inside : ink.outside)++;
        }
    return ink;
}

class TextRecordTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        if (IsSkipped()) return;
        canvas = &e.CreateObject("Canvas");
        canvas->AddComponent<ui::Canvas>();
        draw->RecordTexts(&drawn);
    }
    GameObject* canvas = nullptr;
    std::vector<sdl::SceneRenderer::DrawnText> drawn;
};

// A field with typed text and the signed-in player's name: both kept inside
// their rect, with no clip set before them. Each must show its ink there and
// nowhere else, and the record must say so.
TEST_F(TextRecordTest, ClippedTextsShowInsideTheirRect) {
    struct Case {
        const char* what;
        ui::Rect rect;
        std::string content;
        bool typed;  // through an input field (as a player types), else a plain clipped label
    };
    const Case cases[] = {
        {"typed e-mail", {40, 100, 300, 40}, "player@example.com", true},
        {"typed, wider than its field (the end stays in view)", {40, 200, 160, 40}, "a.very.long.address@example.com", true},
        {"name on the profile card", {40, 300, 300, 40}, "Ada", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<GameObject*> before = canvas->transform().children();
        for (GameObject* child : before) e.Destroy(child);
        e.Step(0);
        ui::Text& t = Label(e, *canvas, "Text", c.rect, "");
        if (c.typed) {
            GameObject& field = e.CreateObject("Field", canvas);
            field.AddComponent<ui::RectTransform>().SetTopLeft(0, 0, 1, 1);
            auto& f = field.AddComponent<ui::InputField>();
            f.textComponent = &t;
            f.SetText(c.content);
        } else {
            t.text = c.content;
            t.clipToRect = true;
        }
        ASSERT_TRUE(t.clipToRect);
        const Ink ink = InkAround(Frame(), c.rect);
        EXPECT_GT(ink.inside, 50);
        EXPECT_EQ(ink.outside, 0);
        EXPECT_EQ(sdl::TextsNotShown(e, drawn).size(), 0u) << sdl::Describe(sdl::TextsNotShown(e, drawn));
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_GT(drawn[0].visiblePixels, 0);
        EXPECT_LE(drawn[0].visiblePixels, static_cast<long>(c.rect.width * c.rect.height));
    }
}

// The check names what is meant to show and does not; a text hidden on
// purpose (fully transparent, switched off, on a hidden panel) is left alone.
TEST_F(TextRecordTest, TheCheckNamesTextsThatLeaveNoInkInTheWindow) {
    Label(e, *canvas, "Shown", {40, 100, 300, 40}, "Play");
    Label(e, *canvas, "OffTheRight", {600, 100, 200, 40}, "Versus");  // wholly outside the 540-wide window
    Label(e, *canvas, "HalfOut", {460, 160, 200, 40}, "Settings");     // partly in: its start shows
    Label(e, *canvas, "Faded", {40, 200, 300, 40}, "Loading").color.a = 0;
    Label(e, *canvas, "Off", {40, 260, 300, 40}, "Resume").enabled = false;
    Label(e, *canvas, "Blank", {40, 320, 300, 40}, "");
    GameObject& panel = e.CreateObject("Panel", canvas);
    panel.AddComponent<ui::RectTransform>().SetTopLeft(0, 0, 540, 960);
    Label(e, panel, "OnHiddenPanel", {40, 380, 300, 40}, "Delete account");
    panel.SetActive(false);
    Frame();
    const std::vector<sdl::UnseenText> unseen = sdl::TextsNotShown(e, drawn);
    ASSERT_EQ(unseen.size(), 1u) << sdl::Describe(unseen);
    EXPECT_EQ(unseen[0].object, "Canvas/OffTheRight");
    EXPECT_EQ(unseen[0].content, "Versus");
    EXPECT_EQ(unseen[0].visiblePixels, 0);

    // Off by default: a renderer asked for no record leaves the list alone.
    draw->RecordTexts(nullptr);
    drawn.clear();
    Frame();
    EXPECT_TRUE(drawn.empty());
}

}  // namespace
}  // namespace sdltest
