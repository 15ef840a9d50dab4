// The match socket's messages: every kind goes through its text and back, and
// malformed, oversized, replayed and out-of-order messages are refused with
// the fault that names what was wrong, leaving the stream as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/VersusFields.h"
#include "wire/VersusParser.h"
#include "wire/VersusStream.h"

namespace {

using namespace wire::versus;

// Leaves every field but the kind and number at its default. That is enough for the stream's
// cases, where a hello without a token is accepted: the stream judges order, while the parser
// judges the fields.
Message Make(Kind kind, int64_t n) {
    Message m;
    m.kind = kind;
    m.number = n;
    return m;
}

// A message tied to a frame of a round. What `extra` means depends on the kind: the keys for
// Input, the attack's number for Applied and Attack, and nothing for the other kinds, which drop
// it.
Message Stamp(Kind kind, int64_t n, int round, int64_t frame, int extra = 0) {
    Message m = Make(kind, n);
    m.round = round;
    m.frame = frame;
    if (kind == Kind::Input) m.keys = extra;
    if (kind == Kind::Applied || kind == Kind::Attack) m.attack = extra;
    // The parser refuses an attack with an empty colour list, so an Attack gets two colours from
    // the accepted range of 1 to 3.
    if (kind == Kind::Attack) m.colours = {1, 3};
    return m;
}

// One of each kind, with every field it carries set away from its default.
std::vector<std::pair<Message, From>> OneOfEach() {
    // Each message is paired with the side that sends it, since the same kind may be allowed from
    // one side and refused from the other. The numbers need not form a sequence: each message is
    // parsed alone, without a stream.
    std::vector<std::pair<Message, From>> all;
    // One Message serves all kinds, so its fields change meaning: `text` is a token here, and
    // further down a room code, a match id or an error's code.
    Message m = Make(Kind::Hello, 1);
    m.text = "eyJhbGciOi.payload.sig";
    all.push_back({m, From::Game});
    all.push_back({Make(Kind::Queue, 2), From::Game});
    all.push_back({Make(Kind::Room, 3), From::Game});  // open a room: no code
    m = Make(Kind::Room, 4);
    m.text = "K7QW2Z";
    all.push_back({m, From::Game});
    // The service's room message must carry the code. Without one it is refused, though the game
    // may leave it out to open a room.
    all.push_back({m, From::Service});
    m = Make(Kind::Resume, 5);
    m.text = "m-00af3";
    all.push_back({m, From::Game});
    // These three kinds travel both ways with the same fields, so both directions are tried.
    for (From from : {From::Game, From::Service}) {
        // Values at the top of their ranges, to show that the limits themselves are accepted; the
        // refusal cases try values beyond them.
        all.push_back({Stamp(Kind::Input, 6, 2, kMaxFrame, kMaxKeys), from});
        // Round 9 and frame 1 are the last and first values accepted: round 10 and frame 0 are
        // among the refusals.
        all.push_back({Stamp(Kind::Reached, 7, 9, 1), from});
        all.push_back({Stamp(Kind::Applied, 8, 1, 300, 12), from});
    }
    all.push_back({Make(Kind::Leave, 9), From::Game});
    // Starting again from Make clears what the previous kind had set. A leftover match id in
    // `text` would otherwise be compared with a message that never carried it.
    m = Make(Kind::Welcome, 1);
    // The name ends in a two-byte UTF-8 character, so text beyond ASCII has to survive the trip as
    // well.
    m.name = "Ana \xc3\xa9";
    // Quarters and halves are exact in binary floating point, so the ratings can be compared with
    // plain equality after going through text.
    m.rating = 1500.25;
    all.push_back({m, From::Service});
    m = Make(Kind::Waiting, 2);
    m.seconds = 31;
    m.window = 250;
    all.push_back({m, From::Service});
    m = Make(Kind::Start, 3);
    m.text = "abc-123";
    m.side = 1;
    m.seed = kMaxSeed;
    m.level = kMaxLevel;
    m.speed = 3;
    m.six = true;
    m.name = "Bo";
    m.rating = 1411.5;
    m.round = 2;
    m.frame = 480;
    // In a start message this is the count of attacks already landed, not the number of a new one.
    m.attack = 3;
    all.push_back({m, From::Service});
    m = Stamp(Kind::Attack, 4, 1, 77, 3);
    // Four colours are the most an attack may have, and colours may repeat; a list of five is
    // refused.
    m.colours = {1, 2, 3, 3};
    all.push_back({m, From::Service});
    m = Make(Kind::RoundOver, 5);
    m.round = 1;
    // A winner of -1 has to read back as well as 0 and 1 do; 2 is out of range.
    m.side = -1;
    all.push_back({m, From::Service});
    m = Make(Kind::Result, 6);
    m.side = 0;
    // For a result and an error, `name` holds the reason and not a player's name.
    m.name = "forfeit: left the match";
    m.rating = 1520;
    all.push_back({m, From::Service});
    m = Make(Kind::Error, 7);
    m.text = "out-of-order";
    m.name = "input at frame 3 of round 1, frame 9 already stamped";
    all.push_back({m, From::Service});
    return all;
}

// Writes each message and parses it as coming from the same side, then compares the whole Message.
// A field that is lost on the way, or read into the wrong place, therefore fails the comparison.
TEST(VersusProtocol, EveryKindReadsBackAsWritten) {
    for (const auto& [message, from] : OneOfEach()) {
        const std::string text = Text(message, from);
        SCOPED_TRACE(text);
        // A longer text would be refused as too large by the parser on the other end, whatever it
        // holds.
        EXPECT_LE(text.size(), kMaxMessageBytes);
        // A new Message for each round trip, so nothing read earlier can stand in for a field that
        // was not read.
        Message back;
        const Verdict v = Parse(text, from, back);
        ASSERT_TRUE(v.ok()) << v.reason;
        EXPECT_EQ(back, message);
    }
}

TEST(VersusProtocol, RefusesBadMessagesWithTheirFault) {
    const std::string good = R"({"v":1,"t":"input","n":4,"round":1,"frame":10,"keys":5})";
    // Brings the message to one byte over the limit: `good` is 55 bytes, so the padding is
    // kMaxMessageBytes - 54 spaces. Trailing spaces are valid JSON, which leaves the size as the
    // only thing wrong.
    const std::string pad = std::string(kMaxMessageBytes - good.size() + 1, ' ');
    // `from` comes last and defaults to the game, so only messages sent by the service need to
    // name their sender.
    struct Case {
        std::string text;
        Fault fault;
        From from = From::Game;
    };
    // The expected fault shows which check comes first. A missing `v`, `t` or `n`, or a `v` or `t`
    // of the wrong type, is Malformed; a well-formed but different version is Version; a kind
    // unknown or not allowed from that sender is Kind. An `n` that is present but bad is a Field
    // fault, as with 0, 1.5 or 2 to the power of 64, which overflows. A new case should break a
    // single rule, or an earlier check may answer for it.
    const std::vector<Case> cases = {
        // size, before anything is parsed
        {good + pad, Fault::TooLarge},
        {std::string(1 << 20, '['), Fault::TooLarge},
        // not an object of the protocol
        {"", Fault::Malformed},
        {"{", Fault::Malformed},
        {"null", Fault::Malformed},
        {R"([{"v":1}])", Fault::Malformed},
        {std::string(200, '[') + std::string(200, ']'), Fault::Malformed},
        {"{\"v\":1,\"t\":\"hello\",\"n\":1,\"token\":\"a\xff\"}", Fault::Malformed},  // not UTF-8
        {R"({"t":"queue","n":1})", Fault::Malformed},
        {R"({"v":"1","t":"queue","n":1})", Fault::Malformed},
        {R"({"v":1.0,"t":"queue","n":1})", Fault::Malformed},
        {R"({"v":1,"n":1})", Fault::Malformed},
        {R"({"v":1,"t":7,"n":1})", Fault::Malformed},
        {R"({"v":1,"t":"queue"})", Fault::Malformed},
        {R"({"v":2,"t":"queue","n":1})", Fault::Version},
        // kinds
        {R"({"v":1,"t":"teleport","n":1})", Fault::Kind},
        {R"({"v":1,"t":"attack","n":1,"round":1,"attack":1,"colours":[1],"frame":1})", Fault::Kind},  // only the service announces
        {R"({"v":1,"t":"result","n":1,"winner":0,"reason":"","rating":1})", Fault::Kind},
        {R"({"v":1,"t":"hello","n":1,"token":"x"})", Fault::Kind, From::Service},
        {R"({"v":1,"t":"leave","n":1})", Fault::Kind, From::Service},
        // message numbers
        {R"({"v":1,"t":"queue","n":0})", Fault::Field},
        {R"({"v":1,"t":"queue","n":-3})", Fault::Field},
        {R"({"v":1,"t":"queue","n":1.5})", Fault::Field},
        {R"({"v":1,"t":"queue","n":"1"})", Fault::Field},
        {R"({"v":1,"t":"queue","n":18446744073709551616})", Fault::Field},
        // fields of the kind: missing, of the wrong type, out of range, unknown
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":10})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":0,"keys":5})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":216001,"keys":5})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":10.5,"keys":5})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":true,"keys":5})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":10,"keys":64})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":10,"keys":-1})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":0,"frame":10,"keys":5})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":10,"frame":10,"keys":5})", Fault::Field},
        {R"({"v":1,"t":"input","n":4,"round":1,"frame":10,"keys":5,"score":99999})", Fault::Field},
        {R"({"v":1,"t":"queue","n":2,"x":[[[[]]]]})", Fault::Field},
        {R"({"v":1,"t":"applied","n":4,"round":1,"frame":10,"attack":0})", Fault::Field},
        {R"({"v":1,"t":"hello","n":1,"token":""})", Fault::Field},
        {R"({"v":1,"t":"hello","n":1,"token":"two words"})", Fault::Field},
        {R"({"v":1,"t":"hello","n":1,"token":["x"]})", Fault::Field},
        {R"({"v":1,"t":"room","n":2,"code":"k7qw2z"})", Fault::Field},
        {R"({"v":1,"t":"room","n":2,"code":"K7QW2"})", Fault::Field},
        {R"({"v":1,"t":"room","n":2,"code":"K7QW2O"})", Fault::Field},
        {R"({"v":1,"t":"room","n":2})", Fault::Field, From::Service},
        {R"({"v":1,"t":"resume","n":2,"match":"M-1"})", Fault::Field},
        {R"({"v":1,"t":"resume","n":2,"match":""})", Fault::Field},
        {R"({"v":1,"t":"attack","n":2,"round":1,"attack":1,"colours":[],"frame":1})", Fault::Field, From::Service},
        {R"({"v":1,"t":"attack","n":2,"round":1,"attack":1,"colours":[0],"frame":1})", Fault::Field, From::Service},
        {R"({"v":1,"t":"attack","n":2,"round":1,"attack":1,"colours":[4],"frame":1})", Fault::Field, From::Service},
        {R"({"v":1,"t":"attack","n":2,"round":1,"attack":1,"colours":[1,1,1,1,1],"frame":1})", Fault::Field, From::Service},
        {R"({"v":1,"t":"attack","n":2,"round":1,"attack":1,"colours":[1.5],"frame":1})", Fault::Field, From::Service},
        {R"({"v":1,"t":"attack","n":2,"round":1,"attack":1,"colours":2,"frame":1})", Fault::Field, From::Service},
        {R"({"v":1,"t":"start","n":2,"match":"a","side":0,"seed":9007199254740992,"level":1,"speed":1,"six":false,"name":"b","rating":1,"round":1,"frame":0,"landed":0})",
         Fault::Field, From::Service},
        {R"({"v":1,"t":"start","n":2,"match":"a","side":2,"seed":1,"level":1,"speed":1,"six":false,"name":"b","rating":1,"round":1,"frame":0,"landed":0})",
         Fault::Field, From::Service},
        {R"({"v":1,"t":"start","n":2,"match":"a","side":0,"seed":1,"level":1,"speed":0,"six":false,"name":"b","rating":1,"round":1,"frame":0,"landed":0})",
         Fault::Field, From::Service},
        {R"({"v":1,"t":"start","n":2,"match":"a","side":0,"seed":1,"level":1,"speed":1,"six":0,"name":"b","rating":1,"round":1,"frame":0,"landed":0})",
         Fault::Field, From::Service},
        {R"({"v":1,"t":"welcome","n":1,"name":"a","rating":-1})", Fault::Field, From::Service},
        {R"({"v":1,"t":"round","n":3,"round":1,"winner":2})", Fault::Field, From::Service},
        {R"({"v":1,"t":"error","n":3,"code":"Bad Code","reason":""})", Fault::Field, From::Service},
    };
    for (const Case& c : cases) {
        // Shortened because one case is a megabyte of brackets, which would flood a failure's
        // output.
        SCOPED_TRACE(c.text.substr(0, 120));
        Message out;
        // A mark that a parser writing into `out` before it had finished checking would overwrite.
        out.text = "untouched";
        const Verdict v = Parse(c.text, c.from, out);
        EXPECT_EQ(v.fault, c.fault) << v.reason;
        EXPECT_FALSE(v.reason.empty());
        EXPECT_EQ(out.text, "untouched");  // a refused message fills nothing
    }
    // The limit itself is allowed.
    Message out;
    // The queue message is 25 bytes, so the padding makes the text exactly kMaxMessageBytes long.
    // If the message changes, the 25 must change with it.
    EXPECT_TRUE(Parse(R"({"v":1,"t":"queue","n":1})" + std::string(kMaxMessageBytes - 25, ' '), From::Game, out).ok());
}

