#pragma once
// The whole app as a window runs it (its levels played as runs and recorded
// as proofs), stepped by a test frame by frame, with the start screen's
// clicks given as a UI script. For tests of runs against a service.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Scenes/GameResources.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/runs/RunManager.h"
#include "runner/HeadlessRunner.h"
#include "runner/UiScript.h"
#include "platform/engine/Engine.h"

namespace runtest {

class AppSession {
public:
    // `ro` gets the window's runs and inline services; the start scene loads on `seed`.
    AppSession(Scenes::ResourceOptions ro, uint64_t seed, bool autoplay = true);
    ~AppSession();

    static CloudManager* Online() { return CloudManager::_instance.get(); }
    static RunManager* Runs() { return RunManager::_instance.get(); }

    // Steps until `done` (checked before each step) or `limit` frames; whether it was done.
    bool StepUntil(const std::function<bool()>& done, int limit);
    void Settle(int frames) { StepUntil([] { return false; }, frames); }
    // Clicks, each `later` frames from now (the UI script's lines).
    void Click(const std::vector<std::pair<int, std::string>>& steps);

    bool Connected();  // online, and the service's board mode is known
    // Signs up through the online controller; the new user's id, or empty.
    std::string SignUp(const std::string& email, const std::string& name);
    // The dialogs a first start and a sign-up leave open.
    void CloseFirstDialogs();

    bool InLevel();      // the level scene, on its run's seed
    bool AtStart();
    bool CurtainOpen();  // the curtain has opened: the scene's own buttons are within reach
    // A new game from the stage settings at virus level 0 (at high speed when asked); whether its level started.
    bool NewGame(bool highSpeed = false);
    // Plays new games until a level is cleared (the service's seeds are random,
    // and a field the built-in player cannot finish is left for the next).
    bool ClearALevel();
    // The level end kept a proof: more than `before` kept levels.
    bool Kept(size_t before);

    // The score the board shows for `uid`, polled until it is `want` (or a while passes).
    int64_t BoardScore(const std::string& uid, int64_t want);
    // The start of the app's state, for failure messages.
    std::string State(size_t chars = 1500);

    engine::Engine engine;

private:
    std::shared_ptr<const Scenes::GameResources> resources_;
    runner::UiScript ui_;
    runner::RunOptions run_;
    std::unique_ptr<runner::FrameDriver> driver_;
};

// The end score a kept level's proof claims.
int64_t EndScore(const proof::KeptLevel& level);

}  // namespace runtest
