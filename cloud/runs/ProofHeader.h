#pragma once
// What the service reads of a level proof without replaying it: the fixed
// header of the wire format ("PFLP", formats 1 and 2). The input after it is the
// verifier's business; the service never runs the game's rules.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

inline constexpr size_t kMaxProofBytes = 64 * 1024;
inline constexpr uint32_t kMaxProofFrames = 216000;

struct ProofHeader {
    uint16_t rulesVersion = 0;
    bool sixColours = false;
    int end = 0;  // 0 none, 1 complete, 2 failed
    int virusLevel = 0, speed = 1;
    uint64_t seed = 0;
    int64_t startScore = 0, endScore = 0;
    uint32_t frames = 0;
};

// nullopt with `error` set when the bytes cannot be a proof of this format.
std::optional<ProofHeader> ReadProofHeader(std::string_view bytes, std::string& error);

}  // namespace cloud
