#include "platform/engine/SpriteAtlas.h"

#include <utility>

namespace engine {

const Image* SpriteAtlas::Sprite(std::string_view name) const {
    const auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

void SpriteAtlas::Add(std::string name, Image image) { sprites_.insert_or_assign(std::move(name), std::move(image)); }

void SpriteAtlas::Merge(SpriteAtlas&& other) {
    for (auto& [name, image] : other.sprites_) sprites_.insert_or_assign(name, std::move(image));
    other.sprites_.clear();
}

}  // namespace engine
