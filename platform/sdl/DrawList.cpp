/*
 * Records drawing calls as plain values, then replays them on a renderer in the order they were
 * added. The recording methods append one op each and touch no renderer, while SetClip also keeps
 * the current clip for callers to read back. Textures are held as bare pointers, so they must
 * outlive the list's last run. Comparing ops tells whether two lists would make the same calls,
 * but says nothing about the pixels inside a texture.
 */
#include "platform/sdl/DrawList.h"

namespace sdl {
namespace {

bool Same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool Same(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool Same(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// These settings stay on an SDL texture between copies, so all three are set each time; otherwise
// a copy would inherit the tint or blend of the one before.
void Apply(SDL_Texture* t, const TextureMods& m) {
    SDL_SetTextureColorMod(t, m.tint.r, m.tint.g, m.tint.b);
    SDL_SetTextureAlphaMod(t, m.tint.a);
    SDL_SetTextureBlendMode(t, m.blend);
}

}  // namespace

// Compares just the fields that the op's kind uses when it is run, so a new field read by Run must
// be added here too, or a changed frame would pass as the same.
bool DrawOp::operator==(const DrawOp& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::NoClip: return true;
        case Kind::Clip: return Same(rect, o.rect);
        case Kind::Clear: return Same(mods.tint, o.mods.tint);
        case Kind::Fill: return Same(dst, o.dst) && Same(mods.tint, o.mods.tint) && mods.blend == o.mods.blend;
        case Kind::Copy:
        case Kind::CopyEx:
            // A rect counts only when its whole flag is off: two copies of the whole texture are
            // equal whatever their rect holds. CopyEx leaves both flags at their defaults, so its
            // dst is compared and its rect is not.
            return texture == o.texture && Same(mods.tint, o.mods.tint) && mods.blend == o.mods.blend &&
                   wholeSource == o.wholeSource && (wholeSource || Same(rect, o.rect)) &&
                   wholeOutput == o.wholeOutput && (wholeOutput || Same(dst, o.dst)) && angle == o.angle &&
                   flip == o.flip;
    }
    return false;
}

void DrawList::SetClip(const SDL_Rect* clip) {
    DrawOp op;
    if (clip) {
        op.kind = DrawOp::Kind::Clip;
        op.rect = *clip;
        clip_ = *clip;
    } else {
        clip_.reset();
    }
    ops_.push_back(op);
}

void DrawList::ClearOutput(SDL_Color color) {
    DrawOp op;
    op.kind = DrawOp::Kind::Clear;
    op.mods.tint = color;
    ops_.push_back(op);
}

void DrawList::Fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.dst = rect;
    op.mods = {color, blend};
    ops_.push_back(op);
}

void DrawList::Copy(SDL_Texture* texture, const TextureMods& mods, const SDL_Rect* src, const SDL_FRect* dst) {
    DrawOp op;
    op.kind = DrawOp::Kind::Copy;
    op.texture = texture;
    op.mods = mods;
    op.wholeSource = src == nullptr;
    if (src) op.rect = *src;
    op.wholeOutput = dst == nullptr;
    if (dst) op.dst = *dst;
    ops_.push_back(op);
}

void DrawList::CopyEx(SDL_Texture* texture, const TextureMods& mods, const SDL_FRect& dst, double angle, int flip) {
    DrawOp op;
    op.kind = DrawOp::Kind::CopyEx;
    op.texture = texture;
    op.mods = mods;
    op.dst = dst;
    op.angle = angle;
    op.flip = flip;
    ops_.push_back(op);
}

// Replays only the clip changes: after Clip A, Fill, NoClip, a count of 2 gives A and a count of 3
// gives none. A count beyond the end means the whole list.
std::optional<SDL_Rect> DrawList::ClipAfter(size_t count) const {
    std::optional<SDL_Rect> clip;
    for (size_t i = 0; i < count && i < ops_.size(); ++i) {
        if (ops_[i].kind == DrawOp::Kind::Clip) clip = ops_[i].rect;
        if (ops_[i].kind == DrawOp::Kind::NoClip) clip.reset();
    }
    return clip;
}

void DrawList::Run(SDL_Renderer& renderer) const { Run(renderer, 0, ops_.size()); }

// Starts with whatever clip the renderer already has, so a caller beginning partway through must
// first set the one ClipAfter(from) returns. An end past the list is cut to its size.
void DrawList::Run(SDL_Renderer& renderer, size_t from, size_t to) const {
    for (size_t i = from; i < to && i < ops_.size(); ++i) {
        const DrawOp& op = ops_[i];
        switch (op.kind) {
            case DrawOp::Kind::NoClip: SDL_RenderSetClipRect(&renderer, nullptr); break;
            case DrawOp::Kind::Clip: SDL_RenderSetClipRect(&renderer, &op.rect); break;
            case DrawOp::Kind::Clear:
                SDL_SetRenderDrawBlendMode(&renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(&renderer, op.mods.tint.r, op.mods.tint.g, op.mods.tint.b, op.mods.tint.a);
                SDL_RenderClear(&renderer);
                break;
            case DrawOp::Kind::Fill:
                SDL_SetRenderDrawBlendMode(&renderer, op.mods.blend);
                SDL_SetRenderDrawColor(&renderer, op.mods.tint.r, op.mods.tint.g, op.mods.tint.b, op.mods.tint.a);
                SDL_RenderFillRectF(&renderer, &op.dst);
                break;
            case DrawOp::Kind::Copy:
                Apply(op.texture, op.mods);
                SDL_RenderCopyF(&renderer, op.texture, op.wholeSource ? nullptr : &op.rect,
                                op.wholeOutput ? nullptr : &op.dst);
                break;
            case DrawOp::Kind::CopyEx:
                Apply(op.texture, op.mods);
                // The null centre makes SDL rotate about the middle of dst, by an angle in
                // degrees, clockwise.
                SDL_RenderCopyExF(&renderer, op.texture, nullptr, &op.dst, op.angle, nullptr,
                                  static_cast<SDL_RendererFlip>(op.flip));
                break;
        }
    }
}

}  // namespace sdl
