/*
 * Holds a database value as JSON next to a list of child snapshots whose order matters. A plain
 * read builds the list from the JSON and sorts it by key; an ordered read keeps the order it is
 * given and builds the JSON from the list.
 */
#include "platform/services/DataSnapshot.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace services {
namespace {

// Keys that read as 32-bit integers come first, in numeric order, as the service sorts them.
std::optional<int64_t> IntKey(const std::string& k) {
    // The longest 32-bit integer, "-2147483648", has 11 characters.
    if (k.empty() || k.size() > 11 || k == "-0") return std::nullopt;
    size_t d = k[0] == '-' ? 1 : 0;
    // A lone "-" and leading zeros stay text: "007" is no number, "0" is.
    if (d == k.size() || (k[d] == '0' && k.size() > d + 1)) return std::nullopt;
    int32_t v = 0;
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), v);
    // Rejects "2147483648" as out of range and "12a" for its unread tail.
    if (ec != std::errc() || p != k.data() + k.size()) return std::nullopt;
    return v;
}

// Gives "2", "10", "a": numbers by value, then text by bytes.
bool KeyLess(const std::string& a, const std::string& b) {
    auto ia = IntKey(a), ib = IntKey(b);
    if (ia && ib) return *ia < *ib;
    if (ia || ib) return ia.has_value();
    return a < b;
}

}  // namespace

DataSnapshot::DataSnapshot(std::string key, nlohmann::json value) : key_(std::move(key)), value_(std::move(value)) {
    if (!value_.is_object()) return;
    for (const auto& [k, v] : value_.items()) children_.emplace_back(k, v);
    std::sort(children_.begin(), children_.end(), [](const auto& x, const auto& y) { return KeyLess(x.Key(), y.Key()); });
}

DataSnapshot::DataSnapshot(std::string key, std::vector<DataSnapshot> orderedChildren)
    : key_(std::move(key)), children_(std::move(orderedChildren)) {
    value_ = nlohmann::json::object();
    for (const auto& c : children_)
        if (c.Exists()) value_[c.Key()] = c.Value();
    // Only an empty list reads as absent; a list of absent children leaves an empty object, which
    // exists.
    if (value_.empty() && children_.empty()) value_ = nullptr;
}

std::string DataSnapshot::ValueText() const {
    if (value_.is_null()) return "";
    if (value_.is_string()) return value_.get<std::string>();
    return value_.dump();
}

bool DataSnapshot::HasChild(const std::string& key) const {
    return value_.is_object() && value_.contains(key);
}

DataSnapshot DataSnapshot::Child(const std::string& key) const {
    for (const auto& c : children_)
        if (c.Key() == key) return c;
    // A missing key gives a null snapshot, so calls to Child can be chained without checks.
    return DataSnapshot(key, nullptr);
}

}  // namespace services
