#pragma once
// The order of one end's messages on one connection. Each message takes the
// next number; the first is the greeting (the game's hello, the service's
// welcome or an error) and there is no second. A side's stamped messages
// (input, reached, applied) never go back: rounds only forward, and within a
// round each input's frame is past every frame the side has already stamped,
// while reached and applied may stand on the last one (a frame's keys are
// sent before the attack that landed in it). The service's attack
// announcements count 1, 2, ... in each round, and its round results go
// forward one round at a time.
#include <cstdint>

#include "wire/VersusFault.h"
#include "wire/VersusMessage.h"

namespace wire::versus {

class VersusStream {
public:
    explicit VersusStream(From from) : from_(from) {}

    // A good message moves the stream on; a refused one leaves it as it was.
    Verdict Accept(const Message& m);

    // Where a side's stamped messages go on from (a resumed match: the round
    // and the last frame the service holds).
    void PlaceAt(int round, int64_t frame) {
        round_ = round;
        covered_ = frame;
    }
    int round() const { return round_; }
    int64_t covered() const { return covered_; }
    int64_t lastNumber() const { return last_; }

private:
    Verdict Stamped(const Message& m);

    From from_;
    int64_t last_ = 0;
    int round_ = 1;
    int64_t covered_ = 0;  // every change up to this frame of round_ is known
    int attackRound_ = 1, lastAttack_ = 0;
    int lastRoundOver_ = 0;
};

}  // namespace wire::versus
