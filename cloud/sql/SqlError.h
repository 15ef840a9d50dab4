#pragma once
// Storage failures inside the data layer. They never leave the service: the
// request handler turns them into an error answer.
#include <stdexcept>
#include <string>

namespace cloud {

class SqlError : public std::runtime_error {
public:
    enum class Kind { Constraint, Other };
    SqlError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace cloud
