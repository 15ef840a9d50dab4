#include "platform/engine/SpriteAtlas.h"

#include <utility>

namespace engine {

const Image* SpriteAtlas::Sprite(std::string_view name) const {
    const auto it = sprites_.find(name);
    if (it == sprites_.end()) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    const Entry& e = it->second;
    if (!e.image) e.image = e.painter(*this);
    return &*e.image;
}

bool SpriteAtlas::Lend(std::string_view name, const std::function<void(const Image&)>& use) const {
    const auto it = sprites_.find(name);
    if (it == sprites_.end()) return false;
    std::unique_lock<std::recursive_mutex> hold(*lock_);
    const Entry& e = it->second;
    if (e.image) {
        use(*e.image);
        return true;
    }
    const Image painted = e.painter(*this);
    hold.unlock();
    use(painted);
    return true;
}

void SpriteAtlas::Add(std::string name, Image image) {
    sprites_.insert_or_assign(std::move(name), Entry{{}, std::move(image)});
}

void SpriteAtlas::AddPainter(std::string name, Painter painter) {
    sprites_.insert_or_assign(std::move(name), Entry{std::move(painter), std::nullopt});
}

void SpriteAtlas::Merge(SpriteAtlas&& other) {
    for (auto& [name, entry] : other.sprites_) sprites_.insert_or_assign(name, std::move(entry));
    other.sprites_.clear();
}

std::vector<std::string> SpriteAtlas::names() const {
    std::vector<std::string> out;
    out.reserve(sprites_.size());
    for (const auto& [name, entry] : sprites_) out.push_back(name);
    return out;
}

size_t SpriteAtlas::keptCount() const {
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    size_t n = 0;
    for (const auto& [name, entry] : sprites_) n += entry.image.has_value();
    return n;
}

}  // namespace engine
