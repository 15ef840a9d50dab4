#pragma once
// Named pictures, filled once (usually at start-up) and then only read. The
// engine does not know which names exist: whoever fills the atlas does.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Image.h"

namespace engine {

class SpriteAtlas {
public:
    // The sprite of that name, or nullptr for an unknown name.
    const Image* Sprite(std::string_view name) const;

    void Add(std::string name, Image image);
    // Takes every sprite of `other`; a name present in both takes other's.
    void Merge(SpriteAtlas&& other);
    size_t size() const { return sprites_.size(); }
    const std::map<std::string, Image, std::less<>>& all() const { return sprites_; }

private:
    std::map<std::string, Image, std::less<>> sprites_;
};

}  // namespace engine
