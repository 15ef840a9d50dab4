#pragma once
// The proof of one level of a run: what the level was (settings, seed, the
// score it started from), every change of the player's input, and how it
// ended. Replaying it on the headless core reaches the same end, byte for
// byte, so the service can check a claimed score without trusting the game.
//
// Compact binary, little-endian, versioned:
//   "PFLP" | format u8 | rules u16 | flags u8 | virus level u8 | speed u8 |
//   seed u64 | start score u32 | end score u32 | frames u32 |
//   format 2 only: repeat delay ms u16 | repeat interval ms u16 |
//                  start clock f64 | curtain cut-off f32 |
//   changes varint | per change: frame delta varint, actions u8
// Format 1 is a level played with the default controls, started on its own;
// format 2 adds what a level played in the window needs to replay exactly:
// the player's repeat timing and optional actions, the game clock when the
// level began and the curtain it began behind. A proof that needs none of it
// is written as format 1, byte for byte what older games wrote.
// The same bytes are the wire form (Base64 in the request) and what the save keeps.
//
// The start clock. The pill's and the field's timers compare float times, so
// how they round depends on how far the game clock has run: far enough in
// (from about 2^18 s) pills fall a frame or more late. Older games kept one
// clock across scenes and wrote it here, up to a month in. This game restarts
// the clock with every scene load, so each level begins at 0 and plays the
// same however long the app has run; it always writes 0. The rules version
// stays 1: a proof replays from the clock it carries, so a level of this game
// (0) replays as it played, on old verifiers too, and an older game's proof
// replays on its own clock under the rules it was played by. That clock is
// refused over kMaxStartClock: a day is more than a session reaches, and
// under 2^17 s a float time's grain (1/64 s) is finer than a frame, so no
// start clock allowed can make pills fall later.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace proof {

// Bumped whenever a change to the game's rules (the field, pills, scoring,
// timing) could make an old proof replay differently. A verifier replays only
// proofs of its own rules version.
inline constexpr uint16_t kRulesVersion = 1;
inline constexpr uint8_t kFormatVersion = 2;  // the newest this game writes and reads
inline constexpr uint8_t kFirstFormatVersion = 1;

// One hour of play at 60 frames a second: what the headless runner allows a level.
inline constexpr uint32_t kMaxFrames = 216000;
// A level's proof is at most this many bytes. An autoplayed level-20 level is
// 2 to 6 KiB; a person changes keys far less often than the bot.
inline constexpr size_t kMaxBytes = 64 * 1024;

// The repeat timing a level may be played with (the Controls settings' ranges).
inline constexpr uint16_t kDefaultRepeatDelayMs = 0, kMaxRepeatDelayMs = 500;
inline constexpr uint16_t kDefaultRepeatIntervalMs = 120, kMinRepeatIntervalMs = 30, kMaxRepeatIntervalMs = 300;
// The most an older game's proof may claim its level began into the app's
// life (see the start clock above); this game's proofs claim 0.
inline constexpr double kMaxStartClock = 24.0 * 3600;

enum class End : uint8_t { None = 0, Complete = 1, Failed = 2 };

// Format 2's seventh action bit: the game is paused from this point of the
// frame on (the pause panel opens in a frame before the pill moves, and
// closes the same way), cleared in the frame it closes.
inline constexpr uint8_t kPausedBit = 64;

struct InputChange {
    uint32_t frame = 0;   // the level frame (1 is the first) from which `actions` hold
    uint8_t actions = 0;  // the input script's action bits, and kPausedBit
    bool operator==(const InputChange&) const = default;
};

struct LevelProof {
    uint16_t rulesVersion = kRulesVersion;
    uint8_t virusLevel = 0;  // 0..20
    uint8_t speed = 1;       // 1..3
    bool sixColours = false;
    uint64_t seed = 1;
    uint32_t startScore = 0;
    End end = End::None;
    uint32_t endScore = 0;
    uint32_t frames = 0;  // level frames until the end showed
    // The Controls settings the level was played with.
    uint16_t repeatDelayMs = kDefaultRepeatDelayMs;
    uint16_t repeatIntervalMs = kDefaultRepeatIntervalMs;
    bool turnBack = false, hardDrop = false;
    // The game clock before the level's frame 1: 0 for this game (the level
    // scene restarts the clock), up to kMaxStartClock for an older game's.
    double startClock = 0;
    // The curtain the level began behind, as its cut-off, when it began after
    // a change of scene; none for a level started on its own.
    std::optional<float> curtainCutOff;
    std::vector<InputChange> input;

    bool operator==(const LevelProof&) const = default;
};

// Format 1 when the proof needs nothing of format 2, else format 2.
std::string Encode(const LevelProof& p);
uint8_t FormatOf(const LevelProof& p);

struct Decoded {
    std::optional<LevelProof> proof;
    std::string error;  // why not, when there is no proof
};
// Refuses anything malformed, over the limits or of an unknown format version;
// a later rules version decodes (the verifier names it in its refusal).
Decoded Decode(std::string_view bytes);

// Records a level's input frame by frame, keeping only the changes.
class ProofRecorder {
public:
    void Record(uint32_t frame, uint8_t actions);
    const std::vector<InputChange>& changes() const { return changes_; }
    void Clear() { changes_.clear(), last_ = 0; }

private:
    std::vector<InputChange> changes_;
    uint8_t last_ = 0;
};

const char* EndName(End e);

}  // namespace proof
