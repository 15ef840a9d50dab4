#pragma once
// Word from the store that something was committed, so a reader can skip
// asking it whether anything moved.
#include <cstdint>
#include <optional>

namespace cloud {

class ChangeNotices {
public:
    virtual ~ChangeNotices() = default;
    // A count that moves on with every notice heard; none while notices may
    // be going unheard (not connected, or no round trip with the server
    // lately), when a reader must ask the store itself.
    virtual std::optional<uint64_t> Heard() const = 0;
};

}  // namespace cloud
