#pragma once
// A value or the PersistError that explains its absence. The persistence
// layer's boundary functions return these instead of throwing.
#include <cassert>
#include <utility>
#include <variant>

#include "Scripts/persistence/PersistError.h"

template <typename T>
class Outcome {
public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
    Outcome(PersistError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    const PersistError& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

private:
    std::variant<T, PersistError> state_;
};
