#pragma once
// Online versus: what the game and the service say to each other over the
// match socket. Every message is one WebSocket text frame holding one JSON
// object: {"v": kVersion, "t": KIND, "n": NUMBER, ...fields}. "n" counts the
// messages one end has sent on this connection, from 1; the other end takes
// only the next number, so a replayed or reordered message is refused.
//
// Frames are the level scene's frames of the round under way, from 1, as in
// an input script. Limits keep every message small: a message of more than
// kMaxMessageBytes is refused before it is parsed.
#include <cstddef>
#include <cstdint>

namespace wire::versus {

inline constexpr int kVersion = 1;
inline constexpr std::size_t kMaxMessageBytes = 512;

// The endpoint the game opens, on the service's own listener.
inline constexpr const char* kPath = "/v1/versus";

// Field names.
inline constexpr const char* kV = "v";
inline constexpr const char* kType = "t";
inline constexpr const char* kNumber = "n";
inline constexpr const char* kToken = "token";
inline constexpr const char* kCode = "code";       // a friend room's code
inline constexpr const char* kMatch = "match";     // a match's id
inline constexpr const char* kRound = "round";
inline constexpr const char* kFrame = "frame";
inline constexpr const char* kKeys = "keys";       // the input script's action bits held from `frame` on
inline constexpr const char* kAttack = "attack";   // an attack's number in its round, from 1
inline constexpr const char* kColours = "colours";
inline constexpr const char* kSide = "side";       // 0 or 1
inline constexpr const char* kSeed = "seed";
inline constexpr const char* kLevel = "level";
inline constexpr const char* kSpeed = "speed";
inline constexpr const char* kSix = "six";         // six colours
inline constexpr const char* kName = "name";
inline constexpr const char* kRating = "rating";
inline constexpr const char* kSeconds = "seconds";
inline constexpr const char* kWindow = "window";   // the rating window a waiting player is matched in
inline constexpr const char* kWinner = "winner";   // 0, 1, or -1 for a draw
inline constexpr const char* kReason = "reason";
inline constexpr const char* kLanded = "landed";   // start: the attacks on this side the service holds as landed

// Value limits.
inline constexpr std::size_t kMaxTokenBytes = 2048;
inline constexpr std::size_t kRoomCodeChars = 6;
// Room codes are read aloud and typed: no 0/O, 1/I/L.
inline constexpr const char* kRoomCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kMaxMatchIdBytes = 32;
inline constexpr std::size_t kMaxNameBytes = 64;
inline constexpr std::size_t kMaxReasonBytes = 160;
inline constexpr int kMaxRounds = 9;              // a match stops after this many rounds
inline constexpr int64_t kMaxFrame = 60 * 60 * 60; // an hour of one round at 60 frames a second
inline constexpr int kMaxKeys = 63;               // left, right, down, rotate, turn back, drop
inline constexpr int kMaxAttackHalves = 4;
inline constexpr int kMaxColour = 3;  // attacks are of the three base colours, six-colour games too
inline constexpr int kMaxAttacksPerRound = 100000;
inline constexpr int kMaxLevel = 20;
inline constexpr int kMinSpeed = 1, kMaxSpeed = 3;
// Seeds stay exact as a browser's JSON numbers (doubles).
inline constexpr uint64_t kMaxSeed = (uint64_t(1) << 53) - 1;
inline constexpr double kMaxRating = 10000;
inline constexpr int kMaxWaitSeconds = 24 * 60 * 60;

// An announced attack must be applied at the receiving side's first spawn
// after it reached it. The service cannot see when it arrived, only how far
// that side's stream had come when it was sent (frame F): applying it later
// than the first spawn at or after F + kAttackBoundFrames forfeits, and so
// does applying it before F. Two seconds of a round cover the way there.
inline constexpr int64_t kAttackBoundFrames = 120;

// A dropped side may come back within this long and go on from the last
// frame the service holds; past it the match is forfeited.
inline constexpr int kReconnectSeconds = 10;

// A side's frames keep to the clock: its stream may run ahead of the time
// since its round began by this much at most (a burst after a stall), and a
// side past it forfeits. One that played faster would meet the other's
// attacks later in its own frames.
inline constexpr int64_t kAheadFrames = 180;

// A side whose field has not ended its round may fall this far behind the
// clock, at most (a slow machine, a stall), before it forfeits.
inline constexpr int kBehindSeconds = 20;

// A connected side that sends nothing this long forfeits (one whose field has
// ended its round says how far it got every second while it waits).
inline constexpr int kSilentSeconds = 15;

}  // namespace wire::versus
