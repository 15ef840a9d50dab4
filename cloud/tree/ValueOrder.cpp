/*
 * Ranks children for ordered listings. MakeOrderKey reduces a child to a class, a comparable value
 * and its own key; OrderLess compares these in that sequence and leaves ties to KeyLess.
 */
#include "cloud/tree/ValueOrder.h"

#include <charconv>
#include <optional>

namespace cloud {
namespace {

// Eleven characters fit "-2147483648", the longest such key. "007" and the out-of-range
// "2147483648" are ordinary strings.
std::optional<int32_t> AsInt32Key(std::string_view k) {
    if (k.empty() || k.size() > 11) return std::nullopt;
    size_t digits = k[0] == '-' ? 1 : 0;
    if (digits == k.size()) return std::nullopt;
    if (k[digits] == '0' && k.size() > digits + 1) return std::nullopt;  // no leading zeros
    if (k == "-0") return std::nullopt;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), v);
    if (ec != std::errc() || p != k.data() + k.size()) return std::nullopt;
    return v;
}

}  // namespace

// Gives "2", "10", "007", "a": integers by value, then the others by bytes.
bool KeyLess(std::string_view a, std::string_view b) {
    auto ia = AsInt32Key(a);
    auto ib = AsInt32Key(b);
    if (ia && ib) return *ia < *ib;
    if (ia != std::nullopt) return true;
    if (ib != std::nullopt) return false;
    return a < b;
}

bool OrderLess(const OrderKey& a, const OrderKey& b) {
    if (a.cls != b.cls) return a.cls < b.cls;
    if (a.cls == OrderClass::Number && a.num != b.num) return a.num < b.num;
    if (a.cls == OrderClass::String && a.str != b.str) return a.str < b.str;
    return KeyLess(a.key, b.key);
}

// Null, an empty object and an array keep the class Missing. Large integers can become equal as
// doubles; the key then decides.
OrderKey MakeOrderKey(std::string key, const nlohmann::json& v) {
    OrderKey k;
    k.key = std::move(key);
    if (v.is_boolean()) {
        k.cls = v.get<bool>() ? OrderClass::True : OrderClass::False;
    } else if (v.is_number()) {
        k.cls = OrderClass::Number;
        k.num = v.get<double>();
    } else if (v.is_string()) {
        k.cls = OrderClass::String;
        k.str = v.get<std::string>();
    } else if (v.is_object() && !v.empty()) {
        k.cls = OrderClass::Object;
    }
    return k;
}

}  // namespace cloud
