/*
 * Turns photo text or JPEG bytes into named sprites and back. FromPhotoText decodes Base64 and
 * hands over to FromJpeg, which decodes the picture, names it by digest and keeps a cut square in
 * kept_ for Find. The caller gets the whole picture, while the library holds only the cut, up to
 * kKept of them. Each failing step gives an empty optional.
 */
#include "Scripts/online/PhotoSprites.h"

#include <openssl/sha.h>

#include <algorithm>

#include "Scripts/persistence/Base64.h"

#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

std::string Digest(std::span<const uint8_t> bytes) {
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(bytes.data(), bytes.size(), md);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Only the first 12 of the 32 digest bytes are used, two hex digits each, so an id is "photo:"
    // plus 24 characters.
    for (int i = 0; i < 12; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

// The bottom-left square, as a sprite cut at (0, 0) with a bottom-left origin.
engine::Image CutBottomLeft(const engine::Image& image, int size) {
    engine::Image cut(size, size);
    // Row 0 is the top of the image, so the bottom square starts at height - size: a
    // 200-pixel-high picture gives rows 72 to 199. Both sides must be at least size, which
    // FromJpeg checks first.
    const int top = image.height - size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) cut.at(x, y) = image.at(x, top + y);
    return cut;
}

// The encoder delivers its output in pieces; context is the vector that EncodeJpeg passes in, and
// each piece is appended to it.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<engine::Image> PhotoSprites::DecodeJpeg(std::span<const uint8_t> jpeg) {
    // 0xff 0xd8 is the marker that opens a JPEG. The size limit also ensures that the length fits
    // the int stb takes.
    if (jpeg.size() < 4 || jpeg.size() > kMaxJpegBytes || jpeg[0] != 0xff || jpeg[1] != 0xd8) return std::nullopt;
    const auto length = static_cast<int>(jpeg.size());
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so oversized pictures are refused before memory for their pixels is
    // allocated.
    if (!stbi_info_from_memory(jpeg.data(), length, &w, &h, &channels)) return std::nullopt;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return std::nullopt;
    // The final 4 asks for four channels whatever the file holds, which is why the loop steps by i
    // * 4.
    stbi_uc* rgba = stbi_load_from_memory(jpeg.data(), length, &w, &h, &channels, 4);
    if (!rgba) return std::nullopt;
    engine::Image image(w, h);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const stbi_uc* p = rgba + i * 4;
        image.pixels[i] = engine::PackArgb(p[0], p[1], p[2], 255);
    }
    stbi_image_free(rgba);
    return image;
}

std::optional<std::vector<uint8_t>> PhotoSprites::EncodeJpeg(const engine::Image& image, int quality) {
    if (image.empty() || image.width > kMaxSide || image.height > kMaxSide) return std::nullopt;
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (uint32_t px : image.pixels) {
        rgb.push_back(static_cast<uint8_t>(px >> 16));
        rgb.push_back(static_cast<uint8_t>(px >> 8));
        rgb.push_back(static_cast<uint8_t>(px));
    }
    std::vector<uint8_t> out;
    if (!stbi_write_jpg_to_func(AppendBytes, &out, image.width, image.height, 3, rgb.data(), quality)) return std::nullopt;
    return out;
}

std::optional<PhotoSprite> PhotoSprites::FromPhotoText(std::string_view base64Text) {
    // Base64 spends 4 characters on 3 bytes: 1048576 / 3 + 1 is 349526 groups, so at most 1398104
    // characters are decoded.
    if (base64Text.empty() || base64Text.size() > (kMaxJpegBytes / 3 + 1) * 4) return std::nullopt;
    auto bytes = Base64::Decode(base64Text);
    if (!bytes) return std::nullopt;
    return FromJpeg(*bytes);
}

std::optional<PhotoSprite> PhotoSprites::FromJpeg(std::span<const uint8_t> jpeg) {
    auto image = DecodeJpeg(jpeg);
    if (!image || image->width < kSize || image->height < kSize) return std::nullopt;
    PhotoSprite sprite{std::string(kPrefix) + Digest(jpeg), std::make_shared<const engine::Image>(std::move(*image))};
    auto found = kept_.find(sprite.id);
    if (found != kept_.end()) {
        // The same bytes give the same id, so the kept cut stays and only its age is renewed. Find
        // does not renew it.
        found->second.order = next_++;
        return sprite;
    }
    if (kept_.size() >= kKept) {
        auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                       [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        // Only a new id evicts, and it does so before the insertion, so the map never grows past
        // kKept.
        kept_.erase(oldest);
    }
    kept_[sprite.id] = {std::make_shared<const engine::Image>(CutBottomLeft(*sprite.texture, kSize)), next_++};
    return sprite;
}

std::optional<std::string> PhotoSprites::ToPhotoText(const PhotoSprite& sprite) {
    if (!sprite.texture) return std::nullopt;
    auto jpeg = EncodeJpeg(*sprite.texture);
    if (!jpeg) return std::nullopt;
    return Base64::Encode(*jpeg);
}

// The pointer belongs to the library and lasts only until a later FromJpeg evicts the entry, so
// callers should look it up again instead of storing it.
const engine::Image* PhotoSprites::Find(std::string_view spriteId) const {
    auto found = kept_.find(spriteId);
    return found == kept_.end() ? nullptr : found->second.cut.get();
}
