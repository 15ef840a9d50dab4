/*
 * Turns the text of one match message into a Message, or into a Verdict on the first thing found
 * wrong with it. Parse checks the envelope itself, then wraps the object in Fields, whose readers
 * fetch a field, test its type and range and note its key as taken. ReadBody chains those readers
 * with && for each kind, so the first failure ends the reading and its verdict stays in Fields for
 * Parse to return. Leftover has to come last, because it relies on the set of taken keys being
 * complete. Nothing is remembered from one call to the next.
 */
#include "wire/VersusParser.h"

#include <nlohmann/json.hpp>
#include <set>

#include "wire/VersusFields.h"

namespace wire::versus {
namespace {

using nlohmann::json;

// The list KindNamed searches. A kind absent from it is refused as unknown, so a new kind needs an
// entry here as well as a case in ReadBody.
Kind const kKinds[] = {Kind::Hello, Kind::Queue,  Kind::Room,   Kind::Resume,    Kind::Input,
                       Kind::Reached, Kind::Applied, Kind::Leave, Kind::Welcome, Kind::Waiting,
                       Kind::Start, Kind::Attack, Kind::RoundOver, Kind::Result, Kind::Error};

// The match is exact, case included, and out is left alone when no kind fits.
bool KindNamed(const std::string& name, Kind& out) {
    for (Kind k : kKinds) {
        if (name == KindName(k)) {
            out = k;
            return true;
        }
    }
    return false;
}

// Accepts 0x21 to 0x7e, so spaces, control characters and DEL fail. Bytes of non-ASCII UTF-8 fail
// too, whether char is signed (they are negative) or unsigned (they are above 0x7e). An empty
// string passes, which is why ReadBody tests for that separately.
bool Printable(const std::string& s) {
    for (char c : s) {
        if (c < 0x21 || c > 0x7e) return false;
    }
    return true;
}

bool RoomCode(const std::string& s) {
    // Text only caps the length; this test is what refuses a code that is too short.
    if (s.size() != kRoomCodeChars) return false;
    for (char c : s) {
        if (std::string_view(kRoomCodeAlphabet).find(c) == std::string_view::npos) return false;
    }
    return true;
}

bool MatchId(const std::string& s) {
    if (s.empty() || s.size() > kMaxMatchIdBytes) return false;
    for (char c : s) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Narrower than a match id, as digits are refused: "not-found" passes, "e404" does not.
bool CodeWord(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || c == '-')) return false;
    }
    return true;
}

// Takes the fields of one object by name and remembers which it took, so
// that whatever is left over can be refused.
class Fields {
public:
    explicit Fields(const json& object) : object_(object) {}

