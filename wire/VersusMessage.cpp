/*
 * Turns a match-socket message held as a struct into the JSON text that goes on the wire, and
 * tells which end may send which kind. The text starts with version, kind word and number, then
 * takes the fields of that kind from the struct's shared members. The functions keep no state, so
 * numbering messages and checking the sender are left to the caller.
 */
#include "wire/VersusMessage.h"

#include <nlohmann/json.hpp>

#include "wire/VersusFields.h"

namespace wire::versus {

// The switch has no default, so a compiler that warns about unhandled enumerators points at a kind
// added without a word. A value outside the enum gives an empty string.
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Hello: return "hello";
        case Kind::Queue: return "queue";
        case Kind::Room: return "room";
        case Kind::Resume: return "resume";
        case Kind::Input: return "input";
        case Kind::Reached: return "reached";
        case Kind::Applied: return "applied";
        case Kind::Leave: return "leave";
        case Kind::Welcome: return "welcome";
        case Kind::Waiting: return "waiting";
        case Kind::Start: return "start";
        case Kind::Attack: return "attack";
        case Kind::RoundOver: return "round";
        case Kind::Result: return "result";
        case Kind::Error: return "error";
    }
    return "";
}

bool SentBy(Kind kind, From from) {
    switch (kind) {
        case Kind::Room:
        case Kind::Input:
        case Kind::Reached:
        case Kind::Applied: return true;  // the service forwards the opponent's
        case Kind::Hello:
        case Kind::Queue:
        case Kind::Resume:
        case Kind::Leave: return from == From::Game;
        // A new kind not listed above lands here and counts as the service's alone.
        default: return from == From::Service;
    }
}

// Does not consult SentBy or measure the result against kMaxMessageBytes. The ordered JSON type
// keeps fields in the order they are assigned below.
std::string Text(const Message& m, From from) {
    nlohmann::ordered_json j;
    j[kV] = kVersion;
    j[kType] = KindName(m.kind);
    j[kNumber] = m.number;
    switch (m.kind) {
        case Kind::Hello: j[kToken] = m.text; break;
        case Kind::Room:
            // The only place `from` matters: a game's empty code is left out, which asks for a new
            // room, while the service's answer has the field even when empty.
            if (from == From::Service || !m.text.empty()) j[kCode] = m.text;
            break;
        case Kind::Resume: j[kMatch] = m.text; break;
        // Number 3, round 1, frame 120, keys 5 gives
        // {"v":1,"t":"input","n":3,"round":1,"frame":120,"keys":5}.
        case Kind::Input:
            j[kRound] = m.round;
            j[kFrame] = m.frame;
            j[kKeys] = m.keys;
            break;
        case Kind::Reached:
            j[kRound] = m.round;
            j[kFrame] = m.frame;
            break;
        case Kind::Applied:
            j[kRound] = m.round;
            j[kFrame] = m.frame;
            j[kAttack] = m.attack;
            break;
        case Kind::Welcome:
            j[kName] = m.name;
            j[kRating] = m.rating;
            break;
        case Kind::Waiting:
            j[kSeconds] = m.seconds;
            j[kWindow] = m.window;
            break;
        case Kind::Start:
            j[kMatch] = m.text;
            j[kSide] = m.side;
            j[kSeed] = m.seed;
            j[kLevel] = m.level;
            j[kSpeed] = m.speed;
            j[kSix] = m.six;
            j[kName] = m.name;
            j[kRating] = m.rating;
            j[kRound] = m.round;
            j[kFrame] = m.frame;
            j[kLanded] = m.attack;
            break;
        case Kind::Attack:
            j[kRound] = m.round;
            j[kAttack] = m.attack;
            j[kColours] = m.colours;
            j[kFrame] = m.frame;
            break;
        case Kind::RoundOver:
            j[kRound] = m.round;
            // Here `side` holds the winner, so -1 for a draw goes out unchanged.
            j[kWinner] = m.side;
            break;
        case Kind::Result:
            j[kWinner] = m.side;
            j[kReason] = m.name;
            j[kRating] = m.rating;
            break;
        case Kind::Error:
            j[kCode] = m.text;
            j[kReason] = m.name;
            break;
        case Kind::Queue:
        case Kind::Leave: break;
    }
    // A name or reason that is not UTF-8 goes out with replacement characters, never as a throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace wire::versus
