#pragma once
// One message of the match socket, either way, and its text. Which fields a
// kind carries, and which end may send it:
//
//   game -> service
//     hello    token                 the player's ID token; always the first message
//     queue                          quick match: wait for an opponent of near rating
//     room     [code]                without a code: open a friend room; with one: join it
//     resume   match                 back after a drop: go on with that match
//     input    round frame keys      the keys held from `frame` on (only changes are sent)
//     reached  round frame           the side has played up to `frame` (no change since)
//     applied  round frame attack    announced attack `attack` landed at the spawn of `frame`
//     leave                          gives the match up (a forfeit)
//   service -> game
//     welcome  name rating
//     waiting  seconds window        quick match: how long, and how far from the rating it looks
//     room     code                  the friend room opened; tell the friend the code
//     start    match side seed level speed six name rating round frame landed
//                                    (the opponent's name and rating; round, frame and landed:
//                                    where a resumed match goes on, the last frame and the number
//                                    of landed attacks the service holds of this side; 1, 0, 0
//                                    for a new one. The service then sends the opponent's
//                                    messages of the round again, and the attacks not landed.)
//     input    round frame keys      the opponent's, forwarded
//     reached  round frame           the opponent's, forwarded
//     applied  round frame attack    the opponent's, forwarded
//     attack   round attack colours frame   an attack on this side, sent from the opponent's `frame`
//     round    round winner          the round's result from the service's replay
//     result   winner reason         the match's; rating is the player's new one
//              rating
//     error    code reason           the message that broke the rules; the socket closes after it
#include <cstdint>
#include <string>
#include <vector>

namespace wire::versus {

enum class Kind : uint8_t {
    Hello, Queue, Room, Resume, Input, Reached, Applied, Leave,
    Welcome, Waiting, Start, Attack, RoundOver, Result, Error,
};

// Who sent a message: what the parser accepts depends on it.
enum class From : uint8_t { Game, Service };

struct Message {
    Kind kind = Kind::Hello;
    int64_t number = 0;  // "n"
    std::string text;    // hello: token; room: code; resume/start: match; error: code word
    std::string name;    // welcome/start: a player's name; result/error: the reason
    int round = 0;
    int64_t frame = 0;
    int keys = 0;
    int attack = 0;      // applied/attack: the attack's number; start: landed
    std::vector<int> colours;
    int side = 0;        // start: this end's side; round/result: the winner (-1 a draw)
    uint64_t seed = 0;
    int level = 0, speed = 0;
    bool six = false;
    double rating = 0;
    int seconds = 0, window = 0;
    bool operator==(const Message&) const = default;
};

// The kind's name on the wire ("hello", "round", ...).
const char* KindName(Kind kind);
// Whether that end may send the kind.
bool SentBy(Kind kind, From from);

// The message as it goes on the wire; fields the kind does not carry are left out.
std::string Text(const Message& message, From from);

}  // namespace wire::versus
