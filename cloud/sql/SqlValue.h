#pragma once
// Values that cross the SQL boundary. Both backends speak only these four kinds;
// everything richer (JSON, hashes) travels as text.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace cloud {

using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

struct SqlRow {
    std::vector<SqlValue> cols;

    bool IsNull(size_t i) const { return std::holds_alternative<std::monostate>(cols.at(i)); }
    const std::string& Text(size_t i) const { return std::get<std::string>(cols.at(i)); }
    int64_t Int(size_t i) const {
        const auto& v = cols.at(i);
        if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
        return std::get<int64_t>(v);
    }
    double Real(size_t i) const {
        const auto& v = cols.at(i);
        if (auto n = std::get_if<int64_t>(&v)) return static_cast<double>(*n);
        return std::get<double>(v);
    }
};

using SqlRows = std::vector<SqlRow>;
using SqlArgs = std::vector<SqlValue>;

}  // namespace cloud
