#pragma once
// Reading a whole text file that the player names or that sits in a known
// place (settings, layouts, scripts), with the reason when it cannot be read.
// Nothing here throws: a folder where a file is expected, a symbolic-link
// loop, a refused permission or a file too big to be what we want is a
// reason in one line, never an exception.
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

struct TextFileRead {
    std::optional<std::string> text;  // present when read
    // Nothing at the path: no such file, or a folder on the way is missing or
    // is a file. For a file in a default place this means "not set up".
    bool missing = false;
    std::string reason;  // why there is no text, when there is none ("Permission denied", "it is a folder")
};

// Larger files are refused unread; no input of ours comes near this.
constexpr size_t kMaxTextFileBytes = size_t{64} << 20;

TextFileRead ReadTextFile(const std::string& path, size_t maxBytes = kMaxTextFileBytes);

}  // namespace engine
