#pragma once
// The social kit's profile pictures: square, and no smaller or larger than
// this on a side. The service refuses other sizes; the game asks for one
// inside the range.
namespace wire::social {

inline constexpr int kMinPicturePixels = 8;
inline constexpr int kMaxPicturePixels = 1024;

constexpr bool IsPictureSize(long pixels) { return pixels >= kMinPicturePixels && pixels <= kMaxPicturePixels; }

}  // namespace wire::social
