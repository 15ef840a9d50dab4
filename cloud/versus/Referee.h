#pragma once
// What the match hub needs of the replay that judges its matches: the game's
// rules, which the service runs only in the verifier program (a crash or a
// runaway there stays out of the service). Every call only queues its work
// and returns; what the replay decides comes back through the sink, from
// another thread, in the order it was decided for each match.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "wire/VersusFields.h"
#include "wire/VersusMessage.h"

namespace cloud::versus {

struct MatchSettings {
    uint64_t seed = 0;  // the hub draws each match's; tests set one for every match
    int level = 4, speed = 2;
    bool sixColours = false;
    // The pace a side may play at, at most (the hub's check; tests play faster).
    int framesPerSecond = 60;
    // How late an attack may land (see wire::versus::kAttackBoundFrames); tests
    // that play faster than real time give the way there as many frames more.
    int64_t attackBoundFrames = wire::versus::kAttackBoundFrames;
};

class Referee {
public:
    // A message the replay sends: to side 0 or 1, or both (-1). A `reached`
    // is for the hub alone: that side's field ended its round in that frame.
    using Sink = std::function<void(uint64_t match, int to, const wire::versus::Message& m)>;
    // The replay of a match broke down (its process died): the match cannot be judged.
    using Lost = std::function<void(uint64_t match)>;
    // Just before a match's result: both fields as the replay left them, [side 0, side 1].
    using Ended = std::function<void(uint64_t match, const nlohmann::json& fields)>;

    virtual ~Referee() = default;
    virtual void SetSinks(Sink sink, Lost lost, Ended ended) = 0;
    virtual void Open(uint64_t match, const MatchSettings& settings) = 0;
    // A side's input, reached or applied message, already read and in order.
    virtual void Feed(uint64_t match, int side, const wire::versus::Message& m) = 0;
    virtual void Forfeit(uint64_t match, int side, const std::string& reason) = 0;
    virtual void Close(uint64_t match) = 0;
};

}  // namespace cloud::versus
