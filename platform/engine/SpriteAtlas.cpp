/*
 * Keeps named pictures and paints them on demand, either on the asking thread or ahead of time on
 * workers. Sprite and Lend first take over any painting under way and wait for it, then fall back
 * to the kept picture or the painter; Sprite stores the outcome, Lend does not. The lock guards
 * the pictures and futures inside the entries, while name lookups run without it, so the set of
 * names must be settled before threads share the atlas.
 */
#include "platform/engine/SpriteAtlas.h"

#include <chrono>
#include <utility>

namespace engine {

SpriteAtlas::~SpriteAtlas() {
    // Pictures still being painted ahead finish before the entries they belong to go.
    for (auto& [name, entry] : sprites_)
        if (entry.ahead.valid()) entry.ahead.wait();
}

// Moving the future out leaves the entry's own one invalid, so just one caller collects each
// picture.
std::future<Image> SpriteAtlas::TakeAhead(const Entry& e) const {
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    return std::move(e.ahead);
}

void SpriteAtlas::PaintAhead(const std::vector<std::string_view>& names) const {
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    for (std::string_view name : names) {
        const auto it = sprites_.find(name);
        if (it == sprites_.end()) continue;
        const Entry& e = it->second;
        if (e.image || e.ahead.valid() || !e.painter) continue;
        // The async policy forces a real thread; a deferred task would never report ready to
        // PaintingAhead. The worker holds a raw `this`, hence the ban on moving the atlas
        // meanwhile.
        e.ahead = std::async(std::launch::async, [painter = e.painter, this] { return painter(*this); });
    }
}

bool SpriteAtlas::PaintingAhead() const {
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    // A zero wait only polls. A finished picture nobody has collected yet does not count as being
    // painted.
    for (const auto& [name, e] : sprites_)
        if (e.ahead.valid() && e.ahead.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return true;
    return false;
}

const Image* SpriteAtlas::Sprite(std::string_view name) const {
    const auto it = sprites_.find(name);
    if (it == sprites_.end()) return nullptr;
    const Entry& e = it->second;
    // Waited for without the lock: its painter may ask for other pictures.
    if (std::future<Image> ahead = TakeAhead(e); ahead.valid()) {
        Image painted = ahead.get();
        std::lock_guard<std::recursive_mutex> hold(*lock_);
        // Another thread may have found the future gone and painted the picture itself; keeping
        // that one preserves pointers already handed out.
        if (!e.image) e.image = std::move(painted);
        return &*e.image;
    }
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    // The painter runs with the lock held and may call Sprite again for its pieces, which is why
    // the mutex is recursive.
    if (!e.image) e.image = e.painter(*this);
    return &*e.image;
}

bool SpriteAtlas::Lend(std::string_view name, const std::function<void(const Image&)>& use) const {
    const auto it = sprites_.find(name);
    if (it == sprites_.end()) return false;
    const Entry& e = it->second;
    if (std::future<Image> ahead = TakeAhead(e); ahead.valid()) {
        const Image painted = ahead.get();
        use(painted);
        return true;
    }
    std::unique_lock<std::recursive_mutex> hold(*lock_);
    if (e.image) {
        // The kept picture is lent under the lock, so other threads asking the atlas wait until
        // `use` returns.
        use(*e.image);
        return true;
    }
    const Image painted = e.painter(*this);
    // The painted picture is a local, so the lock can go before `use` runs.
    hold.unlock();
    use(painted);
    return true;
}

void SpriteAtlas::Add(std::string name, Image image) {
    sprites_.insert_or_assign(std::move(name), Entry{{}, std::move(image), {}});
}

void SpriteAtlas::AddPainter(std::string name, Painter painter) {
    // Replacing a name drops its kept picture, so pointers Sprite gave out for it must no longer
    // be used.
    sprites_.insert_or_assign(std::move(name), Entry{std::move(painter), std::nullopt, {}});
}

void SpriteAtlas::Merge(SpriteAtlas&& other) {
    for (auto& [name, entry] : other.sprites_) sprites_.insert_or_assign(name, std::move(entry));
    other.sprites_.clear();
}

std::vector<std::string> SpriteAtlas::names() const {
    std::vector<std::string> out;
    out.reserve(sprites_.size());
    // Names come out sorted, in the map's order.
    for (const auto& [name, entry] : sprites_) out.push_back(name);
    return out;
}

size_t SpriteAtlas::keptCount() const {
    std::lock_guard<std::recursive_mutex> hold(*lock_);
    size_t n = 0;
    // Adds 0 or 1 per entry; a picture painted ahead counts only once Sprite has stored it.
    for (const auto& [name, entry] : sprites_) n += entry.image.has_value();
    return n;
}

}  // namespace engine
