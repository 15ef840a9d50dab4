#pragma once
// A match of two fields, each a level scene in its own engine, stepped in
// lockstep: side one's frame, then side two's. Both use the same seed
// (round r plays seed + r - 1), so equal levels get equal fields and pills.
// Attacks pass between them at the moments each is ready to spawn; the
// round ends in the frame one side has no virus left or a blocked spawn.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "Scripts/versus/MatchResult.h"
#include "Scripts/versus/MatchScore.h"
#include "runner/Autoplayer.h"
#include "runner/HeadlessRunner.h"
#include "runner/InputScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioMixerGroup.h"
#include "platform/engine/audio/NullAudioDevice.h"

namespace runner {

struct VersusSideOptions {
    float level = 0;
    int speed = 1;
    const InputScript* script = nullptr;  // frames count from the match's first frame
    bool autoplay = false;                // the built-in player at its best
    std::optional<Autoplayer::Strength> cpu;  // the computer at a strength
    InputRecorder* recorder = nullptr;
    // Off when a sound device pumps this side's mixer (the window's side one).
    bool pumpAudio = true;
    // The sideways repeat timing and optional actions the side plays with
    // (a replay's, or the player's own); unset: the defaults.
    std::optional<RepeatTiming> timing;
    bool turnBack = false, hardDrop = false;
    // Where this side's effects play instead of its own mixer (the window's
    // side two, heard through side one's device); its music stays unheard.
    engine::AudioMixerGroup* soundsInto = nullptr;
    // A set field and pill list, every round (tests).
    std::optional<std::vector<LayoutPiece>> layout;
    std::vector<std::pair<int, int>> pills;
};

struct VersusOptions {
    uint64_t seed = 1;
    bool sixColours = false;
    std::array<VersusSideOptions, 2> sides;
    // Runs on each side's scene once a round's first frame has built it (the
    // window's labels and marks); a headless match leaves the scenes as they are.
    std::function<void(engine::Engine&, int side)> dressSide;
};

// The match the start screen's Versus dialog chose, on `seed`.
VersusOptions OptionsForChoice(const VersusChoice& choice, uint64_t seed);

// A versus recording: side one's entries as in an input script, side two's
// the same with "p2 " in front. Splits one into the two scripts; an error
// text (empty when good).
std::string ParseVersusScript(std::string_view text, InputScript& first, InputScript& second);
std::string VersusScriptText(const std::string& header, const InputRecorder& first, const InputRecorder& second);
// The recording's first comment: the command that replays `frames` frames of the match.
std::string VersusReplayHeader(const VersusOptions& options, int64_t frames);

class VersusMatch {
public:
    // Null resources: each side loads its own headless set.
    VersusMatch(const VersusOptions& options, std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources = {});
    ~VersusMatch();
    VersusMatch(const VersusMatch&) = delete;
    VersusMatch& operator=(const VersusMatch&) = delete;

    // One frame of the match: both sides step; a finished round is judged
    // and the next one set up (its frame 1 is the next Step).
    void Step(float dt);
    bool over() const { return score_.over(); }
    const versus::MatchScore& score() const { return score_; }
    int64_t frame() const { return frame_; }
    // Each side's level state plus its attacks, and the match's rounds.
    nlohmann::ordered_json State();

    engine::Engine& engineOf(int side) { return *sides_[side & 1].engine; }
    GameFieldController* field(int side);
    // Halves waiting to land on that side, in order.
    size_t pendingHalves(int side) const;
    // Their colours, in the order they land.
    std::vector<int> Waiting(int side) const;
    // A side's figures so far: the rounds played, plus the one under way.
    versus::SideFigures Figures(int side);
    // The winner, the rounds and both sides' figures (what the result screen shows).
    versus::MatchResult Result();

private:
    struct Side {
        std::unique_ptr<engine::Engine> engine;
        std::unique_ptr<engine::NullAudioDevice> audio;
        std::unique_ptr<Autoplayer> bot;
        std::vector<std::vector<int>> inbox;  // attacks not landed yet
        uint64_t attacksReceived = 0;         // this round: picks the columns of the next one
        int halvesSent = 0, halvesReceived = 0;
        versus::SideFigures finished;  // score and viruses of the rounds over
        int virusesAtStart = -1;       // this round's, once its field is laid
        bool dressed = false;          // dressSide has run on this round's scene
    };
    // Score and viruses cleared in the round under way.
    versus::SideFigures RoundFigures(int side);
    void StartRound();
    void EndRound(versus::RoundResult result);
    bool ReadyToSpawn(int side, GameFieldController& field);
    versus::SideEnd EndOf(int side);

    VersusOptions options_;
    std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources_;
    std::array<Side, 2> sides_;
    versus::MatchScore score_;
    std::vector<std::string> rounds_;  // "first", "second" or "draw"
    int64_t frame_ = 0;
};

}  // namespace runner
