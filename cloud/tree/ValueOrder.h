#pragma once
// The order in which hosted JSON-tree databases list children by a child key:
// children without the key (or with null) first, then false, true, numbers
// ascending, strings in byte order, then objects; ties broken by the child's own
// key. Keys compare with 32-bit-integer keys first, numerically, then the rest
// in byte order.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cloud {

enum class OrderClass : int { Missing = 0, False = 1, True = 2, Number = 3, String = 4, Object = 5 };

struct OrderKey {
    OrderClass cls = OrderClass::Missing;
    double num = 0;
    std::string str;
    std::string key;  // the child's own key, the tie-breaker
};

bool KeyLess(std::string_view a, std::string_view b);
bool OrderLess(const OrderKey& a, const OrderKey& b);

struct OrderKeyLess {
    bool operator()(const OrderKey& a, const OrderKey& b) const { return OrderLess(a, b); }
};

// `sortValue` is the child's value at the order-by key, or null when it has none.
OrderKey MakeOrderKey(std::string key, const nlohmann::json& sortValue);

}  // namespace cloud
