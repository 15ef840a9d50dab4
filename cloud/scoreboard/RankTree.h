#pragma once
// Children in order with their rank, in O(log n) per change and per query: an
// order-statistics tree over OrderKey, plus each child's current key.
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <optional>
#include <string>
#include <unordered_map>

#include "cloud/tree/ValueOrder.h"

namespace cloud {

class RankTree {
public:
    void Clear() {
        tree_ = Tree();
        byKey_.clear();
    }

    // Puts `k` in place of whatever the same child had; nullopt removes it.
    void Set(const std::string& key, std::optional<OrderKey> k) {
        auto it = byKey_.find(key);
        if (it != byKey_.end()) {
            tree_.erase(it->second);
            byKey_.erase(it);
        }
        if (!k) return;
        tree_.insert(*k);
        byKey_.emplace(key, std::move(*k));
    }

    size_t Size() const { return tree_.size(); }

    // Ascending index of the child, or nullopt when it is absent.
    std::optional<size_t> IndexOf(const std::string& key) const {
        auto it = byKey_.find(key);
        if (it == byKey_.end()) return std::nullopt;
        return tree_.order_of_key(it->second);
    }

    const OrderKey& AtIndex(size_t i) const { return *tree_.find_by_order(i); }

private:
    using Tree = __gnu_pbds::tree<OrderKey, __gnu_pbds::null_type, OrderKeyLess, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;
    Tree tree_;
    std::unordered_map<std::string, OrderKey> byKey_;
};

}  // namespace cloud
