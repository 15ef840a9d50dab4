#pragma once
// User photos: JPEG bytes (from the cloud's Base64 text or the social
// network's picture answer) decoded into 128 x 128 sprites, and sprites
// encoded back into the cloud's text.
//
// Photos come from other players' records, so they are untrusted: only
// JPEG is decoded, the text and the picture's size are bounded before any
// pixel is made, and anything that fails gives no sprite (the caller shows
// the missing-photo sprite). Photos smaller than 128 x 128 give none either.
//
// A photo sprite is named "photo:" and a digest of its JPEG bytes; the
// library keeps the picture under that name for whoever draws it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/Rendering.h"

struct PhotoSprite {
    engine::SpriteId id;
    // The whole decoded picture (the sprite is its bottom-left 128 x 128).
    std::shared_ptr<const engine::Image> texture;
};

class PhotoSprites {
public:
    static constexpr int kSize = 128;
    static constexpr size_t kMaxJpegBytes = 1024 * 1024;
    static constexpr int kMaxSide = 2048;
    static constexpr size_t kKept = 64;  // pictures kept by name; the oldest go first
    static constexpr int kDefaultQuality = 75;
    static constexpr std::string_view kPrefix = "photo:";

    // Base64 text of JPEG bytes, as the cloud and the user data file hold it.
    std::optional<PhotoSprite> FromPhotoText(std::string_view base64Text);
    std::optional<PhotoSprite> FromJpeg(std::span<const uint8_t> jpeg);

    // The sprite's texture as JPEG at the encoder's default quality, then Base64.
    static std::optional<std::string> ToPhotoText(const PhotoSprite& sprite);

    // The 128 x 128 picture a photo sprite shows; null for other names.
    const engine::Image* Find(std::string_view spriteId) const;

    static std::optional<engine::Image> DecodeJpeg(std::span<const uint8_t> jpeg);
    static std::optional<std::vector<uint8_t>> EncodeJpeg(const engine::Image& image, int quality = kDefaultQuality);

private:
    struct Entry {
        std::shared_ptr<const engine::Image> cut;
        uint64_t order = 0;
    };
    std::map<std::string, Entry, std::less<>> kept_;
    uint64_t next_ = 1;
};
