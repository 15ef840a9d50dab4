#pragma once
// The service's side of an online match: it replays both sides' streams as
// they come in, on the same fields the players play, so the attacks, the
// rounds and the result are its own, never a player's claim.
//
// A side's stamped messages (already parsed and in order) are fed in as they
// arrive; a frame is replayed once the stream covers it (an input at frame F
// covers the frames before F, a reached F covers F, and the attacks landed in
// F come after its keys). Each chain's attack is announced to the other side
// and booked against it with the frame that side's stream had reached; that
// side must land it at its first spawn after, no later than the first spawn
// at or after that frame plus kAttackBoundFrames. An attack landed that was
// never announced, twice, before an earlier one, before it was announced,
// outside a spawn or past the bound forfeits the match for that side, as
// does a stream that runs into the next round before the service has ended
// this one.
//
// A round ends when both sides' replays have reached the first frame one of
// them ended in; it is judged as the local versus judges it, and the match is
// best of three as there.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "Scripts/versus/MatchScore.h"
#include "runner/OnlineField.h"
#include "wire/VersusFields.h"
#include "wire/VersusMessage.h"

namespace runner {

struct RefereeOptions {
    uint64_t seed = 1;
    int level = 4, speed = 2;
    bool sixColours = false;
    int64_t attackBoundFrames = wire::versus::kAttackBoundFrames;
    std::optional<std::vector<LayoutPiece>> layout;  // tests
    std::vector<std::pair<int, int>> pills;
};

class VersusReferee {
public:
    // A message for one side (0 or 1), or both (-1). Its number is the sender's to set.
    // A `reached` is the service's alone, never sent on: that side's field
    // ended its round in that frame.
    struct Out {
        int to = -1;
        wire::versus::Message message;
    };

    explicit VersusReferee(const RefereeOptions& options, std::shared_ptr<const Scenes::GameResources> resources = nullptr);
    ~VersusReferee();

    // A side's input, reached or applied message; returns what to send.
    std::vector<Out> Feed(int side, const wire::versus::Message& m);
    // The side gives the match up (left, or gone past the reconnect time).
    std::vector<Out> Forfeit(int side, const std::string& reason);

    bool over() const { return over_; }
    int winner() const { return winner_; }  // -1 a draw (or not over)
    const std::string& reason() const { return reason_; }
    int round() const { return round_; }
    const versus::MatchScore& score() const { return score_; }
    // The last frame of the round under way replayed for the side: where a resumed side goes on from.
    int64_t covered(int side) const { return sides_[side & 1].field->frame(); }
    // The side's field in the round under way (after the match: the last round's).
    nlohmann::ordered_json FieldState(int side);

private:
    struct Booked {
        std::vector<int> colours;
        int64_t announcedAt = 0;  // the receiving side's covered frame then
        bool landed = false;
    };
    struct Side {
        std::unique_ptr<OnlineField> field;
        uint8_t keys = 0;  // held from the last input on
        std::vector<Booked> booked;  // attacks on this side this round, by number - 1
        int landed = 0;              // how many of them have landed
        int64_t endFrame = -1;       // the frame its field ended in
        versus::SideEnd end;
    };

    void StartRound();
    // Replays the side up to `frame`; false once a forfeit ended the match.
    bool StepTo(int side, int64_t frame, std::vector<Out>& out);
    void JudgeIfDone(std::vector<Out>& out);
    void End(int winner, const std::string& reason, std::vector<Out>& out);
    std::vector<Out> Lose(int side, const std::string& reason);

    RefereeOptions options_;
    std::shared_ptr<const Scenes::GameResources> resources_;
    std::array<Side, 2> sides_;
    versus::MatchScore score_;
    int round_ = 1;
    bool over_ = false;
    int winner_ = -1;
    std::string reason_;
};

}  // namespace runner
