// Drawing only frames that changed: a frame like the last is neither drawn
// nor presented, and one that differs is drawn with its still front taken
// from a kept picture, to exactly the pixels of a frame drawn from nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DrawFixture.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/sdl/FrameLayer.h"

using namespace engine;

namespace sdltest {
namespace {

// Pixels that differ from column to column and row to row, scaled when drawn,
// so that a picture drawn from a shifted part of itself shows.
engine::Image Gradient(int w, int h) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.at(x, y) = engine::PackArgb(static_cast<uint8_t>(x * 255 / (w - 1)),
                                            static_cast<uint8_t>(y * 255 / (h - 1)),
                                            static_cast<uint8_t>((x + y) * 7), 0xC0);
    return img;
}

int Differences(const engine::Image& a, const engine::Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

class RedrawTest : public DrawFixture {
protected:
    void SetUp() override {
        DrawFixture::SetUp();
        if (IsSkipped()) return;
        atlas.Add("Gradient", Gradient(37, 23));
        atlas.Add("Backdrop", Gradient(64, 96));
        // The same scene drawn from nothing every time, into a surface of its own.
        refSurface.reset(SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888));
        refRenderer.reset(SDL_CreateSoftwareRenderer(refSurface.get()));
        auto scene = sdl::SceneRenderer::Open(*refRenderer, atlas, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        ASSERT_TRUE(scene.renderer) << scene.error;
        reference = std::move(scene.renderer);

        world = &e.CreateObject("Spinner");
        world->transform().localPosition = {-4, 8, 0};
        auto& sr = world->AddComponent<SpriteRenderer>("Gradient");
        sr.width = 2;
        sr.height = 1;
        canvas = &e.CreateObject("Canvas");
        canvas->AddComponent<ui::Canvas>();
        Picture("Backdrop", {0, 0, 540, 960}).color.a = 0.8f;
        GameObject& label = e.CreateObject("Label", canvas);
        label.AddComponent<ui::RectTransform>().SetTopLeft(60, 60, 300, 60);
        text = &label.AddComponent<ui::Text>();
        text->text = "Score 100";
        text->fontSize = 30;
        blink = &Picture("Blink0", {20, 880, 40, 40});
        other = &Picture("Gradient", {400, 700, 50, 30});
        piece = &Picture("Gradient", {101.3f, 200.6f, 74, 46});
        ASSERT_TRUE(Drawn());
    }

    ui::Image& Picture(const char* sprite, ui::Rect r) {
        GameObject& o = e.CreateObject(sprite, canvas);
        o.AddComponent<ui::RectTransform>().SetTopLeft(r.x, r.y, r.width, r.height);
        auto& img = o.AddComponent<ui::Image>();
        img.sprite = sprite;
        return img;
    }
    static ui::RectTransform& At(ui::Image* img) { return *img->gameObject().GetComponent<ui::RectTransform>(); }

    bool Drawn() { return draw->DrawIfChanged(e, sdl::Viewport::Fit(540, 960, 540, 960)); }
    // Long enough unchanged for the back of the world to be kept as a picture,
    // and then the front of the frame (the first picture is in it).
    void Settle() {
        for (int i = 0; i <= 2 * sdl::FrameLayer::kSettleFrames + 1; ++i) Drawn();
    }
    engine::Image Shown() { return sdl::ReadRendererPixels(*renderer); }
    engine::Image FromNothing() {
        reference->Draw(e, sdl::Viewport::Fit(540, 960, 540, 960));
        return sdl::ReadRendererPixels(*refRenderer);
    }
    void Mark() { static_cast<uint32_t*>(surface->pixels)[480 * 540 + 530] = kMark; }
    bool Marked() { return Shown().at(530, 480) == kMark; }
    static constexpr uint32_t kMark = 0xFF123456u;

    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> refSurface;
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> refRenderer;
    std::unique_ptr<sdl::SceneRenderer> reference;
    GameObject* canvas = nullptr;
    GameObject* world = nullptr;
    ui::Text* text = nullptr;
    ui::Image* blink = nullptr;
    ui::Image* other = nullptr;
    ui::Image* piece = nullptr;
};

TEST_F(RedrawTest, AFrameLikeTheLastIsNeitherDrawnNorTouched) {
    Mark();
    EXPECT_FALSE(Drawn());
    EXPECT_FALSE(Drawn());
    EXPECT_TRUE(Marked());
    // Shown again or uncovered: drawn whatever it holds.
    draw->ForgetShownFrame();
    EXPECT_TRUE(Drawn());
    EXPECT_FALSE(Marked());
    EXPECT_EQ(Differences(Shown(), FromNothing()), 0);
}

// After a still spell the front of the frame comes from the kept picture; the
// frame after a change is drawn, to the pixels of one drawn from nothing,
// whichever part of it changed, and then not again.
TEST_F(RedrawTest, AChangeIsDrawnOnceToThePixelsOfAFrameDrawnFromNothing) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the last piece moved by a fraction", [&] { At(piece).anchoredPosition.x += 0.4f; }},
        {"the last piece moved far", [&] { At(piece).anchoredPosition = {300, 500}; }},
        {"two pieces moved at once", [&] {
             At(piece).anchoredPosition.y += 13;
             At(other).anchoredPosition.x -= 9;
         }},
        {"a picture swapped", [&] { blink->sprite = "Blink1"; }},
        {"a piece fainter", [&] { other->color.a = 0.4f; }},
        {"a text changed", [&] { text->text = "Score 1200"; }},
        // Then settled again: as many sprites in the world's picture as before, but another picture.
        {"a world sprite turned", [&] { world->transform().SetRotation(33); }},
        {"a piece hidden", [&] { piece->gameObject().SetActive(false); }},
        {"a piece shown again", [&] { piece->gameObject().SetActive(true); }},
        {"the backdrop tinted", [&] { canvas->transform().children()[0]->GetComponent<ui::Image>()->color.g = 0.5f; }},
        {"the camera's background", [&] { camera->backgroundColor = Color::Rgba8(200, 10, 10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settle();
        c.change();
        EXPECT_TRUE(Drawn());
        EXPECT_EQ(Differences(Shown(), FromNothing()), 0);
        EXPECT_FALSE(Drawn()) << "drawn again with nothing new";
    }
    // The last piece moving on its own leaves everything in front of it in the picture.
    Settle();
    At(piece).anchoredPosition.x += 5;
    EXPECT_TRUE(Drawn());
    EXPECT_GE(draw->layeredCalls(), sdl::FrameLayer::kMinCalls);
    EXPECT_EQ(Differences(Shown(), FromNothing()), 0);
}

TEST_F(RedrawTest, AnEffectPaintedAgainIsDrawnThoughItsCallsAreTheSame) {
    GameObject& o = e.CreateObject("Glow", canvas);
    o.AddComponent<ui::RectTransform>().SetTopLeft(200, 300, 100, 100);
    auto& img = o.AddComponent<ui::Image>();
    img.shader = "Glow";
    const auto paint = [](engine::Image& target, const Material& m) {
        const uint32_t red = m.GetFloat("_Red") > 0.5f ? 0xFFu : 0x00u;
        for (uint32_t& p : target.pixels) p = 0xFF000000u | red << 16;
    };
    draw->effects().Register("Glow", {"_Red"}, paint);
    reference->effects().Register("Glow", {"_Red"}, paint);
    img.material.SetFloat("_Red", 1);
    EXPECT_TRUE(Drawn());
    Settle();  // the glow is in the kept picture now
    img.material.SetFloat("_Red", 0);
    EXPECT_TRUE(Drawn());
    EXPECT_EQ(Shown().at(250, 350), 0xFF000000u);
    EXPECT_EQ(Differences(Shown(), FromNothing()), 0);
}

}  // namespace
}  // namespace sdltest
