/*
 * Checks that a block of bytes can be a level proof and unpacks its fixed header by byte offset,
 * stopping at the first failed check with a message that goes into the reply.
 */
#include "cloud/runs/ProofHeader.h"

namespace cloud {
namespace {

// Reads little-endian on any host. The cast through uint8_t keeps a byte of 0x80 or more from
// sign-extending over the higher ones. The caller must have checked that at + bytes lies within b.
uint64_t LE(std::string_view b, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

// Formats 1 and 2 share this header; format 2's controls and start follow it, for the verifier.
constexpr size_t kHeaderBytes = 30;

}  // namespace

std::optional<ProofHeader> ReadProofHeader(std::string_view b, std::string& error) {
    if (b.size() > kMaxProofBytes) {
        error = "the proof is " + std::to_string(b.size()) + " bytes, over the limit of " + std::to_string(kMaxProofBytes);
        return std::nullopt;
    }
    if (b.size() < kHeaderBytes || b.substr(0, 4) != "PFLP" || LE(b, 4, 1) < 1 || LE(b, 4, 1) > 2) {
        error = "not a level proof of a known format";
        return std::nullopt;
    }
    ProofHeader h;
    h.rulesVersion = static_cast<uint16_t>(LE(b, 5, 2));
    const uint64_t flags = LE(b, 7, 1);
    // Bit 0 is the colour flag, bits 1 and 2 the end: flags 5 give sixColours true and end 2.
    h.sixColours = flags & 1;
    h.end = static_cast<int>((flags >> 1) & 3);
    h.virusLevel = static_cast<int>(LE(b, 8, 1));
    h.speed = static_cast<int>(LE(b, 9, 1));
    h.seed = LE(b, 10, 8);
    // Read unsigned into 64 bits, so 0x80000000 becomes 2147483648 and fails the range check
    // below.
    h.startScore = static_cast<int64_t>(LE(b, 18, 4));
    h.endScore = static_cast<int64_t>(LE(b, 22, 4));
    h.frames = static_cast<uint32_t>(LE(b, 26, 4));
    if (h.frames > kMaxProofFrames) {
        error = "the proof runs " + std::to_string(h.frames) + " frames, over the limit of " +
                std::to_string(kMaxProofFrames);
        return std::nullopt;
    }
    if (h.end == 0 || h.end == 3) {
        error = "the proof claims no end of the level";
        return std::nullopt;
    }
    if (h.endScore > INT32_MAX || h.startScore > INT32_MAX) {
        error = "a score in the proof is out of range";
        return std::nullopt;
    }
    return h;
}

}  // namespace cloud
