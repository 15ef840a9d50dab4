#pragma once
// Storage failures inside the data layer. They never leave the service: the
// request handler turns them into an error answer.
#include <stdexcept>
#include <string>

namespace cloud {

class SqlError : public std::runtime_error {
public:
    // Unavailable: the store could not be reached or the connection died; the
    // caller may try again later, unlike a statement the store refused.
    enum class Kind { Constraint, Unavailable, Other };
    SqlError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace cloud
