#pragma once
// Named pictures. A picture is either given whole or as a painter that draws
// it the first time someone asks: a window that shows the level never pays
// for the how-to-play pages, and a start-up paints only what its first frame
// shows. The engine does not know which names exist: whoever fills the atlas
// does. Painting happens on the thread that asks, under the atlas's lock.
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Image.h"

namespace engine {

class SpriteAtlas {
public:
    SpriteAtlas() = default;
    SpriteAtlas(SpriteAtlas&&) = default;
    SpriteAtlas& operator=(SpriteAtlas&&) = default;
    ~SpriteAtlas();

    // Draws one picture. It may ask the atlas for other pictures (an
    // illustration made of pieces), never for its own.
    using Painter = std::function<Image(const SpriteAtlas& atlas)>;

    // The sprite of that name, painted now if it was not yet and kept from
    // then on; nullptr for an unknown name.
    const Image* Sprite(std::string_view name) const;
    // Hands the picture to `use` without keeping a painted one: for someone
    // who keeps a copy of their own (a texture), so the pixels exist once.
    // A picture given whole or already kept is handed as it is. False, and
    // `use` not called, for an unknown name.
    bool Lend(std::string_view name, const std::function<void(const Image&)>& use) const;
    bool Has(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }
    // Starts painting these (unknown or painted ones are skipped), one worker
    // thread each, while the caller goes on opening its window: the first
    // Lend or Sprite of each waits for its picture instead of painting it.
    // For the few large pictures a first frame shows. The atlas must neither
    // move nor be changed until they are done (its destructor waits for them).
    void PaintAhead(const std::vector<std::string_view>& names) const;
    // True while a picture started by PaintAhead is still being painted: a
    // loop that must not block (the browser's page) asks each frame instead
    // of waiting in Lend.
    bool PaintingAhead() const;

    void Add(std::string name, Image image);
    void AddPainter(std::string name, Painter painter);
    // Takes every sprite of `other`; a name present in both takes other's.
    void Merge(SpriteAtlas&& other);
    size_t size() const { return sprites_.size(); }
    std::vector<std::string> names() const;
    // How many pictures are held as pixels now (given whole or painted and kept).
    size_t keptCount() const;

private:
    struct Entry {
        Painter painter;  // empty for a picture given whole
        mutable std::optional<Image> image;
        mutable std::future<Image> ahead;  // being painted by PaintAhead
    };
    // The painting ahead of this entry, if any, taken over by the caller.
    std::future<Image> TakeAhead(const Entry& e) const;
    std::map<std::string, Entry, std::less<>> sprites_;
    // Shared so that the atlas stays movable; one atlas, one lock.
    std::shared_ptr<std::recursive_mutex> lock_ = std::make_shared<std::recursive_mutex>();
};

}  // namespace engine
