/*
 * Decodes UTF-8 one sequence at a time to split text into valid code points and count them, and
 * drops the last one by looking at byte patterns alone.
 */
#include "platform/engine/ui/Utf8.h"

#include <cstdint>

namespace engine::ui::utf8 {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid sequence starting at text[i], or 0.
size_t SequenceAt(std::string_view text, size_t i) {
    const auto c0 = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c0 < 0x80) return 1;
    if ((c0 & 0xE0) == 0xC0) {
        n = 2;
        cp = c0 & 0x1Fu;
    } else if ((c0 & 0xF0) == 0xE0) {
        n = 3;
        cp = c0 & 0x0Fu;
    } else if ((c0 & 0xF8) == 0xF0) {
        n = 4;
        cp = c0 & 0x07u;
    } else {
        return 0;
    }
    // Checked before the loop, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(c)) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values past the last code point are not text.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // Bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, not below 0x80, so they pass; C0 80 gives 0 and is
    // refused as overlong.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::vector<std::string> CodePoints(std::string_view text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceAt(text, i);
        if (n == 0) {
            // Skips a single byte, so in C3 followed by 'A' the 'A' is still kept.
            ++i;
            continue;
        }
        out.emplace_back(text.substr(i, n));
        i += n;
    }
    return out;
}

size_t Length(std::string_view text) { return CodePoints(text).size(); }

void PopBack(std::string& text) {
    if (text.empty()) return;
    // Steps back over continuation bytes to the byte that starts the sequence, stopping at index
    // 0.
    size_t i = text.size() - 1;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(text[i]))) --i;
    text.erase(i);
}

}  // namespace engine::ui::utf8
