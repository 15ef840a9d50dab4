#include "cloud/tree/ValueRules.h"

#include "cloud/tree/Path.h"

namespace cloud {
namespace {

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
        if (v.is_null()) return true;
        if (v.is_array() || v.is_object()) {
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
        if (!obj.empty()) out = std::move(obj);
        return true;
    }
};

}  // namespace

std::optional<nlohmann::json> NormalizeValue(const nlohmann::json& value, size_t pathDepth, const ValueLimits& limits,
                                             std::string& error) {
    Normalizer n{limits, error};
    nlohmann::json out;
    // A leaf sits one level below its path; containers add a level per nesting.
    if (!n.Run(value, pathDepth + 1, out)) return std::nullopt;
    return out;
}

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
