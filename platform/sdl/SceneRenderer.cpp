#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace sdl {
namespace {

using engine::ui::Rect;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(const engine::Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// Texts and effects are blended as they were made to be.
TextureMods Tint(const engine::Color& c) { return {ToSdl(c), SDL_BLENDMODE_BLEND}; }

// An opaque sprite drawn at full alpha gives the same pixels copied as blended.
TextureMods Tint(const SpriteTexture& t, const engine::Color& c) {
    return {ToSdl(c), t.opaque && Channel(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND};
}

SDL_FRect ToF(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

engine::Vector3 LossyScale(const engine::GameObject& obj) {
    engine::Vector3 s{1, 1, 1};
    for (const engine::GameObject* p = &obj; p; p = p->transform().parent()) {
        s.x *= p->transform().localScale.x;
        s.y *= p->transform().localScale.y;
    }
    return s;
}

// The ring around the widget that has the keyboard or gamepad focus: light,
// a little outside the widget, so it reads over any button face.
constexpr float kFocusRingGap = 3;
constexpr float kFocusRingWidth = 3;
const engine::Color kFocusRingColor{1.0f, 0.92f, 0.55f, 1};

bool HasFocus(const engine::GameObject& obj) {
    for (const auto& c : obj.components()) {
        const auto* s = dynamic_cast<const engine::ui::Selectable*>(c.get());
        if (s && s->enabled && s->hasFocus()) return true;
    }
    return false;
}

struct WorldItem {
    const engine::SpriteRenderer* sprite;
    float z;
    size_t order;
};

}  // namespace

SceneRenderer::OpenResult SceneRenderer::Open(SDL_Renderer& renderer, const engine::SpriteAtlas& atlas,
                                              const std::string& fontPath, const std::string& boldFontPath) {
    auto texts = TextTextures::Open(renderer, fontPath, boldFontPath);
    if (!texts.texts) return {nullptr, texts.error};
    return {std::unique_ptr<SceneRenderer>(new SceneRenderer(renderer, atlas, std::move(texts.texts))), {}};
}

void SceneRenderer::Draw(const engine::Engine& engine, const Viewport& viewport) {
    Record(engine, viewport);
    frame_.Run(renderer_);
    shown_ = true;
    shownRepaints_ = Repaints();
}

bool SceneRenderer::DrawIfChanged(const engine::Engine& engine, const Viewport& viewport) {
    std::swap(frame_, shownFrame_);
    const uint64_t repaintsBefore = Repaints();
    Record(engine, viewport);
    // Same calls on textures whose pixels did not change: the picture on the screen is this frame already.
    const bool sameTextures = Repaints() == repaintsBefore && repaintsBefore == shownRepaints_;
    if (shown_ && sameTextures && frame_ == shownFrame_) {
        frameLayer_.Settle(frame_.ops(), viewport_.pixelWidth, viewport_.pixelHeight);  // still is still
        return false;
    }
    if (!sameTextures) frameLayer_.Reset();  // a picture it holds may have changed
    RunThroughLayer();
    shown_ = true;
    shownRepaints_ = Repaints();
    return true;
}

void SceneRenderer::RunThroughLayer() {
    size_t held = frameLayer_.Settle(frame_.ops(), viewport_.pixelWidth, viewport_.pixelHeight);
    if (held > 0 && !frameLayer_.Holds(frame_.ops(), held)) {
        SDL_Texture* target = frameLayer_.Target(renderer_);
        SDL_Texture* previous = SDL_GetRenderTarget(&renderer_);
        if (target && SDL_SetRenderTarget(&renderer_, target) == 0) {
            frame_.Run(renderer_, 0, held);
            SDL_RenderSetClipRect(&renderer_, nullptr);
            SDL_SetRenderTarget(&renderer_, previous);
            frameLayer_.MarkPainted(frame_.ops(), held);
        } else {
            held = 0;
        }
    }
    layeredCalls_ = held;
    if (held == 0) {
        frame_.Run(renderer_);
        return;
    }
    // The picture at its own size, then the calls after it under the clip they had.
    SDL_RenderSetClipRect(&renderer_, nullptr);
    SDL_SetTextureColorMod(frameLayer_.texture(), 255, 255, 255);
    SDL_SetTextureAlphaMod(frameLayer_.texture(), 255);
    SDL_RenderCopy(&renderer_, frameLayer_.texture(), nullptr, nullptr);
    const std::optional<SDL_Rect> clip = frame_.ClipAfter(held);
    SDL_RenderSetClipRect(&renderer_, clip ? &*clip : nullptr);
    frame_.Run(renderer_, held, frame_.size());
}

uint64_t SceneRenderer::Repaints() const { return effects_.paints() + worldPaints_; }

void SceneRenderer::Record(const engine::Engine& engine, const Viewport& viewport) {
    viewport_ = viewport;
    frame_.Clear();
    out_ = &frame_;
    out_->SetClip(nullptr);
    if (textRecord_) textRecord_->clear();
    const Rect screen = viewport.ToPixels(engine::ui::Canvas::ScreenRect());
    const engine::Camera* camera = engine::Camera::main(engine);
    const engine::Color background = camera ? camera->backgroundColor : engine::Color{0, 0, 0, 1};
    const std::vector<WorldDraw> draws = CollectWorld(engine);
    const WorldLayerKey key{viewport.pixelWidth, viewport.pixelHeight,
                            {Channel(background.r), Channel(background.g), Channel(background.b), Channel(background.a)}};
    size_t held = world_.Settle(draws, key);
    if (held > 0 && !world_.Holds(draws, held) && !PaintWorldLayer(draws, held, screen, background)) held = 0;
    if (held > 0) {
        out_->Copy(world_.texture(), {{255, 255, 255, 255}, SDL_BLENDMODE_NONE}, nullptr, nullptr);
    } else if (!camera || Channel(background.a) > 0) {
        // A see-through camera paints nothing first: its scene lies over what the output holds.
        PaintBackground(screen, background);
    }
    for (size_t i = held; i < draws.size(); ++i) Issue(draws[i]);
    DrawCanvases(engine);
    out_->SetClip(nullptr);
    texts_->EndFrame();
}

void SceneRenderer::PaintBackground(const Rect& /*screen*/, const engine::Color& background) {
    // The background runs to the window's edges whatever its shape (no
    // bars); black only behind a see-through one. An opaque background is
    // one fill (a full-screen fill is a good share of a software-drawn frame).
    const Rect output{0, 0, static_cast<float>(viewport_.pixelWidth), static_cast<float>(viewport_.pixelHeight)};
    if (Channel(background.a) < 255) out_->ClearOutput({0, 0, 0, 255});
    FillRect(output, background);
}

bool SceneRenderer::PaintWorldLayer(const std::vector<WorldDraw>& draws, size_t count, const Rect& screen,
                                    const engine::Color& background) {
    SDL_Texture* target = world_.Target(renderer_);
    if (!target) return false;
    SDL_Texture* previous = SDL_GetRenderTarget(&renderer_);
    if (SDL_SetRenderTarget(&renderer_, target) != 0) return false;
    // Painted now, into the picture, not into the frame's list.
    DrawList layer;
    DrawList* const frame = out_;
    out_ = &layer;
    out_->SetClip(nullptr);
    PaintBackground(screen, background);
    for (size_t i = 0; i < count; ++i) Issue(draws[i]);
    out_->SetClip(nullptr);
    out_ = frame;
    layer.Run(renderer_);
    SDL_SetRenderTarget(&renderer_, previous);
    world_.MarkPainted(draws, count);
    ++worldPaints_;
    return true;
}

void SceneRenderer::FillRect(const Rect& pixels, const engine::Color& color) {
    if (color.a <= 0) return;
    out_->Fill(ToF(pixels), ToSdl(color), color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

// ---- the world ----

std::vector<WorldDraw> SceneRenderer::CollectWorld(const engine::Engine& engine) {
    const engine::Camera* camera = engine::Camera::main(engine);
    if (!camera) return {};
    std::vector<WorldItem> items;
    const auto sprites = engine.FindObjectsOfType<engine::SpriteRenderer>();
    items.reserve(sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const engine::SpriteRenderer* sr = sprites[i];
        if (!sr->enabled || sr->color.a <= 0) continue;
        items.push_back({sr, sr->gameObject().transform().position().z, i});
    }
    std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
        if (a.z != b.z) return a.z > b.z;  // far (larger z) first
        if (a.sprite->sortingOrder != b.sprite->sortingOrder) return a.sprite->sortingOrder < b.sprite->sortingOrder;
        return a.order < b.order;
    });
    const float ppu = camera->PixelsPerUnit(engine::ui::Canvas::kHeight);
    const engine::Vector3 centre = camera->gameObject().transform().position();
    std::vector<WorldDraw> draws;
    draws.reserve(items.size());
    for (const WorldItem& item : items)
        if (auto d = Place(*item.sprite, ppu, centre)) draws.push_back(*d);
    return draws;
}

std::optional<WorldDraw> SceneRenderer::Place(const engine::SpriteRenderer& sr, float pixelsPerUnit,
                                              const engine::Vector3& cameraCentre) {
    const engine::GameObject& obj = sr.gameObject();
    std::string frame;
    const engine::Animator* anim = obj.GetComponent<engine::Animator>();
    if (anim && anim->enabled && !anim->clip.empty()) {
        const double t = obj.engine().timePrecise();
        if (anim->hideWhenDone && anim->Done(t)) return std::nullopt;
        frame = anim->FrameName(anim->FrameAt(t));
    }
    const SpriteTexture tex = sprites_.Get(frame.empty() ? std::string_view(sr.sprite) : std::string_view(frame));
    if (!tex.texture) return std::nullopt;
    const engine::Vector3 pos = obj.transform().position();
    const engine::Vector3 scale = LossyScale(obj);
    const float w = sr.width * std::fabs(scale.x) * pixelsPerUnit;
    const float h = sr.height * std::fabs(scale.y) * pixelsPerUnit;
    const float cx = engine::ui::Canvas::kWidth / 2 + (pos.x - cameraCentre.x) * pixelsPerUnit;
    const float cy = engine::ui::Canvas::kHeight / 2 - (pos.y - cameraCentre.y) * pixelsPerUnit;
    const Rect px = viewport_.ToPixels({cx - w / 2, cy - h / 2, w, h});
    if (px.width <= 0 || px.height <= 0) return std::nullopt;
    WorldDraw d;
    d.texture = tex.texture;
    d.opaque = tex.opaque;
    // Edges on whole pixels: sprites laid edge to edge (the backdrop and its
    // mirrored copies) then meet exactly, where a software renderer, rounding
    // each one on its own, leaves a hairline of the background between them.
    const float x0 = std::round(px.x), y0 = std::round(px.y);
    d.dst = {x0, y0, std::max(1.0f, std::round(px.x + px.width) - x0), std::max(1.0f, std::round(px.y + px.height) - y0)};
    if (scale.x < 0) d.flip |= SDL_FLIP_HORIZONTAL;
    if (scale.y < 0) d.flip |= SDL_FLIP_VERTICAL;
    // The world turns counter-clockwise; SDL turns clockwise on a y-down screen.
    d.angle = -static_cast<double>(obj.transform().rotation());
    d.tint = {Channel(sr.color.r), Channel(sr.color.g), Channel(sr.color.b), Channel(sr.color.a)};
    return d;
}

void SceneRenderer::Issue(const WorldDraw& d) {
    out_->CopyEx(d.texture, {d.tint, d.opaque && d.tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND}, d.dst,
                 d.angle, d.flip);
}

// ---- the canvases ----

void SceneRenderer::DrawCanvases(const engine::Engine& engine) {
    const auto nodes = engine::ui::WalkCanvases(engine);
    if (nodes.empty()) return;
    std::unordered_map<const engine::ui::Text*, const engine::ui::InputField*> fieldOfText;
    for (const engine::ui::InputField* f : engine.FindObjectsOfType<engine::ui::InputField>())
        if (const engine::ui::Text* t = f->textComponent.get()) fieldOfText[t] = f;
    for (const engine::ui::UiNode& node : nodes) {
        for (const auto& c : node.object->components()) {
            if (!c->enabled) continue;
            if (const auto* image = dynamic_cast<const engine::ui::Image*>(c.get())) {
                DrawImage(*image, node.rect);
            } else if (const auto* text = dynamic_cast<const engine::ui::Text*>(c.get())) {
                auto it = fieldOfText.find(text);
                DrawText(*text, node.rect, it == fieldOfText.end() ? nullptr : it->second);
            }
        }
        if (HasFocus(*node.object)) DrawFocusRing(node.rect);
    }
}

void SceneRenderer::DrawFocusRing(const Rect& rect) {
    const float g = kFocusRingGap, w = kFocusRingWidth;
    const Rect outer{rect.x - g - w, rect.y - g - w, rect.width + 2 * (g + w), rect.height + 2 * (g + w)};
    const Rect edges[] = {{outer.x, outer.y, outer.width, w},
                          {outer.x, outer.bottom() - w, outer.width, w},
                          {outer.x, outer.y + w, w, outer.height - 2 * w},
                          {outer.right() - w, outer.y + w, w, outer.height - 2 * w}};
    for (const Rect& edge : edges) FillRect(viewport_.ToPixels(edge), kFocusRingColor);
}

void SceneRenderer::DrawImage(const engine::ui::Image& image, const Rect& rect) {
    const engine::Color color = image.DrawnColor();
    if (color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    Rect px = viewport_.ToPixels(rect);
    // A layer over the whole canvas covers the whole window: stretched (an
    // effect, a plain colour) or, for a picture, repeated mirrored beside
    // itself so that its edges meet without a seam.
    const bool wholeWindow = engine::ui::Canvas::CoversScreen(rect) && image.sliceBorder == 0 && !image.preserveAspect;
    const Rect output{0, 0, static_cast<float>(viewport_.pixelWidth), static_cast<float>(viewport_.pixelHeight)};
    if (!image.shader.empty() && effects_.Has(image.shader)) {
        // Painted at canvas resolution: effects are soft, and a full-screen
        // wipe at a high-density window's resolution would cost too much.
        SDL_Texture* t = effects_.Texture(renderer_, image.shader, static_cast<int>(std::lround(rect.width)),
                                          static_cast<int>(std::lround(rect.height)), image.material);
        if (!t) return;
        const SDL_FRect dst = ToF(wholeWindow ? output : px);
        out_->Copy(t, Tint(color), nullptr, &dst);
        return;
    }
    if (image.DrawnSprite().empty()) {
        FillRect(wholeWindow ? output : px, color);
        return;
    }
    const SpriteTexture tex = sprites_.Get(image.DrawnSprite());
    if (!tex.texture) return;
    const TextureMods mods = Tint(tex, color);
    if (image.preserveAspect && tex.width > 0 && tex.height > 0) {
        const float s = std::min(px.width / static_cast<float>(tex.width), px.height / static_cast<float>(tex.height));
        const float w = static_cast<float>(tex.width) * s, h = static_cast<float>(tex.height) * s;
        px = {px.x + (px.width - w) / 2, px.y + (px.height - h) / 2, w, h};
    }
    if (wholeWindow) {
        DrawMirrorTiles(tex.texture, mods, px);
        return;
    }
    const SDL_FRect dst = ToF(px);
    if (image.sliceBorder > 0) {
        DrawNineSlice(tex, mods, dst, image.sliceBorder);
        return;
    }
    out_->Copy(tex.texture, mods, nullptr, &dst);
}

void SceneRenderer::DrawMirrorTiles(SDL_Texture* texture, const TextureMods& mods, const Rect& px) {
    if (px.width < 1 || px.height < 1) return;
    const auto first = [](float start, float size) { return static_cast<int>(std::floor(-start / size)); };
    const auto last = [](float start, float size, float end) { return static_cast<int>(std::ceil((end - start) / size)) - 1; };
    const int c0 = first(px.x, px.width), c1 = last(px.x, px.width, static_cast<float>(viewport_.pixelWidth));
    const int r0 = first(px.y, px.height), r1 = last(px.y, px.height, static_cast<float>(viewport_.pixelHeight));
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // Whole-pixel edges, shared by neighbours: edges at a fraction of
            // a pixel leave a hairline of what is under them between tiles.
            const float left = std::round(px.x + static_cast<float>(c) * px.width);
            const float right = std::round(px.x + static_cast<float>(c + 1) * px.width);
            const float top = std::round(px.y + static_cast<float>(r) * px.height);
            const float bottom = std::round(px.y + static_cast<float>(r + 1) * px.height);
            const SDL_FRect dst{left, top, right - left, bottom - top};
            const int flip = (c % 2 != 0 ? SDL_FLIP_HORIZONTAL : 0) | (r % 2 != 0 ? SDL_FLIP_VERTICAL : 0);
            out_->CopyEx(texture, mods, dst, 0, flip);
        }
    }
}

void SceneRenderer::DrawNineSlice(const SpriteTexture& tex, const TextureMods& mods, const SDL_FRect& dst, int border) {
    const int b = std::min({border, tex.width / 2, tex.height / 2});
    if (b <= 0) {
        out_->Copy(tex.texture, mods, nullptr, &dst);
        return;
    }
    // Corners keep their size in canvas units, shrunk only when the widget is smaller than two corners.
    float d = static_cast<float>(b) * viewport_.scale;
    d = std::min({d, dst.w / 2, dst.h / 2});
    const int sx[4] = {0, b, tex.width - b, tex.width};
    const int sy[4] = {0, b, tex.height - b, tex.height};
    // Edges on whole pixels, shared by the pieces on either side: a software
    // renderer rounds each piece on its own, which leaves hairline gaps between them.
    const float dx[4] = {std::round(dst.x), std::round(dst.x + d), std::round(dst.x + dst.w - d), std::round(dst.x + dst.w)};
    const float dy[4] = {std::round(dst.y), std::round(dst.y + d), std::round(dst.y + dst.h - d), std::round(dst.y + dst.h)};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const SDL_Rect src{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
            const SDL_FRect out{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
            if (src.w <= 0 || src.h <= 0 || out.w <= 0 || out.h <= 0) continue;
            out_->Copy(tex.texture, mods, &src, &out);
        }
    }
}

long SceneRenderer::VisibleArea(const SDL_FRect& dst) const {
    const SDL_Rect output{0, 0, viewport_.pixelWidth, viewport_.pixelHeight};
    const SDL_Rect drawn{static_cast<int>(std::floor(dst.x)), static_cast<int>(std::floor(dst.y)),
                         static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))};
    SDL_Rect seen;
    if (SDL_IntersectRect(&drawn, &output, &seen) == SDL_FALSE) return 0;
    if (const std::optional<SDL_Rect>& clip = out_->clip()) {
        const SDL_Rect inOutput = seen;
        if (SDL_IntersectRect(&inOutput, &*clip, &seen) == SDL_FALSE) return 0;
    }
    return static_cast<long>(seen.w) * seen.h;
}

