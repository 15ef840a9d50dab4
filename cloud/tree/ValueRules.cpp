/*
 * Decides what a written value looks like in the store and whether it is acceptable.
 * NormalizeValue walks the value recursively, enforcing limits and producing the stored form, in
 * which objects and scalars are all that remain. PublicFieldProblem works on that stored form and
 * checks three fields of a users/UID record, with the Base64 helpers judging the picture.
 * JsonNestingDepth stands apart and looks at raw text only.
 */
#include "cloud/tree/ValueRules.h"

#include "cloud/tree/Path.h"

#include <algorithm>

namespace cloud {
namespace {

// One instance serves one value: the leaf count runs on through the whole recursion, so the limit
// applies to the total and not to each container.
struct Normalizer {
    const ValueLimits& limits;
    std::string& error;
    size_t leaves = 0;

    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }

    // Fills `out` with the stored form; leaves it null when nothing remains.
    bool Run(const nlohmann::json& v, size_t depth, nlohmann::json& out) {
        // Null is a success that leaves `out` null, which tells the container above to drop the
        // key.
        if (v.is_null()) return true;
        if (v.is_array() || v.is_object()) {
            // Checked before descending, which also bounds the recursion. Depth is one more than
            // the number of keys above, so a container at 31 has 30 keys above it and its leaves
            // end up at 31 keys.
            if (depth > kMaxDepth) return Fail("value nested deeper than 31 levels");
            return Container(v, depth, out);
        }
        if (v.is_string() && v.get_ref<const std::string&>().size() > limits.maxStringBytes)
            return Fail("string value larger than " + std::to_string(limits.maxStringBytes) + " bytes");
        if (v.is_binary() || v.is_discarded()) return Fail("unsupported value");
        if (++leaves > limits.maxLeaves) return Fail("value has more than " + std::to_string(limits.maxLeaves) + " leaves");
        out = v;
        return true;
    }

    // Arrays become objects keyed by index, and nulls leave gaps: [5,null,7] is stored as
    // {"0":5,"2":7}.
    bool Container(const nlohmann::json& v, size_t depth, nlohmann::json& out) {
        nlohmann::json obj = nlohmann::json::object();
        auto add = [&](const std::string& key, const nlohmann::json& child) {
            if (auto why = KeyProblem(key)) return Fail("invalid key: " + *why);
            nlohmann::json stored;
            if (!Run(child, depth + 1, stored)) return false;
            if (!stored.is_null()) obj[key] = std::move(stored);
            return true;
        };
        if (v.is_array()) {
            for (size_t i = 0; i < v.size(); ++i)
                if (!add(std::to_string(i), v[i])) return false;
        } else {
            for (const auto& [key, child] : v.items())
                if (!add(key, child)) return false;
        }
        // An emptied container stays null, so its parent drops it too: {"a":{"b":null}} shrinks to
        // nothing.
        if (!obj.empty()) out = std::move(obj);
        return true;
    }
};

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Needs a character IsBase64Char has accepted, since whatever is left over at the end counts as
// '/'.
int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : 63;
}

// Canonical Base64 (padded, no whitespace): the decoded size and the first
// bytes, enough to know the picture's kind; nullopt when it is not Base64.
std::optional<size_t> Base64Head(const std::string& text, std::string& head) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    // Only the trailing '=' signs are exempt; one further inside is no Base64 character and ends
    // the check.
    for (size_t i = 0; i + padding < text.size(); ++i)
        if (!IsBase64Char(text[i])) return std::nullopt;
    head.clear();
    // Sixteen characters give 12 bytes, more than the 8-byte PNG signature needs. '=' counts as
    // zero, so for a very short text the head can be one or two zero bytes longer than the real
    // data.
    for (size_t i = 0; i + 4 <= std::min<size_t>(text.size(), 16); i += 4) {
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) v = (v << 6) | static_cast<uint32_t>(text[i + j] == '=' ? 0 : Base64Digit(text[i + j]));
        for (int shift = 16; shift >= 0; shift -= 8) head.push_back(static_cast<char>((v >> shift) & 0xff));
    }
    // "QUI=" has 4 characters and one '=', so 4 / 4 * 3 - 1 gives 2 bytes.
    return text.size() / 4 * 3 - padding;
}

