/*
 * Holds one end's parsed messages to their order by comparing each with a few counters. Accept
 * tests the message number, then the greeting, then whatever order belongs to the kind; input,
 * reached and applied go through Stamped, which tracks the round and frame covered so far. The
 * message number moves on only after all these tests, so a refused message does not use up its
 * number.
 */
#include "wire/VersusStream.h"

#include <string>

namespace wire::versus {
namespace {

std::string N(int64_t v) { return std::to_string(v); }

}  // namespace

Verdict VersusStream::Stamped(const Message& m) {
    if (m.round < round_) return Refuse(Fault::OutOfOrder, "round " + N(m.round) + " after round " + N(round_));
    // A later round counts from frame 0 again. After an input at frame 10, another input at 10 is
    // refused, while a reached at 10 or an input at 11 passes.
    const int64_t covered = m.round > round_ ? 0 : covered_;
    const bool ok = m.kind == Kind::Input ? m.frame > covered : m.frame >= covered;
    if (!ok) {
        return Refuse(Fault::OutOfOrder, std::string(KindName(m.kind)) + " at frame " + N(m.frame) + " of round " +
                                             N(m.round) + ", frame " + N(covered) + " already stamped");
    }
    round_ = m.round;
    covered_ = m.frame;
    return {};
}

Verdict VersusStream::Accept(const Message& m) {
    // With last_ at 4, number 4 is a replay, 6 leaves a gap and 5 goes on.
    if (m.number <= last_) return Refuse(Fault::Replayed, "message " + N(m.number) + " again, after " + N(last_));
    if (m.number != last_ + 1) return Refuse(Fault::OutOfOrder, "message " + N(m.number) + " after " + N(last_));
    const bool greeting = from_ == From::Game ? m.kind == Kind::Hello : (m.kind == Kind::Welcome || m.kind == Kind::Error);
    if (last_ == 0 && !greeting) {
        return Refuse(Fault::Unexpected, std::string("\"") + KindName(m.kind) + "\" before " +
                                             (from_ == From::Game ? "hello" : "welcome"));
    }
    // This also refuses a welcome after an opening error, since that error was the greeting.
    if (last_ > 0 && (m.kind == Kind::Hello || m.kind == Kind::Welcome))
        return Refuse(Fault::Unexpected, std::string("a second \"") + KindName(m.kind) + "\"");

    switch (m.kind) {
        case Kind::Input:
        case Kind::Reached:
        case Kind::Applied: {
            Verdict v = Stamped(m);
            if (!v.ok()) return v;
            break;
        }
        case Kind::Attack:
            if (m.round < attackRound_)
                return Refuse(Fault::OutOfOrder, "attack of round " + N(m.round) + " after round " + N(attackRound_));
            if (m.round > attackRound_) {
                attackRound_ = m.round;
                lastAttack_ = 0;
            }
            if (m.attack <= lastAttack_) return Refuse(Fault::Replayed, "attack " + N(m.attack) + " announced again");
            if (m.attack != lastAttack_ + 1)
                return Refuse(Fault::OutOfOrder, "attack " + N(m.attack) + " after attack " + N(lastAttack_));
            lastAttack_ = m.attack;
            break;
        case Kind::RoundOver:
            if (m.round <= lastRoundOver_) return Refuse(Fault::Replayed, "round " + N(m.round) + " over again");
            if (m.round != lastRoundOver_ + 1)
                return Refuse(Fault::OutOfOrder, "round " + N(m.round) + " over after round " + N(lastRoundOver_));
            lastRoundOver_ = m.round;
            break;
        case Kind::Start:
            // A new or resumed match: the service sends the opponent's messages
            // of the round from its start, and the attacks after those landed.
            PlaceAt(m.round, 0);
            // Set without comparing against the old values, so a start may also move them back. A
            // start in round 3 with 2 attacks landed makes attack 3 and the end of round 3 the
            // next ones expected.
            attackRound_ = m.round;
            lastAttack_ = m.attack;
            lastRoundOver_ = m.round - 1;
            break;
        default: break;
    }
    last_ = m.number;
    return {};
}

}  // namespace wire::versus