int SceneRenderer::TextPixelSize(const engine::ui::Text& text, const Rect& rect) {
    const int designed = std::max(1, static_cast<int>(std::lround(text.fontSize * viewport_.scale)));
    // A text that scrolls in its rect (an entry being typed into) keeps its size.
    if (text.clipToRect || text.text.empty()) return designed;
    const int legible = static_cast<int>(std::lround(kMinTextPoints * viewport_.pixelsPerPoint));
    const Rect px = viewport_.ToPixels(rect);
    if (px.width < 1 || px.height < 1) return designed;
    const int wrap = text.wrap ? std::max(1, static_cast<int>(px.width)) : 0;
    const int width = static_cast<int>(px.width), height = static_cast<int>(px.height);
    // A text too long for its rect at its own size is drawn smaller rather than past it.
    const int least = std::max(1, static_cast<int>(std::lround(static_cast<float>(designed) * kLeastTextShare)));
    const int fitted = texts_->LargestFitting(text.text, least, designed, text.bold, wrap, width, height);
    if (fitted < designed || designed >= legible) return fitted;
    // Up to the legible size where the rect has room, keeping clear of its sides.
    const int sides = static_cast<int>(std::lround(2 * kGrowRoom * viewport_.scale));
    return texts_->LargestFitting(text.text, designed, legible, text.bold, wrap, width - sides, height);
}

