#pragma once
// A provider's profile picture made into a player photo: fetched once when an
// account is first made, size-capped, decoded (JPEG or PNG), cut to its
// centre square and re-encoded as a 128 x 128 JPEG. Nothing of the original
// file is kept, so whatever else it carried goes no further.
#include <optional>
#include <string>

namespace cloud::oidc {

inline constexpr int kPhotoPixels = 128;
inline constexpr size_t kMaxPictureBytes = 2 * 1024 * 1024;
inline constexpr int kMaxPictureSide = 4096;

// The JPEG bytes of the photo made from `bytes`; nullopt when they are no
// picture we read (or one too large).
std::optional<std::string> PhotoFromPicture(const std::string& bytes);
// Fetches `url` (https; plain http to loopback only when `allowPlainLoopback`,
// for a provider that is itself on loopback) and makes the photo.
std::optional<std::string> FetchPhoto(const std::string& url, bool allowPlainLoopback);

}  // namespace cloud::oidc
