/*
 * Packs a level proof into bytes, reads it back with its ranges checked, and records the input
 * changes it carries. Encode asks FormatOf which format is needed, then writes the header, the
 * format 2 block if there is one, and the input as frame deltas. Decode reads in the same order,
 * so a field added to one side must be added to the other at the same place. Its first failed
 * check returns a reason and no proof. ProofRecorder yields changes in the rising frame order
 * Encode needs, provided Record is called in frame order.
 */
#include "Scripts/proof/LevelProof.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace proof {
namespace {

constexpr char kMagic[4] = {'P', 'F', 'L', 'P'};
// Adds up to 30 bytes: the 4 of the magic and 26 of fixed fields.
constexpr size_t kHeaderBytes = 4 + 1 + 2 + 1 + 1 + 1 + 8 + 4 + 4 + 4;
constexpr size_t kFormat2Bytes = 2 + 2 + 8 + 4;
// The end sits in bits 1 and 2, so a flags byte of 3 means six colours and a completed level.
constexpr uint8_t kSixColours = 1, kEndShift = 1, kEndMask = 3 << kEndShift;
// Format 2's switches.
constexpr uint8_t kTurnBack = 8, kHardDrop = 16, kCurtain = 32;
// The input script's four classic actions; format 2 adds turn back, drop and the pause.
constexpr uint64_t kMaxActions1 = 15, kMaxActions2 = 127;

// The bits of one number read as another of the same size (the browser build's
// library has no std::bit_cast).
template <typename To, typename From>
To BitsOf(From from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

void PutLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xac 0x02.
void PutVarint(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

class Reader {
public:
    explicit Reader(std::string_view b) : b_(b) {}
    bool LE(uint64_t& v, int bytes) {
        // at_ never passes the end, so the subtraction cannot wrap. On failure nothing is consumed
        // and v keeps its value.
        if (b_.size() - at_ < static_cast<size_t>(bytes)) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(b_[at_++])) << (8 * i);
        return true;
    }
    bool Varint(uint32_t& v) {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (at_ >= b_.size()) return false;
            const auto byte = static_cast<uint8_t>(b_[at_++]);
            // The fifth byte starts at bit 28 and has room for four bits, so 0xffffffff ends in
            // 0x0f. A higher bit is refused, the continuation bit included.
            if (shift == 28 && (byte & 0xf0)) return false;  // past 32 bits
            v |= static_cast<uint32_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    bool AtEnd() const { return at_ == b_.size(); }

private:
    std::string_view b_;
    size_t at_ = 0;
};

}  // namespace

const char* EndName(End e) {
    switch (e) {
        case End::Complete: return "complete";
        case End::Failed: return "failed";
        case End::None: break;
    }
    return "none";
}

uint8_t FormatOf(const LevelProof& p) {
    // One setting off its default is enough for format 2, and so is one change using a bit above
    // the classic four. The curtain is tested for presence, so a cut-off of 0 counts too.
    const bool classic = p.repeatDelayMs == kDefaultRepeatDelayMs && p.repeatIntervalMs == kDefaultRepeatIntervalMs &&
                         !p.turnBack && !p.hardDrop && p.startClock == 0 && !p.curtainCutOff &&
                         std::all_of(p.input.begin(), p.input.end(),
                                     [](const InputChange& c) { return c.actions <= kMaxActions1; });
    return classic ? kFirstFormatVersion : 2;
}

std::string Encode(const LevelProof& p) {
    const uint8_t format = FormatOf(p);
    std::string out(kMagic, 4);
    out.reserve(kHeaderBytes + kFormat2Bytes + 2 * p.input.size() + 4);
    PutLE(out, format, 1);
    PutLE(out, p.rulesVersion, 2);
    uint8_t flags = (p.sixColours ? kSixColours : 0) | static_cast<uint8_t>(static_cast<uint8_t>(p.end) << kEndShift);
    if (format >= 2) flags |= (p.turnBack ? kTurnBack : 0) | (p.hardDrop ? kHardDrop : 0) | (p.curtainCutOff ? kCurtain : 0);
    PutLE(out, flags, 1);
    PutLE(out, p.virusLevel, 1);
    PutLE(out, p.speed, 1);
    PutLE(out, p.seed, 8);
    PutLE(out, p.startScore, 4);
    PutLE(out, p.endScore, 4);
    PutLE(out, p.frames, 4);
    if (format >= 2) {
        PutLE(out, p.repeatDelayMs, 2);
        PutLE(out, p.repeatIntervalMs, 2);
        // The floating-point values go out as raw bits, so a replay gets exactly the same numbers.
        // A missing curtain is written as 0, and only the kCurtain flag tells it from a real
        // cut-off of 0.
        PutLE(out, BitsOf<uint64_t>(p.startClock), 8);
        PutLE(out, BitsOf<uint32_t>(p.curtainCutOff.value_or(0.0f)), 4);
    }
    PutVarint(out, static_cast<uint32_t>(p.input.size()));
    uint32_t previous = 0;
    for (const InputChange& c : p.input) {
        // Frames 5, 9 and 12 are written as 5, 4 and 3. The subtraction is unsigned, so a frame
        // lower than the one before would wrap to a huge delta.
        PutVarint(out, c.frame - previous);
        PutLE(out, c.actions, 1);
        previous = c.frame;
    }
    return out;
}

Decoded Decode(std::string_view bytes) {
    const auto fail = [](std::string why) { return Decoded{std::nullopt, std::move(why)}; };
    if (bytes.size() > kMaxBytes)
        return fail("the proof is " + std::to_string(bytes.size()) + " bytes, over the limit of " +
                    std::to_string(kMaxBytes));
    if (bytes.size() < kHeaderBytes || bytes.substr(0, 4) != std::string_view(kMagic, 4))
        return fail("not a level proof");
    Reader r(bytes.substr(4));
    uint64_t format = 0, rules = 0, flags = 0, level = 0, speed = 0, seed = 0, start = 0, end = 0, frames = 0;
    // The size check guarantees the 30 header bytes, so the reads up to frames cannot run short
    // and go unchecked. The format 2 block lies beyond them and is checked.
    r.LE(format, 1);
    if (format < kFirstFormatVersion || format > kFormatVersion)
        return fail("proof format " + std::to_string(format) + " is not known here");
    r.LE(rules, 2), r.LE(flags, 1), r.LE(level, 1), r.LE(speed, 1), r.LE(seed, 8), r.LE(start, 4), r.LE(end, 4),
        r.LE(frames, 4);
    LevelProof p;
    p.rulesVersion = static_cast<uint16_t>(rules);
    p.sixColours = flags & kSixColours;
    const uint64_t endBits = (flags & kEndMask) >> kEndShift;
    // In format 1 the format 2 switches count as unknown, so such a proof is refused and the bits
    // are not silently dropped. End bits of 3 match no End value.
    const uint64_t known = kSixColours | kEndMask | (format >= 2 ? kTurnBack | kHardDrop | kCurtain : 0);
    if ((flags & ~known) || endBits > 2) return fail("unknown flags in the proof");
    if (format >= 2) {
        uint64_t delay = 0, interval = 0, clock = 0, cutOff = 0;
        if (!r.LE(delay, 2) || !r.LE(interval, 2) || !r.LE(clock, 8) || !r.LE(cutOff, 4))
            return fail("not a level proof");
        if (delay > kMaxRepeatDelayMs || interval < kMinRepeatIntervalMs || interval > kMaxRepeatIntervalMs)
            return fail("the repeat timing " + std::to_string(delay) + " " + std::to_string(interval) + " is out of range");
        p.repeatDelayMs = static_cast<uint16_t>(delay);
        p.repeatIntervalMs = static_cast<uint16_t>(interval);
        p.turnBack = flags & kTurnBack;
        p.hardDrop = flags & kHardDrop;
        p.startClock = BitsOf<double>(clock);
        // NaN compares false with any bound and would pass the range tests, hence isfinite first.
        if (!std::isfinite(p.startClock) || p.startClock < 0)
            return fail("the start clock of the proof is out of range");
        if (p.startClock > kMaxStartClock) {
            char why[96];
            std::snprintf(why, sizeof why, "the proof's start clock of %.6g s is over the limit of %.0f s", p.startClock,
                          kMaxStartClock);
            return fail(why);
        }
        const float curtain = BitsOf<float>(static_cast<uint32_t>(cutOff));
        if (flags & kCurtain) {
            // A curtain's cut-off runs from a little under -1 (closed) to a little over 1 (open).
            if (!std::isfinite(curtain) || curtain < -2 || curtain > 2) return fail("the curtain in the proof is out of range");
            p.curtainCutOff = curtain;
        } else if (cutOff != 0) {
            return fail("unknown flags in the proof");
        }
    }
    p.end = static_cast<End>(endBits);
    if (level > 20) return fail("virus level " + std::to_string(level) + " is out of range");
    if (speed < 1 || speed > 3) return fail("speed " + std::to_string(speed) + " is out of range");
    // Keeps both scores within a signed 32-bit int, although the fields are unsigned.
    if (start > INT32_MAX || end > INT32_MAX) return fail("a score in the proof is out of range");
    if (frames > kMaxFrames)
        return fail("the proof runs " + std::to_string(frames) + " frames, over the limit of " +
                    std::to_string(kMaxFrames));
    p.virusLevel = static_cast<uint8_t>(level);
    p.speed = static_cast<uint8_t>(speed);
    p.seed = seed;
    p.startScore = static_cast<uint32_t>(start);
    p.endScore = static_cast<uint32_t>(end);
    p.frames = static_cast<uint32_t>(frames);
    uint32_t count = 0;
    // A change takes at least two bytes, so more than 32768 of them cannot fit in kMaxBytes.
    // Checking before the reserve keeps a wrong count from asking for a huge allocation.
    if (!r.Varint(count) || count > kMaxBytes / 2) return fail("broken input in the proof");
    p.input.reserve(count);
    uint32_t frame = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t delta = 0;
        uint64_t actions = 0;
        if (!r.Varint(delta) || !r.LE(actions, 1)) return fail("broken input in the proof");
        // Changes come in frame order, one per frame, within the level's frames.
        if ((i > 0 && delta == 0) || delta > kMaxFrames - frame || actions > (format >= 2 ? kMaxActions2 : kMaxActions1))
            return fail("broken input in the proof");
        // frame never exceeds p.frames, and so kMaxFrames, which keeps the subtraction in the
        // check above from wrapping and this sum from overflowing.
        frame += delta;
        // Only the first change can have a delta of 0, and it is refused here because level frames
        // start at 1.
        if (frame == 0 || frame > p.frames) return fail("input after the level's last frame");
        p.input.push_back({frame, static_cast<uint8_t>(actions)});
    }
    if (!r.AtEnd()) return fail("trailing bytes after the proof");
    return {std::move(p), {}};
}

void ProofRecorder::Record(uint32_t frame, uint8_t actions) {
    // last_ starts at 0, so idle frames before the first key leave no entry.
    if (actions == last_) return;
    // Decode accepts one change a frame, so a second one in the same frame overwrites the first: 4
    // and then 6 in frame 10 leave only 6.
    if (!changes_.empty() && changes_.back().frame == frame) {
        changes_.back().actions = actions;
    } else {
        changes_.push_back({frame, actions});
    }
    last_ = actions;
}

}  // namespace proof