    bool Int(const char* key, int64_t lo, int64_t hi, int64_t& out) {
        const json* v = Take(key);
        if (!v) return false;
        if (v->is_number_unsigned()) {
            const uint64_t u = v->get<uint64_t>();
            // The library keeps non-negative integers as unsigned, so this test has to precede the
            // cast: 2^63 would otherwise turn into a negative int64_t. It presumes that hi is not
            // negative.
            if (u > static_cast<uint64_t>(hi)) return Bad(key, "out of range");
            out = static_cast<int64_t>(u);
        } else if (v->is_number_integer()) {
            // Negative integers arrive here, such as the -1 that ReadBody allows for a winner. A
            // value written 1.0 is a float to the library and is refused below.
            out = v->get<int64_t>();
        } else {
            return Bad(key, "not a whole number");
        }
        if (out < lo || out > hi) return Bad(key, "out of range");
        return true;
    }
    template <class T>
    bool Small(const char* key, int64_t lo, int64_t hi, T& out) {
        int64_t v = 0;
        if (!Int(key, lo, hi, v)) return false;
        // The range was tested on the 64-bit value, so this cast loses nothing as long as lo and
        // hi themselves fit in T.
        out = static_cast<T>(v);
        return true;
    }
    bool Number(const char* key, double lo, double hi, double& out) {
        const json* v = Take(key);
        if (!v) return false;
        if (!v->is_number()) return Bad(key, "not a number");
        out = v->get<double>();
        // Written as a negated range test so that a NaN, which fails both comparisons, would be
        // refused as well.
        if (!(out >= lo && out <= hi)) return Bad(key, "out of range");
        return true;
    }
    bool Bool(const char* key, bool& out) {
        const json* v = Take(key);
        if (!v) return false;
        if (!v->is_boolean()) return Bad(key, "not true or false");
        out = v->get<bool>();
        return true;
    }
    bool Text(const char* key, size_t maxBytes, std::string& out) {
        const json* v = Take(key);
        if (!v) return false;
        if (!v->is_string()) return Bad(key, "not a string");
        out = v->get<std::string>();
        // Counts bytes, not characters: a two-byte UTF-8 letter uses up two.
        if (out.size() > maxBytes) return Bad(key, "too long");
        return true;
    }
    bool Colours(const char* key, std::vector<int>& out) {
        const json* v = Take(key);
        if (!v) return false;
        if (!v->is_array() || v->empty() || v->size() > static_cast<size_t>(kMaxAttackHalves))
            return Bad(key, "not a list of 1 to 4 halves");
        out.clear();
        for (const json& c : *v) {
            if (!c.is_number_integer() || c.get<int64_t>() < 1 || c.get<int64_t>() > kMaxColour)
                return Bad(key, "holds a colour out of range");
            out.push_back(static_cast<int>(c.get<int64_t>()));
        }
        return true;
    }
    // For a key the caller has read itself. The key must be present in the object, because
    // Leftover compares counts and a marked but absent key could hide an unknown one.
    void Mark(const char* key) { taken_.insert(key); }
    bool Has(const char* key) const { return object_.contains(key); }
    // A field the kind does not carry: the first one left over.
    bool Leftover() {
        // Take adds only keys it has found, so equal sizes mean that every field was read. A leave
        // with just version, kind and number has 3 taken of 3; one extra field makes it 3 of 4,
        // and the loop looks for it.
        if (taken_.size() == object_.size()) return false;
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (!taken_.count(it.key())) {
                verdict_ = Refuse(Fault::Field, "unknown field \"" + it.key() + "\"");
                return true;
            }
        }
        return false;
    }
    // Lets a test of the content join an && chain: a pass leaves the verdict alone, a failure
    // records it.
    bool Check(bool ok, const char* key, const char* what) { return ok || Bad(key, what); }
    const Verdict& verdict() const { return verdict_; }

private:
    const json* Take(const char* key) {
        auto it = object_.find(key);
        if (it == object_.end()) {
            verdict_ = Refuse(Fault::Field, std::string("missing field \"") + key + "\"");
            return nullptr;
        }
        taken_.insert(key);
        return &*it;
    }
    bool Bad(const char* key, const char* what) {
        verdict_ = Refuse(Fault::Field, std::string("field \"") + key + "\" " + what);
        return false;
    }

    const json& object_;
    std::set<std::string> taken_;
    Verdict verdict_;
};

