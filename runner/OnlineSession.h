#pragma once
// One online match from the game's side, a frame at a time: opens the match
// socket, greets with the player's token, asks for a quick match or a friend
// room, then each Frame reads what the service sent, plays a frame of the
// player's field and streams it. The headless runner calls Frame at its pace
// in a loop; the window calls it once a frame of the menu while the player
// waits, and once a frame of the match while it plays.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "Scenes/GameResources.h"
#include "runner/OnlinePlay.h"
#include "runner/OnlineVersusRunner.h"
#include "wire/VersusStream.h"

namespace services {
class MatchSocket;
}

namespace runner {

class OnlineSession {
public:
    enum class Phase { Waiting, Playing, Over, Failed };

    // Null resources: the fields are headless (they draw nothing).
    explicit OnlineSession(OnlineVersusOptions options, std::shared_ptr<const Scenes::GameResources> resources = nullptr);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;

    // Connects and asks for the match; false (phase Failed, result().error why) when it cannot.
    bool Begin();
    // One frame: what came in, then a frame of the player's field once the match has started.
    void Frame();
    // Gives the match up (a forfeit once it has started) and closes the socket.
    void Leave();
    // Closes the socket without a word (the service sees a drop), with `why` as the error.
    void Stop(std::string why);

    Phase phase() const { return phase_; }
    // The friend room's code, once the service opened it.
    const std::string& roomCode() const { return roomCode_; }
    // The field's play, once the match has started.
    OnlinePlay* play() { return play_.get(); }
    const OnlineVersusResult& result() const { return result_; }
    // What the service said of the player's rating: before the match (welcome) and after it (result); 0 unknown.
    double ratingBefore() const { return ratingBefore_; }
    double ratingAfter() const { return ratingAfter_; }
    const std::string& opponentName() const { return opponentName_; }

private:
    struct Link;
    bool Connect();
    void Send(wire::versus::Message m);
    bool Drain();  // false once the match cannot go on
    void Fail(std::string why);
    void Finish();

    OnlineVersusOptions o_;
    std::shared_ptr<const Scenes::GameResources> resources_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<OnlinePlay> play_;
    OnlineVersusResult result_;
    Phase phase_ = Phase::Waiting;
    std::string roomCode_, opponentName_;
    double ratingBefore_ = 0, ratingAfter_ = 0;
    bool dropped_ = false;
    bool resuming_ = false;  // back on a new connection, the service's start not heard yet
    std::optional<std::chrono::steady_clock::time_point> backAt_;
    // Every message both ways on standard error (PF_VERSUS_TRACE=1).
    bool trace_ = false;
};

}  // namespace runner