// Null passes for any field, so deleting one is allowed, and fields not named here pass unchecked.
std::optional<std::string> FieldProblem(const std::string& field, const nlohmann::json& v, const ValueLimits& limits) {
    if (v.is_null()) return std::nullopt;
    if (field == "HighScore") {
        constexpr int64_t kMax = 2147483647;
        // The library keeps signed and unsigned integers apart, so both are tested. A number held
        // as floating point, such as 5.0, is refused even though it is whole.
        bool ok = (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(kMax)) ||
                  (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= kMax);
        if (!ok) return "HighScore must be a whole number from 0 to 2147483647";
    } else if (field == "username") {
        if (!v.is_string() || v.get_ref<const std::string&>().size() > limits.maxUsernameBytes)
            return "username must be a string of at most " + std::to_string(limits.maxUsernameBytes) + " bytes";
    } else if (field == "photo") {
        std::string head;
        auto size = v.is_string() ? Base64Head(v.get_ref<const std::string&>(), head) : std::nullopt;
        static const std::string kJpeg("\xff\xd8\xff", 3), kPng("\x89PNG\r\n\x1a\n", 8);
        bool picture = size && (head.rfind(kJpeg, 0) == 0 || (*size >= kPng.size() && head.rfind(kPng, 0) == 0));
        // The limit applies to the decoded picture, not to its Base64 text, which is a third
        // longer.
        if (!picture || *size > limits.maxPhotoBytes)
            return "photo must be a JPEG or PNG picture of at most " + std::to_string(limits.maxPhotoBytes / 1024) +
                   " KiB in Base64";
    }
    return std::nullopt;
}

bool IsCheckedField(const std::string& key) { return key == "HighScore" || key == "username" || key == "photo"; }

}  // namespace

// With two keys the value is the whole record and each field is checked; with more, only the field
// named by the third key matters. A non-null write to users/UID/photo/x is judged as an object in
// place of the photo and refused.
std::optional<std::string> PublicFieldProblem(const std::vector<std::string>& keys, const nlohmann::json& stored,
                                              const ValueLimits& limits) {
    if (keys.size() < 2 || keys[0] != "users" || stored.is_null()) return std::nullopt;
    if (keys.size() == 2) {
        if (!stored.is_object()) return std::nullopt;
        for (const auto& [field, v] : stored.items())
            if (auto why = FieldProblem(field, v, limits)) return why;
        return std::nullopt;
    }
    if (!IsCheckedField(keys[2])) return std::nullopt;
    // Something below a field would turn the field itself into an object.
    if (keys.size() > 3) return FieldProblem(keys[2], nlohmann::json::object(), limits);
    return FieldProblem(keys[2], stored, limits);
}

// Nullopt means refused, with `error` set. A returned JSON null is a success: nothing remained to
// store.
std::optional<nlohmann::json> NormalizeValue(const nlohmann::json& value, size_t pathDepth, const ValueLimits& limits,
                                             std::string& error) {
    Normalizer n{limits, error};
    nlohmann::json out;
    // A leaf sits one level below its path; containers add a level per nesting.
    if (!n.Run(value, pathDepth + 1, out)) return std::nullopt;
    return out;
}

// Scans the text without building a tree, so the depth can be known before parsing. Brackets
// inside strings do not count, and escapes are tracked so that \" does not end a string:
// [{"a":"["}] gives 2. It does not check that brackets match.
size_t JsonNestingDepth(std::string_view text) {
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth > 0) --depth;
    }
    return deepest;
}

}  // namespace cloud