// The fields of each kind; false with the verdict set on the first bad one.
bool ReadBody(Fields& f, From from, Message& m) {
    // Kinds share the members of Message: text takes a token, room code, match id or error code,
    // name takes a name or a reason, side takes a side or a winner, and attack takes an attack
    // number or the count of those landed.
    switch (m.kind) {
        case Kind::Hello:
            return f.Text(kToken, kMaxTokenBytes, m.text) && f.Check(!m.text.empty() && Printable(m.text), kToken, "not a token");
        case Kind::Room:
            // The game may leave the code out (open a room); the service always names it.
            if (from == From::Game && !f.Has(kCode)) return true;
            return f.Text(kCode, kRoomCodeChars, m.text) && f.Check(RoomCode(m.text), kCode, "not a room code");
        case Kind::Resume:
            return f.Text(kMatch, kMaxMatchIdBytes, m.text) && f.Check(MatchId(m.text), kMatch, "not a match id");
        case Kind::Input:
            return f.Small(kRound, 1, kMaxRounds, m.round) && f.Int(kFrame, 1, kMaxFrame, m.frame) &&
                   f.Small(kKeys, 0, kMaxKeys, m.keys);
        case Kind::Reached:
            return f.Small(kRound, 1, kMaxRounds, m.round) && f.Int(kFrame, 1, kMaxFrame, m.frame);
        case Kind::Applied:
            return f.Small(kRound, 1, kMaxRounds, m.round) && f.Int(kFrame, 1, kMaxFrame, m.frame) &&
                   f.Small(kAttack, 1, kMaxAttacksPerRound, m.attack);
        case Kind::Welcome:
            return f.Text(kName, kMaxNameBytes, m.name) && f.Number(kRating, 0, kMaxRating, m.rating);
        case Kind::Waiting:
            return f.Small(kSeconds, 0, kMaxWaitSeconds, m.seconds) && f.Small(kWindow, 0, kMaxRating, m.window);
        case Kind::Start: {
            int64_t seed = 0;
            const bool ok = f.Text(kMatch, kMaxMatchIdBytes, m.text) && f.Check(MatchId(m.text), kMatch, "not a match id") &&
                            f.Small(kSide, 0, 1, m.side) && f.Int(kSeed, 0, static_cast<int64_t>(kMaxSeed), seed) &&
                            f.Small(kLevel, 0, kMaxLevel, m.level) && f.Small(kSpeed, kMinSpeed, kMaxSpeed, m.speed) &&
                            f.Bool(kSix, m.six) && f.Text(kName, kMaxNameBytes, m.name) &&
                            f.Number(kRating, 0, kMaxRating, m.rating) && f.Small(kRound, 1, kMaxRounds, m.round) &&
                            f.Int(kFrame, 0, kMaxFrame, m.frame) && f.Small(kLanded, 0, kMaxAttacksPerRound, m.attack);
            // Int fills an int64_t, so the seed goes through a local. The lower bound of 0 keeps
            // the cast exact for an accepted seed; after a failure the value does not matter,
            // since Parse drops m.
            m.seed = static_cast<uint64_t>(seed);
            return ok;
        }
        case Kind::Attack:
            return f.Small(kRound, 1, kMaxRounds, m.round) && f.Small(kAttack, 1, kMaxAttacksPerRound, m.attack) &&
                   f.Colours(kColours, m.colours) && f.Int(kFrame, 1, kMaxFrame, m.frame);
        case Kind::RoundOver:
            return f.Small(kRound, 1, kMaxRounds, m.round) && f.Small(kWinner, -1, 1, m.side);
        case Kind::Result:
            return f.Small(kWinner, -1, 1, m.side) && f.Text(kReason, kMaxReasonBytes, m.name) &&
                   f.Number(kRating, 0, kMaxRating, m.rating);
        case Kind::Error:
            return f.Text(kCode, 32, m.text) && f.Check(CodeWord(m.text), kCode, "not a code word") &&
                   f.Text(kReason, kMaxReasonBytes, m.name);
        case Kind::Queue:
        case Kind::Leave: return true;
    }
    return false;
}

}  // namespace

Verdict Parse(std::string_view text, From from, Message& out) {
    // Tested first, so an oversized text costs no parsing. A text of exactly kMaxMessageBytes
    // still goes through.
    if (text.size() > kMaxMessageBytes)
        return Refuse(Fault::TooLarge, "message of " + std::to_string(text.size()) + " bytes, more than " +
                                           std::to_string(kMaxMessageBytes));
    // With exceptions switched off, bad JSON comes back as a discarded value instead of a throw.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return Refuse(Fault::Malformed, "not JSON");
    if (!j.is_object()) return Refuse(Fault::Malformed, "not a JSON object");
    auto v = j.find(kV);
    if (v == j.end() || !v->is_number_integer()) return Refuse(Fault::Malformed, "no protocol version \"v\"");
    // Decided before the kind and the fields are looked at, so a peer speaking another version is
    // told so, rather than hearing about a field.
    if (v->get<int64_t>() != kVersion)
        return Refuse(Fault::Version, "protocol version " + v->dump() + ", this end speaks " + std::to_string(kVersion));
    auto t = j.find(kType);
    if (t == j.end() || !t->is_string()) return Refuse(Fault::Malformed, "no kind \"t\"");
    // Int would notice the absence too, but as a Field fault; tested here, a missing number counts
    // as Malformed.
    if (!j.contains(kNumber)) return Refuse(Fault::Malformed, "no message number \"n\"");

    Message m;
    const std::string kind = t->get<std::string>();
    // The order matters: SentBy may look at m.kind only once KindNamed has set it. An unknown kind
    // and a known one from the wrong end get the same fault, with at most 24 bytes of the name
    // quoted back.
    if (!KindNamed(kind, m.kind) || !SentBy(m.kind, from)) {
        return Refuse(Fault::Kind, (from == From::Game ? "the game does not send \"" : "the service does not send \"") +
                                       kind.substr(0, 24) + "\"");
    }
    Fields f(j);
    f.Mark(kV);  // read above
    f.Mark(kType);
    if (!f.Int(kNumber, 1, int64_t(kMaxSeed), m.number)) return f.verdict();
    if (!ReadBody(f, from, m)) return f.verdict();
    if (f.Leftover()) return f.verdict();
    out = std::move(m);
    return {};
}

}  // namespace wire::versus
