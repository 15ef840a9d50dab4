#pragma once
// A value read from the JSON-tree database, with its children in the order the
// service gave them (key order for a plain read, the child key's order for an
// ordered one).
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace services {

class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string key, nlohmann::json value);
    // An ordered read: the children in the service's order.
    DataSnapshot(std::string key, std::vector<DataSnapshot> orderedChildren);

    const std::string& Key() const { return key_; }
    bool Exists() const { return !value_.is_null(); }
    const nlohmann::json& Value() const { return value_; }
    // The value's text form: a string as it is, a number as its decimal digits,
    // anything else as JSON; empty when absent.
    std::string ValueText() const;

    bool HasChild(const std::string& key) const;
    DataSnapshot Child(const std::string& key) const;
    const std::vector<DataSnapshot>& Children() const { return children_; }
    size_t ChildrenCount() const { return children_.size(); }

private:
    std::string key_;
    nlohmann::json value_;
    std::vector<DataSnapshot> children_;
};

}  // namespace services
