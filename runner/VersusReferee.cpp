/*
 * Steps two replayed fields, one per side, as far as each side's messages allow, and draws
 * attacks, round ends and the match result from what those fields do. Feed is the way in: it
 * advances the sender through StepTo, checks a claimed landing against the attacks booked on that
 * side, then lets JudgeIfDone see whether the round can close. A broken rule goes through Lose to
 * End, which sets over_, and from then on Feed and Forfeit return nothing. Messages for one side
 * must be fed in stream order, since a field cannot step back.
 */
#include "runner/VersusReferee.h"

#include "wire/VersusFields.h"

namespace runner {
namespace {

using wire::versus::Kind;
using wire::versus::Message;

std::string N(int64_t v) { return std::to_string(v); }

Message Make(Kind kind) {
    Message m;
    m.kind = kind;
    return m;
}

}  // namespace

VersusReferee::VersusReferee(const RefereeOptions& options, std::shared_ptr<const Scenes::GameResources> resources)
    : options_(options), resources_(std::move(resources)) {
    // Must come before StartRound, which hands these resources to both fields of each round.
    if (!resources_) resources_ = Scenes::LoadResources(Scenes::ResourceOptions::Verifier());
    StartRound();
}

VersusReferee::~VersusReferee() {
    // Newest engine first: each one restores the engine made before it as the current one.
    sides_[1].field.reset();
    sides_[0].field.reset();
}

// Both old fields go before any new one is made, side two's first. Replacing them one by one
// inside the loop would build a new engine while older ones still stand, and break the
// newest-first order the destructor keeps too.
void VersusReferee::StartRound() {
    sides_[1].field.reset();
    sides_[0].field.reset();
    for (Side& s : sides_) {
        OnlineFieldOptions o;
        o.matchSeed = options_.seed;
        o.round = round_;
        o.level = options_.level;
        o.speed = options_.speed;
        o.sixColours = options_.sixColours;
        o.layout = options_.layout;
        o.pills = options_.pills;
        s.field = std::make_unique<OnlineField>(o, resources_);
        s.keys = 0;
        s.booked.clear();
        // Attack numbers start again at 1 each round, so the count of landings goes back along
        // with the bookings.
        s.landed = 0;
        s.endFrame = -1;
        s.end = {};
    }
}

nlohmann::ordered_json VersusReferee::FieldState(int side) { return sides_[side & 1].field->State(); }

// Plays on with the side's held keys until `frame` is covered, its field ends the round or the
// match is over; a frame already covered changes nothing. On a forfeit `out` is replaced, so
// attacks gathered earlier in the same call are dropped and the result alone is sent.
bool VersusReferee::StepTo(int side, int64_t frame, std::vector<Out>& out) {
    Side& me = sides_[side];
    Side& them = sides_[1 - side];
    while (!over_ && me.endFrame < 0 && me.field->frame() < frame) {
        const OnlineField::StepReport& r = me.field->Step(me.keys);
        if (!r.missed.empty()) {
            out = Lose(side, "attack " + N(r.missed.front()) + " landed in frame " + N(r.frame) +
                                 ", where the field was not ready for a pill");
            return false;
        }
        // Set when the field has really taken the attack, whereas me.landed counts claims as Feed
        // accepts them. Marking comes before the bound check below, so an attack landing at the
        // last spawn allowed is in time.
        for (int number : r.landed) me.booked[static_cast<size_t>(number - 1)].landed = true;
        if (r.readyToSpawn) {
            for (size_t i = 0; i < me.booked.size(); ++i) {
                const Booked& b = me.booked[i];
                // With an attack announced at frame 100 and a bound of 30, a spawn in frame 129
                // may pass without it, but one in frame 130 or later forfeits.
                if (!b.landed && b.announcedAt + options_.attackBoundFrames <= r.frame) {
                    out = Lose(side, "attack " + N(static_cast<int64_t>(i + 1)) + " not landed by the spawn of frame " +
                                         N(r.frame) + ", sent at frame " + N(b.announcedAt));
                    return false;
                }
            }
        }
        // An attack on a field that has already ended its round changes nothing.
        if (them.endFrame < 0) {
            for (const OnlineField::Attack& a : r.sent) {
                // Booked with the receiver's own covered frame, as its deadline runs on that
                // side's clock; the message carries the sender's frame instead. The two can differ
                // widely, since the streams arrive independently.
                them.booked.push_back({a.colours, them.field->frame(), false});
                Message m = Make(Kind::Attack);
                m.round = round_;
                m.attack = static_cast<int>(them.booked.size());
                m.colours = a.colours;
                m.frame = r.frame;
                out.push_back({1 - side, m});
            }
        }
        // Checked after the attacks are sent, so one made in the ending frame still reaches the
        // other side.
        if (r.cleared || r.blocked) {
            me.endFrame = r.frame;
            me.end = {r.cleared, r.blocked};
            // For the service alone: this side now waits for the round's end, and may stand still.
            Message ended = Make(Kind::Reached);
            ended.round = round_;
            ended.frame = r.frame;
            out.push_back({side, ended});
        }
    }
    return !over_;
}

// An input at frame 10 followed by a reached 12 plays up to frame 9 with the old keys, then 10 to
// 12 with the new ones.
std::vector<VersusReferee::Out> VersusReferee::Feed(int side, const Message& m) {
    std::vector<Out> out;
    side &= 1;
    if (over_) return out;
    // A side goes on playing a round until it hears that the round is over.
    if (m.round < round_) return out;
    if (m.round > round_) return Lose(side, "played round " + N(m.round) + " before round " + N(round_) + " was over");
    Side& me = sides_[side];
    switch (m.kind) {
        case Kind::Input:
            if (!StepTo(side, m.frame - 1, out)) return out;
            me.keys = static_cast<uint8_t>(m.keys);
            break;
        case Kind::Reached:
            if (!StepTo(side, m.frame, out)) return out;
            break;
        case Kind::Applied: {
            // Stops one frame short, because LandAt must be told of the landing before that frame
            // is stepped. The landing itself happens in a later StepTo.
            if (!StepTo(side, m.frame - 1, out)) return out;
            if (me.endFrame >= 0) break;
            const int k = m.attack;
            std::string fault;
            // The order matters: a negative number turns huge in the cast and fails here, and zero
            // fails the next test, so the lookups at k - 1 below stay in range.
            if (static_cast<size_t>(k) > me.booked.size()) {
                fault = "attack " + N(k) + " was never sent";
            } else if (k <= me.landed) {
                fault = "attack " + N(k) + " landed twice";
            } else if (k != me.landed + 1) {
                fault = "attack " + N(k) + " landed before attack " + N(me.landed + 1);
            } else if (m.frame <= me.booked[static_cast<size_t>(k - 1)].announcedAt) {
                fault = "attack " + N(k) + " landed in frame " + N(m.frame) + ", before it was sent at frame " +
                        N(me.booked[static_cast<size_t>(k - 1)].announcedAt);
            } else if (m.frame <= me.field->frame()) {
                fault = "attack " + N(k) + " landed in frame " + N(m.frame) + ", already played";
            }
            if (!fault.empty()) return Lose(side, fault);
            // Counted before the field plays the landing, so the next attack can be claimed for
            // the same frame.
            ++me.landed;
            me.field->LandAt(m.frame, {k, me.booked[static_cast<size_t>(k - 1)].colours});
            break;
        }
        default: break;
    }
    JudgeIfDone(out);
    return out;
}

// Waits until no side can still end earlier. If side one ended in frame 500 and side two is
// covered to 480, nothing is judged; should side two then end in 490, that becomes the first
// frame.
void VersusReferee::JudgeIfDone(std::vector<Out>& out) {
    if (over_) return;
    int64_t first = -1;
    for (const Side& s : sides_) {
        if (s.endFrame >= 0 && (first < 0 || s.endFrame < first)) first = s.endFrame;
    }
    if (first < 0) return;
    for (const Side& s : sides_) {
        if (s.endFrame < 0 && s.field->frame() < first) return;  // may still end in that frame or before
    }
    std::array<versus::SideEnd, 2> ends;
    // An end later than the first counts as no end at all: in the case above side one's frame 500
    // is ignored. Both ends count when they fall in the same frame.
    for (size_t i = 0; i < 2; ++i) ends[i] = sides_[i].endFrame == first ? sides_[i].end : versus::SideEnd{};
    const versus::RoundResult result = versus::JudgeRound(ends[0], ends[1]);
    score_.Record(result);
    Message m = Make(Kind::RoundOver);
    m.round = round_;
    m.side = result == versus::RoundResult::FirstWins ? 0 : result == versus::RoundResult::SecondWins ? 1 : -1;
    out.push_back({-1, m});
    if (score_.over()) {
        // Returns without a new round, which leaves the last fields in place for FieldState and
        // covered.
        End(score_.winner(), "rounds", out);
        return;
    }
    ++round_;
    StartRound();
}

void VersusReferee::End(int winner, const std::string& reason, std::vector<Out>& out) {
    over_ = true;
    winner_ = winner;
    // Cut to the wire's limit once, so reason() and the sent message hold the same text.
    reason_ = reason.substr(0, wire::versus::kMaxReasonBytes);
    Message m = Make(Kind::Result);
    m.side = winner;
    m.name = reason_;
    out.push_back({-1, m});
}

std::vector<VersusReferee::Out> VersusReferee::Lose(int side, const std::string& reason) {
    std::vector<Out> out;
    if (!over_) End(1 - side, "forfeit: " + reason, out);
    return out;
}

std::vector<VersusReferee::Out> VersusReferee::Forfeit(int side, const std::string& reason) { return Lose(side & 1, reason); }

}  // namespace runner
