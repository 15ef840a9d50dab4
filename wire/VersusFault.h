#pragma once
// Why a message of the match socket was refused. The code word goes back in
// the error message before the socket closes; the reason says what was wrong
// in words a developer reads in a log.
#include <cstdint>
#include <string>

namespace wire::versus {

enum class Fault : uint8_t {
    None,
    TooLarge,    // more than kMaxMessageBytes
    Malformed,   // not a JSON object with "v", "t" and "n"
    Version,     // another protocol version
    Kind,        // a kind this end does not send, or an unknown one
    Field,       // a field missing, unknown, of the wrong type or out of range
    Replayed,    // a message number already taken
    OutOfOrder,  // a number skipped, or a frame or round going back
    Unexpected,  // a good message at the wrong moment (a second hello, input before a match)
};

// The code word of the error message ("too-large", "replayed", ...).
inline const char* FaultCode(Fault f) {
    switch (f) {
        case Fault::None: return "";
        case Fault::TooLarge: return "too-large";
        case Fault::Malformed: return "malformed";
        case Fault::Version: return "version";
        case Fault::Kind: return "kind";
        case Fault::Field: return "field";
        case Fault::Replayed: return "replayed";
        case Fault::OutOfOrder: return "out-of-order";
        case Fault::Unexpected: return "unexpected";
    }
    return "";
}

struct Verdict {
    Fault fault = Fault::None;
    std::string reason;
    bool ok() const { return fault == Fault::None; }
};

inline Verdict Refuse(Fault f, std::string reason) { return {f, std::move(reason)}; }

}  // namespace wire::versus
