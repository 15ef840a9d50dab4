#pragma once
// A whole online match from the game's side, without a window: opens the
// match socket, greets with the player's token, waits in the quick match
// queue or a friend room, then plays its field at `fps` frames a second of
// real time (the built-in player, or a script's keys from each round's frame
// 1), streams it to the service and shows the opponent's a little behind,
// until the service gives the result. Headless tests and load clients use it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "runner/Autoplayer.h"
#include "runner/InputScript.h"

namespace runner {

struct OnlineVersusOptions {
    std::string url;    // the service: ws://HOST:PORT (or http://), the match path added
    std::string token;  // the player's ID token
    // Empty: quick match. "new": open a friend room (its code goes to onRoom). Else: join the room of that code.
    std::string room;
    std::function<void(const std::string& code)> onRoom;
    bool autoplay = true;
    std::optional<Autoplayer::Strength> strength;  // the built-in player's; unset: its best
    const InputScript* script = nullptr;
    // Without autoplay or a script: the keys of each frame (a player at the window).
    std::function<uint8_t(int round, int64_t frame)> keysAt;
    double fps = 60;
    double maxSeconds = 600;  // gives up (leaves) past this
    // Tests: the socket goes at this frame of round 1 and comes back after `dropMs`.
    int64_t dropAtFrame = 0;
    int dropMs = 0;
    // Tests: a message about to go to the service; return false to hold it back for good.
    std::function<bool(nlohmann::json& message)> tamper;
};

struct OnlineVersusResult {
    bool finished = false;  // the service gave a result
    std::string error;      // why not
    int side = -1, winner = -1;
    std::string reason;
    std::string match;
    int rounds = 0;
    nlohmann::ordered_json own, opponent;  // the last round's fields
    int resumes = 0;
};

OnlineVersusResult PlayOnline(const OnlineVersusOptions& options);

// The result as the headless game prints it.
nlohmann::ordered_json OnlineResultJson(const OnlineVersusResult& r);

}  // namespace runner
