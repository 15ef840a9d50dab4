#pragma once
// Texts drawn by SDL_ttf at the exact pixel size they show at, kept as white
// textures (tinted when drawn) while they are in use. A text not drawn for a
// while is dropped, so a changing score does not pile up textures.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/sdl/SdlHandles.h"

namespace sdl {

enum class TextAlign { Left, Center, Right };

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

class TextTextures {
public:
    struct OpenResult {
        std::unique_ptr<TextTextures> texts;
        std::string error;
    };
    // Checks that both fonts open; the error names the missing file and the package.
    static OpenResult Open(SDL_Renderer& renderer, std::string regularPath, std::string boldPath);

    // wrapWidth 0: lines break only at '\n'. Null texture for an empty text.
    TextTexture Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align);
    // The height of one line at that size.
    int LineHeight(int pixelSize, bool bold);
    // The largest size from `from` to `to` at which the text, drawn as Get
    // draws it, fits `maxWidth` x `maxHeight` pixels; `from` when none does.
    // Sizes are tried from `to` down: the common case, a text that fits at
    // the largest size, costs one measure.
    // Worked out once and then looked up while the text is drawn.
    int LargestFitting(const std::string& text, int from, int to, bool bold, int wrapWidth, int maxWidth, int maxHeight);
    // Drops what was not used since the last call but `keepFrames` calls ago.
    void EndFrame(int keepFrames = 90);

    size_t cachedCount() const { return cache_.size(); }

private:
    TextTextures(SDL_Renderer& renderer, std::string regular, std::string bold)
        : renderer_(renderer), regularPath_(std::move(regular)), boldPath_(std::move(bold)) {}
    TTF_Font* Font(int pixelSize, bool bold);

    using Key = std::tuple<std::string, int, bool, int, int>;
    struct Entry {
        TexturePtr texture;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer& renderer_;
    std::string regularPath_, boldPath_;
    std::map<std::pair<int, bool>, FontPtr> fonts_;
    std::map<Key, Entry> cache_;
    // text, from, to, bold, wrap, max width, max height
    using FitKey = std::tuple<std::string, int, int, bool, int, int, int>;
    struct Fitted {
        int size = 0;
        uint64_t lastUsed = 0;
    };
    std::map<FitKey, Fitted> fits_;
    uint64_t frame_ = 0;
};

}  // namespace sdl
