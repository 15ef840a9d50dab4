#pragma once
// The game's side of an online match, apart from its socket: the player's
// own field, played at full speed, and the opponent's, replayed from the
// messages the service forwards a little behind. Step plays one frame of the
// player's field and gives the messages it makes for the service (the keys
// when they change, the attacks that landed, how far it has got); Receive
// takes the service's messages. A round ends when the service says so: until
// then a field that has ended waits.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "Scripts/versus/MatchScore.h"
#include "runner/Autoplayer.h"
#include "runner/OnlineField.h"
#include "wire/VersusMessage.h"

namespace runner {

struct OnlinePlayOptions {
    uint64_t seed = 1;
    int level = 4, speed = 2;
    bool sixColours = false;
    int side = 0;
    bool autoplay = true;  // the built-in player; otherwise keysAt picks the keys
    std::optional<Autoplayer::Strength> strength;  // the built-in player's; unset: its best
    std::function<uint8_t(int round, int64_t frame)> keysAt;
    // How often the stream says how far the field has got with no change of keys.
    int reachedEvery = 10;
    // How many frames the opponent's field stays behind what has come in of it.
    int opponentLag = 6;
    std::optional<std::vector<LayoutPiece>> layout;  // tests
    std::vector<std::pair<int, int>> pills;
};

class OnlinePlay {
public:
    explicit OnlinePlay(const OnlinePlayOptions& options, std::shared_ptr<const Scenes::GameResources> resources = nullptr);
    ~OnlinePlay();

    // One frame of the player's field (none once it has ended its round or the
    // match is over); the messages for the service, numbers unset.
    std::vector<wire::versus::Message> Step();
    // A message of the service's (already read and in order).
    void Receive(const wire::versus::Message& m);
    // Back on a new connection: the service's start says the round, the last
    // frame and the landings it holds of this side. Returns the messages of
    // the round it does not hold, to send again; the opponent's field starts
    // over, as the service sends its messages of the round again.
    std::vector<wire::versus::Message> Resume(const wire::versus::Message& start);

    bool over() const { return over_; }
    int winner() const { return winner_; }
    const std::string& reason() const { return reason_; }
    int round() const { return round_; }
    // The rounds the service has judged, by its sides.
    const versus::MatchScore& score() const { return score_; }
    bool waiting() const { return own_->ended() || roundOver_; }  // for the service to start the next round
    OnlineField& own() { return *own_; }
    OnlineField& opponent() { return *shadow_; }
    // How many attacks have landed on the player's field, this round.
    int landed() const { return landed_; }

private:
    void StartRound();
    // The service ended the round: the next one starts when it is first needed,
    // so the last round's fields stay to be seen once the match is over.
    void BeginNextRound();
    void NewShadow();
    OnlineFieldOptions FieldOptions() const;
    void StepShadow();

    OnlinePlayOptions options_;
    std::shared_ptr<const Scenes::GameResources> resources_;
    std::unique_ptr<OnlineField> own_, shadow_;
    Autoplayer bot_;
    std::vector<std::vector<int>> sent_;          // this round's attacks from the player's field
    std::vector<wire::versus::Message> history_;  // this round's stamped messages, for a resume
    int attacksSeen_ = 0;                         // the last attack number announced this round
    std::deque<wire::versus::Message> pending_;  // the opponent's stamped messages not replayed yet
    int64_t opponentCovered_ = 0;
    uint8_t shadowKeys_ = 0;
    int round_ = 1;
    bool roundOver_ = false;
    versus::MatchScore score_;  // the rounds the service has judged
    int lastKeys_ = 0;
    int64_t lastReached_ = 0;
    int64_t waitingSteps_ = 0;  // steps since the field ended its round
    int landed_ = 0;
    bool over_ = false;
    int winner_ = -1;
    std::string reason_;
};

}  // namespace runner
