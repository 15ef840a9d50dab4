#pragma once
// Draws what the engine holds onto an SDL renderer, reading only:
//   1. the main camera's background, over the letterboxed canvas area
//      (the bars outside it are black);
//   2. the world: every active, enabled SpriteRenderer through the camera,
//      back to front by depth (z: smaller is in front), then sortingOrder
//      (higher later), then creation order; turned about the view axis,
//      tinted, and showing its object's Animator frame when there is one;
//   3. the canvases in sort order, each widget in hierarchy order: images
//      (sprite, nine-slice, plain colour or an effect), texts, the caret of
//      a focused input field, a ring around the widget with the keyboard
//      or gamepad focus.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/ui/Rect.h"
#include "platform/sdl/DrawList.h"
#include "platform/sdl/FrameLayer.h"
#include "platform/sdl/ImageEffects.h"
#include "platform/sdl/SpriteTextures.h"
#include "platform/sdl/TextTextures.h"
#include "platform/sdl/Viewport.h"
#include "platform/sdl/WorldLayer.h"

namespace engine {
class Engine;
class SpriteRenderer;
namespace ui {
class Image;
class Text;
class InputField;
}  // namespace ui
}  // namespace engine

namespace sdl {

class SceneRenderer {
public:
    struct OpenResult {
        std::unique_ptr<SceneRenderer> renderer;
        std::string error;
    };
    static OpenResult Open(SDL_Renderer& renderer, const engine::SpriteAtlas& atlas, const std::string& fontPath,
                           const std::string& boldFontPath);

    // Draws one frame over the whole output (does not present).
    void Draw(const engine::Engine& engine, const Viewport& viewport);
    // Draws the frame only when it would differ from the one drawn last (other
    // calls, or a texture painted again); false when nothing was drawn (the
    // output must still hold the last frame: a window's does until it is
    // exposed or resized, see ForgetShownFrame). The calls at the front that
    // have stayed the same a while are drawn as one kept picture (FrameLayer).
    bool DrawIfChanged(const engine::Engine& engine, const Viewport& viewport);

    // The renderer's targets lost their contents (SDL_RENDER_TARGETS_RESET),
    // or the window's did: the next frame is drawn whatever it holds.
    void InvalidateCaches() {
        world_.Invalidate();
        frameLayer_.Reset();
        shown_ = false;
    }
    void ForgetShownFrame() { shown_ = false; }
    // How many leading calls the last frame drawn by DrawIfChanged took from the kept picture.
    size_t layeredCalls() const { return layeredCalls_; }

    // What one text put on the output: its glyph picture's pixels left inside
    // the clip and the output (0: drawn where nothing of it shows, or its
    // picture could not be made). Texts skipped as fully transparent or empty
    // are not listed.
    struct DrawnText {
        const engine::ui::Text* text;
        long visiblePixels;
    };
    // Each frame drawn from now on lists its texts into `record` (cleared at
    // the frame's start); null, the default, lists nothing. For checks that
    // every text meant to show reaches the screen.
    void RecordTexts(std::vector<DrawnText>* record) { textRecord_ = record; }

    // The smallest text drawn, in window points: where the canvas is drawn
    // small (a phone, a small window) a smaller text is drawn larger, up to
    // this, as far as it still fits its rect. A text never runs past its
    // rect where a smaller size (down to kLeastTextShare of its own) fits.
    static constexpr float kMinTextPoints = 16;
    // How far a text too long for its rect is made smaller to fit it, at most.
    static constexpr float kLeastTextShare = 0.7f;
    // A text drawn larger keeps this clear of its rect's sides (canvas units).
    static constexpr float kGrowRoom = 4;
    // The size in pixels a text in that rect (canvas units) draws at, in the
    // viewport last drawn to.
    int TextPixelSize(const engine::ui::Text& text, const engine::ui::Rect& rect);

    ImageEffects& effects() { return effects_; }
    SpriteTextures& sprites() { return sprites_; }
    TextTextures& texts() { return *texts_; }

private:
    SceneRenderer(SDL_Renderer& renderer, const engine::SpriteAtlas& atlas, std::unique_ptr<TextTextures> texts)
        : renderer_(renderer), sprites_(renderer, atlas), texts_(std::move(texts)) {}

    // Makes this frame's list of calls (painting what must be painted first).
    void Record(const engine::Engine& engine, const Viewport& viewport);
    uint64_t Repaints() const;
    // Runs the frame's list, its settled front as the kept picture.
    void RunThroughLayer();
    std::vector<WorldDraw> CollectWorld(const engine::Engine& engine);
    std::optional<WorldDraw> Place(const engine::SpriteRenderer& sr, float pixelsPerUnit,
                                   const engine::Vector3& cameraCentre);
    void Issue(const WorldDraw& draw);
    bool PaintWorldLayer(const std::vector<WorldDraw>& draws, size_t count, const engine::ui::Rect& screen,
                         const engine::Color& background);
    void PaintBackground(const engine::ui::Rect& screen, const engine::Color& background);
    void DrawCanvases(const engine::Engine& engine);
    void DrawImage(const engine::ui::Image& image, const engine::ui::Rect& rect);
    void DrawText(const engine::ui::Text& text, const engine::ui::Rect& rect, const engine::ui::InputField* field);
    // Pixels of `dst` inside the output and the clip now set.
    long VisibleArea(const SDL_FRect& dst) const;
    // The picture at `px` and mirrored copies of it out to the window's edges.
    void DrawMirrorTiles(SDL_Texture* texture, const TextureMods& mods, const engine::ui::Rect& px);
    void DrawNineSlice(const SpriteTexture& tex, const TextureMods& mods, const SDL_FRect& dst, int border);
    void FillRect(const engine::ui::Rect& pixels, const engine::Color& color);
    void DrawFocusRing(const engine::ui::Rect& rect);

    SDL_Renderer& renderer_;
    SpriteTextures sprites_;
    std::unique_ptr<TextTextures> texts_;
    ImageEffects effects_;
    WorldLayer world_;
    Viewport viewport_;
    DrawList frame_, shownFrame_;
    DrawList* out_ = &frame_;    // where the drawing calls go: the frame, or the world picture while it is painted
    bool shown_ = false;         // shownFrame_ is what the output holds
    uint64_t shownRepaints_ = 0;
    uint64_t worldPaints_ = 0;
    FrameLayer frameLayer_;
    size_t layeredCalls_ = 0;
    std::vector<DrawnText>* textRecord_ = nullptr;
};

}  // namespace sdl
