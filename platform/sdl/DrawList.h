#pragma once
// One frame's drawing as a list of renderer calls, kept so that the next
// frame can be compared with it: a frame that would issue exactly the same
// calls on textures whose pixels have not changed shows the same picture, and
// the window need not draw or present it at all (an idle menu costs next to
// nothing). The list is made first and run on the renderer afterwards.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace sdl {

// A texture's colour, alpha and blend mode for one copy.
struct TextureMods {
    SDL_Color tint{255, 255, 255, 255};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
};

struct DrawOp {
    enum class Kind : uint8_t { Clip, NoClip, Clear, Fill, Copy, CopyEx };
    Kind kind = Kind::NoClip;
    SDL_Texture* texture = nullptr;
    TextureMods mods;         // Copy, CopyEx; Fill and Clear use tint and blend as the draw colour and mode
    bool wholeSource = true;  // Copy, CopyEx: src unused
    bool wholeOutput = false; // Copy: dst unused
    SDL_Rect rect{};          // Clip: the clip; Copy, CopyEx: the source part
    SDL_FRect dst{};          // Fill, Copy, CopyEx
    double angle = 0;         // CopyEx
    int flip = SDL_FLIP_NONE; // CopyEx

    bool operator==(const DrawOp& o) const;
};

class DrawList {
public:
    void Clear() { ops_.clear(); clip_.reset(); }

    void SetClip(const SDL_Rect* clip);
    // The clip set last (nullopt: none), as SDL_RenderGetClipRect would say after running the list so far.
    const std::optional<SDL_Rect>& clip() const { return clip_; }
    void ClearOutput(SDL_Color color);
    void Fill(const SDL_FRect& rect, SDL_Color color, SDL_BlendMode blend);
    // src null: the whole texture; dst null: the whole output.
    void Copy(SDL_Texture* texture, const TextureMods& mods, const SDL_Rect* src, const SDL_FRect* dst);
    void CopyEx(SDL_Texture* texture, const TextureMods& mods, const SDL_FRect& dst, double angle, int flip);

    void Run(SDL_Renderer& renderer) const;
    // Runs calls [from, to) alone.
    void Run(SDL_Renderer& renderer, size_t from, size_t to) const;
    // The clip in force after the first `count` calls (nullopt: none).
    std::optional<SDL_Rect> ClipAfter(size_t count) const;
    const std::vector<DrawOp>& ops() const { return ops_; }
    bool operator==(const DrawList& o) const { return ops_ == o.ops_; }
    size_t size() const { return ops_.size(); }

private:
    std::vector<DrawOp> ops_;
    std::optional<SDL_Rect> clip_;
};

}  // namespace sdl
