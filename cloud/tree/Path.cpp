/*
 * Turns the raw path of a request into a list of checked keys, and such a list back into the
 * joined text that names a row in the store. ParseEncodedPath cuts the text at '/', then passes
 * each segment through PercentDecode and KeyProblem, which ends with IsValidUtf8. The first
 * failure ends the parse with a reason, so a returned path holds only valid keys.
 */
#include "cloud/tree/Path.h"

namespace cloud {

std::string Path::Joined() const {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += '/';
        out += k;
    }
    return out;
}

Path Path::Child(std::string key) const {
    Path p = *this;
    p.keys.push_back(std::move(key));
    return p;
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xc3 starts two bytes, while a stray continuation byte
        // such as 0x80 matches no pattern and gets 0, which is refused.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Smallest code point each length may carry. The bytes c0 af decode to 0x2f, below 0x80,
        // so this overlong '/' is refused.
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

std::optional<std::string> KeyProblem(std::string_view key) {
    if (key.empty()) return "empty key";
    if (key.size() > kMaxKeyBytes) return "key longer than 768 bytes";
    for (char ch : key) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return "key contains a control character";
        if (ch == '.' || ch == '$' || ch == '#' || ch == '[' || ch == ']' || ch == '/')
            return "key contains one of . $ # [ ] /";
    }
    if (!IsValidUtf8(key)) return "key is not valid UTF-8";
    return std::nullopt;
}

std::optional<std::string> PercentDecode(std::string_view s, bool plusIsSpace) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+' && plusIsSpace) {
            out += ' ';
        } else if (s[i] != '%') {
            out += s[i];
        } else {
            // Both digits must exist: "%4" has size 2 and fails here, "%41" has size 3 and becomes
            // 'A'.
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = hex(s[i + 1]);
            int lo = hex(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
    }
    return out;
}

std::optional<Path> ParseEncodedPath(std::string_view raw, std::string& error) {
    Path path;
    size_t start = 0;
    while (start <= raw.size()) {
        size_t end = raw.find('/', start);
        if (end == std::string_view::npos) end = raw.size();
        auto segment = raw.substr(start, end - start);
        start = end + 1;
        if (segment.empty()) continue;
        // Decoding comes after the split, so "a%2Fb" is one segment whose decoded '/' KeyProblem
        // refuses; decoding first would make two keys of it.
        auto key = PercentDecode(segment, false);
        if (!key) {
            error = "broken percent-escape in path";
            return std::nullopt;
        }
        if (auto why = KeyProblem(*key)) {
            error = "invalid key in path: " + *why;
            return std::nullopt;
        }
        path.keys.push_back(std::move(*key));
        if (path.keys.size() > kMaxDepth) {
            error = "path deeper than 31 keys";
            return std::nullopt;
        }
    }
    return path;
}

// '0' is the byte right after '/', so in byte order the range takes "a/b/c" but neither "a/b"
// itself nor the siblings "a/b-c" and "a/bc".
PathRange DescendantRange(const std::string& joined) { return {joined + "/", joined + "0"}; }

}  // namespace cloud
