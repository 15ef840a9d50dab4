#pragma once
// The little UTF-8 an input field needs: split typed text into whole,
// valid code points, count them, drop the last one.
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui::utf8 {

// The valid code points of `text`, each as its byte sequence; malformed
// bytes are skipped, so a broken sequence from outside never reaches a field.
std::vector<std::string> CodePoints(std::string_view text);
size_t Length(std::string_view text);
// Removes the last code point (nothing when empty).
void PopBack(std::string& text);

}  // namespace engine::ui::utf8