// A list of messages fed in turn; the last one gets `fault`, every earlier one is good.
struct StreamCase {
    const char* what;
    From from;
    // Must hold at least one message, since the last is taken with back(). With just one, nothing
    // comes before it and that message is the one judged.
    std::vector<Message> messages;
    // Fault::None means that the last message must be accepted too.
    Fault fault;
};

TEST(VersusProtocol, StreamRefusesReplayedAndOutOfOrder) {
    const Message hello = Make(Kind::Hello, 1);
    Message welcome = Make(Kind::Welcome, 1);
    // A start that picks a match up in round 2 with three attacks landed. Attack 3 is then a
    // replay and attack 4 is the next one due. Its frame, 300, does not hold back later stamps:
    // the opponent's input is accepted from frame 1 of that round.
    Message resumed = Make(Kind::Start, 2);
    resumed.round = 2;
    resumed.frame = 300;
    resumed.attack = 3;  // landed
    // Numbers must rise by one: after 1, another 1 is Replayed and 3 is OutOfOrder. Attacks follow
    // the same rule within a round and start from 1 again in the next. Stamps may share a frame
    // only in the order input, applied, reached: Applied at frame 10 may follow Input at 10, but
    // Input at 10 may not follow Applied at 10. A higher round starts its frames afresh, so frame
    // 1 of round 2 may follow frame 500 of round 1.
    const std::vector<StreamCase> cases = {
        {"a message number again", From::Game, {hello, Make(Kind::Queue, 1)}, Fault::Replayed},
        {"a message number skipped", From::Game, {hello, Make(Kind::Queue, 3)}, Fault::OutOfOrder},
        {"anything before hello", From::Game, {Make(Kind::Queue, 1)}, Fault::Unexpected},
        {"input before welcome", From::Service, {Stamp(Kind::Input, 1, 1, 5)}, Fault::Unexpected},
        {"a second hello", From::Game, {hello, Make(Kind::Hello, 2)}, Fault::Unexpected},
        {"an error greets", From::Service, {Make(Kind::Error, 1)}, Fault::None},
        {"input on the frame already sent", From::Game,
         {hello, Stamp(Kind::Input, 2, 1, 10), Stamp(Kind::Input, 3, 1, 10)}, Fault::OutOfOrder},
        {"input going back", From::Game, {hello, Stamp(Kind::Input, 2, 1, 10), Stamp(Kind::Input, 3, 1, 9)},
         Fault::OutOfOrder},
        {"input on a frame reported reached", From::Game,
         {hello, Stamp(Kind::Reached, 2, 1, 10), Stamp(Kind::Input, 3, 1, 10)}, Fault::OutOfOrder},
        {"keys, then the attack of that frame, then on", From::Game,
         {hello, Stamp(Kind::Input, 2, 1, 10), Stamp(Kind::Applied, 3, 1, 10, 1), Stamp(Kind::Reached, 4, 1, 10),
          Stamp(Kind::Input, 5, 1, 11)},
         Fault::None},
        {"keys after the attack of their frame", From::Game,
         {hello, Stamp(Kind::Applied, 2, 1, 10, 1), Stamp(Kind::Input, 3, 1, 10)}, Fault::OutOfOrder},
        {"an attack landed before the last stamp", From::Game,
         {hello, Stamp(Kind::Reached, 2, 1, 60), Stamp(Kind::Applied, 3, 1, 59, 1)}, Fault::OutOfOrder},
        {"a new round starts its frames again", From::Game,
         {hello, Stamp(Kind::Input, 2, 1, 500), Stamp(Kind::Input, 3, 2, 1), Stamp(Kind::Reached, 4, 2, 1)},
         Fault::None},
        {"a round going back", From::Game, {hello, Stamp(Kind::Input, 2, 2, 5), Stamp(Kind::Input, 3, 1, 900)},
         Fault::OutOfOrder},
        {"an attack announced twice", From::Service,
         {welcome, Stamp(Kind::Attack, 2, 1, 5, 1), Stamp(Kind::Attack, 3, 1, 9, 1)}, Fault::Replayed},
        {"an attack skipped", From::Service, {welcome, Stamp(Kind::Attack, 2, 1, 5, 1), Stamp(Kind::Attack, 3, 1, 9, 3)},
         Fault::OutOfOrder},
        {"attacks count again each round", From::Service,
         {welcome, Stamp(Kind::Attack, 2, 1, 5, 1), Stamp(Kind::Attack, 3, 2, 9, 1)}, Fault::None},
        {"a round's result twice", From::Service,
         {welcome, Stamp(Kind::RoundOver, 2, 1, 0), Stamp(Kind::RoundOver, 3, 1, 0)}, Fault::Replayed},
        {"a round's result skipped", From::Service, {welcome, Stamp(Kind::RoundOver, 2, 2, 0)}, Fault::OutOfOrder},
        {"a resumed match: the opponent's round again, attacks after those landed", From::Service,
         {welcome, resumed, Stamp(Kind::Input, 3, 2, 1), Stamp(Kind::Attack, 4, 2, 250, 4),
          Stamp(Kind::Attack, 5, 2, 260, 5), Stamp(Kind::RoundOver, 6, 2, 0)},
         Fault::None},
        {"a resumed match: an attack already landed announced again", From::Service,
         {welcome, resumed, Stamp(Kind::Attack, 3, 2, 250, 3)}, Fault::Replayed},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A stream follows the messages of one sender and remembers what it accepted, so each case
        // needs its own.
        VersusStream stream(c.from);
        // Written as i + 1 < size because size() is unsigned, and size() - 1 would wrap round on
        // an empty list.
        for (size_t i = 0; i + 1 < c.messages.size(); ++i) {
            const Verdict v = stream.Accept(c.messages[i]);
            // A refusal this early means the case itself is wrong. The assertion ends the whole
            // test, so the cases after it do not run.
            ASSERT_TRUE(v.ok()) << "message " << i << ": " << v.reason;
        }
        // The stream's position is noted before the last message, to be compared after a refusal.
        const int64_t number = stream.lastNumber();
        const int round = stream.round();
        const int64_t covered = stream.covered();
        const Message& last = c.messages.back();
        const Verdict v = stream.Accept(last);
        EXPECT_EQ(v.fault, c.fault) << v.reason;
        if (!v.ok()) {
            EXPECT_FALSE(v.reason.empty());
            // Refused: nothing moved, and the message that should have come is still taken.
            EXPECT_EQ(stream.lastNumber(), number);
            EXPECT_EQ(stream.round(), round);
            EXPECT_EQ(stream.covered(), covered);
            const bool game = c.from == From::Game;
            // Picks a message the stream has to accept next. With nothing accepted yet, only a
            // greeting will do: Hello from the game, Welcome from the service. Later it is Leave
            // or Waiting, which have no round or frame that could clash with earlier stamps.
            const Kind next = number == 0 ? (game ? Kind::Hello : Kind::Welcome) : (game ? Kind::Leave : Kind::Waiting);
            // The refused message must not have used up a number. After hello as 1 and a refused
            // queue as 3, the number stays 1 and Leave as 2 is accepted.
            EXPECT_TRUE(stream.Accept(Make(next, number + 1)).ok());
        }
    }
}

}  // namespace
