#pragma once
// One side's field in a round of an online match. Each side plays its own
// field on its own machine; the opponent's machine and the service replay it
// from the side's stream: its keys from frame to frame and the frames its
// attacks landed in. The same class does all three, so they agree frame by
// frame.
//
// Attacks land as in the local versus, when the field is next ready to spawn,
// but there is no lockstep partner: a field played live lands whatever has
// arrived (Arrive) and reports the frame, which goes into its stream; a
// replayed field is told that frame (LandAt) and lands the attack there, and
// a landing whose frame passes without the field being ready to spawn is
// reported as missed (a forged stream). A chain's attack on the other side is
// reported in the frame it goes out, numbered from 1 in the round.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "runner/LevelLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/NullAudioDevice.h"

class GameFieldController;

namespace runner {

class Autoplayer;

struct OnlineFieldOptions {
    uint64_t matchSeed = 1;
    int round = 1;  // plays the level of seed matchSeed + round - 1, as the local versus does
    int level = 0;
    int speed = 1;
    bool sixColours = false;
    // A set field and pill list (tests).
    std::optional<std::vector<LayoutPiece>> layout;
    std::vector<std::pair<int, int>> pills;
};

class OnlineField {
public:
    struct Attack {
        int number = 0;  // in the round, from 1
        std::vector<int> colours;
    };
    // What one Step did.
    struct StepReport {
        int64_t frame = 0;
        uint8_t keys = 0;               // the actions the field took in the frame
        bool readyToSpawn = false;      // the field was ready for a pill in the frame
        std::vector<Attack> sent;       // chains' attacks on the other side
        std::vector<int> landed;        // numbers of attacks that landed on this field
        std::vector<int> missed;        // LandAt numbers whose frame passed without a spawn
        bool cleared = false, blocked = false;  // the round's end on this field, in this frame
    };

    // Null resources: a headless set of its own.
    explicit OnlineField(const OnlineFieldOptions& options, std::shared_ptr<const Scenes::GameResources> resources = nullptr);
    ~OnlineField();
    OnlineField(const OnlineField&) = delete;
    OnlineField& operator=(const OnlineField&) = delete;

    // Live: lands at the next spawn, after any that arrived before it.
    void Arrive(Attack attack);
    // Replayed: lands at the spawn of `frame` (a frame not stepped yet).
    void LandAt(int64_t frame, Attack attack);

    // One frame: with `bot`, the built-in player picks the keys; else `keys`.
    const StepReport& Step(uint8_t keys, Autoplayer* bot = nullptr);
    const StepReport& last() const { return report_; }

    int64_t frame() const { return frame_; }
    bool ended() const { return ended_; }
    engine::Engine& engine() { return *engine_; }
    GameFieldController* field();
    // The level state (as the headless runner prints it) plus the attacks.
    nlohmann::ordered_json State();

private:
    bool ReadyToSpawn(GameFieldController& field);
    bool Land(GameFieldController& field, const Attack& attack);  // true when a half came to rest

    OnlineFieldOptions options_;
    std::shared_ptr<const Scenes::GameResources> resources_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::NullAudioDevice> audio_;
    std::vector<Attack> arrived_;
    std::vector<std::pair<int64_t, Attack>> scheduled_;  // LandAt's, in frame order
    StepReport report_;
    int64_t frame_ = 0;
    int sentCount_ = 0, landedCount_ = 0;
    int halvesSent_ = 0, halvesReceived_ = 0;
    bool ended_ = false;
};

}  // namespace runner
