#pragma once
// The demo social network's profile pictures: a mirrored 5 x 5 block pattern in
// a colour, both derived from the account name, so each account keeps its face.
#include <optional>
#include <string>

namespace cloud {

// JPEG bytes of a size x size picture; nullopt if the encoder failed.
std::optional<std::string> AvatarJpeg(const std::string& account, int size);

}  // namespace cloud
