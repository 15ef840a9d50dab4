#pragma once
// The review prompt: counts how often it has started and, at some of those
// starts, asks the store for its review flow. It talks to nothing else in the
// game. The count lives in the preference store under "LaunchCount".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/services/review/ReviewService.h"

class RManager : public engine::Component {
public:
    RManager() { needsUpdate_ = false; }

    std::unique_ptr<services::ReviewService> _reviewManager;
    std::optional<services::ReviewTicket> _playReviewInfo;
    int32_t _launchCount = 0;

    // Set by the scene: the app's store (it outlives the engine) and how to
    // make the store's review client.
    engine::Preferences* preferences = nullptr;
    services::ReviewServiceFactory createReviewService;
    // Whether the prompt may go up now; set by the scene (the start screen
    // is showing, not the loading overlay or a level). Empty: at any time.
    std::function<bool(engine::Engine&)> readyToAsk;

    // First frame: one more start counted and stored, then perhaps the review routine.
    void Start() override;

    // Starts 5 and 10, and every start from the twentieth on.
    static bool ShouldRequestReview(int32_t launchCount);

private:
    engine::Routine ReviewRoutine();
};