void SceneRenderer::DrawText(const engine::ui::Text& text, const Rect& rect, const engine::ui::InputField* field) {
    const engine::Color color = text.DrawnColor();
    const bool caret = field && field->caretVisible();
    if (color.a <= 0 || (text.text.empty() && !caret)) return;
    const Rect px = viewport_.ToPixels(rect);
    const int pixelSize = TextPixelSize(text, rect);
    const TextAlign align = text.horizontalAlign == engine::ui::HorizontalAlign::Left     ? TextAlign::Left
                            : text.horizontalAlign == engine::ui::HorizontalAlign::Center ? TextAlign::Center
                                                                                          : TextAlign::Right;
    const int wrap = text.wrap ? std::max(1, static_cast<int>(px.width)) : 0;
    const TextTexture tex = texts_->Get(text.text, pixelSize, text.bold, wrap, align);
    const float w = static_cast<float>(tex.width);
    const float h = tex.texture ? static_cast<float>(tex.height)
                                : static_cast<float>(texts_->LineHeight(pixelSize, text.bold));
    float x = align == TextAlign::Left ? px.x : align == TextAlign::Center ? px.x + (px.width - w) / 2 : px.right() - w;
    if (text.clipToRect && w > px.width) x = px.right() - w;  // keep the end, where typing happens, in view
    float y = text.verticalAlign == engine::ui::VerticalAlign::Top      ? px.y
              : text.verticalAlign == engine::ui::VerticalAlign::Middle ? px.y + (px.height - h) / 2
                                                                        : px.bottom() - h;
    x = std::round(x);  // whole pixels keep glyphs crisp
    y = std::round(y);
    // A text kept inside its rect is clipped to it, within whatever clip is
    // already set (a scrolled list's); with none set, to the rect alone.
    const std::optional<SDL_Rect> previousClip = out_->clip();
    if (text.clipToRect) {
        SDL_Rect clip{static_cast<int>(px.x), static_cast<int>(px.y), static_cast<int>(std::ceil(px.width)),
                      static_cast<int>(std::ceil(px.height))};
        if (previousClip) {
            const SDL_Rect own = clip;
            if (SDL_IntersectRect(&own, &*previousClip, &clip) == SDL_FALSE) clip = {0, 0, 0, 0};
        }
        out_->SetClip(&clip);
    }
    if (tex.texture) {
        const SDL_FRect dst{x, y, w, h};
        out_->Copy(tex.texture, Tint(color), nullptr, &dst);
        if (textRecord_) textRecord_->push_back({&text, VisibleArea(dst)});
    } else if (textRecord_ && !text.text.empty()) {
        textRecord_->push_back({&text, 0});
    }
    if (caret) {
        const float cw = std::max(1.0f, std::round(2 * viewport_.scale));
        const float ch = static_cast<float>(texts_->LineHeight(pixelSize, text.bold));
        const float cx = tex.texture ? x + w + 1 : x - cw / 2;
        FillRect({std::min(cx, px.right() - cw), y + (h - ch) / 2, cw, ch}, color);
    }
    if (text.clipToRect) out_->SetClip(previousClip ? &*previousClip : nullptr);
}

}  // namespace sdl
