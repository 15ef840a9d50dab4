#pragma once
// All procedural sprites, drawn once at start-up and then only read.
#include <map>
#include <string>
#include <string_view>

#include "Assets/SpriteNames.h"
#include "platform/engine/Image.h"

namespace Assets {

class SpriteAtlas {
public:
    // The sprite of that name (see SpriteNames.h), or nullptr for an unknown name.
    const engine::Image* Sprite(std::string_view name) const;

    void Add(std::string name, engine::Image image);
    // Takes every sprite of `other`; a name present in both takes other's.
    void Merge(SpriteAtlas&& other);
    size_t size() const { return sprites_.size(); }
    const std::map<std::string, engine::Image, std::less<>>& all() const { return sprites_; }

private:
    std::map<std::string, engine::Image, std::less<>> sprites_;
};

// Draws every sprite of the catalogue. Deterministic; takes a few tens of
// milliseconds, so call it once and share the atlas.
SpriteAtlas BuildSprites();

}  // namespace Assets
