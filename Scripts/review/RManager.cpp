#include "Scripts/review/RManager.h"

#include <limits>

#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/TaskWait.h"
#include "platform/engine/Log.h"

bool RManager::ShouldRequestReview(int32_t launchCount) {
    return launchCount == 5 || launchCount == 10 || launchCount >= 20;
}

void RManager::Start() {
    if (!preferences) {
        engine::Debug::LogWarning("RManager: no preference store; this start is not counted");
        return;
    }
    const int32_t stored = preferences->GetInt(PreferenceKeys::kLaunchCount, PreferenceKeys::kDefaultLaunchCount);
    // A count at the top of the range stays there rather than wrapping to a negative one.
    const int32_t count = stored < std::numeric_limits<int32_t>::max() ? stored + 1 : stored;
    _launchCount = count;
    // Stored before any request, so a failed or skipped prompt still counts the start.
    preferences->SetInt(PreferenceKeys::kLaunchCount, count);
    if (ShouldRequestReview(count)) StartRoutine(ReviewRoutine());
}

engine::Routine RManager::ReviewRoutine() {
    _reviewManager = createReviewService ? createReviewService(engine()) : nullptr;
    if (!_reviewManager) co_return;
    const engine::Task<services::ReviewTicket> request = _reviewManager->RequestReviewFlow();
    auto requestDone = engine::WaitForTask(request);
    co_await requestDone;
    // A refused request ends it quietly: nothing is shown and nothing retried.
    if (!request.Succeeded()) co_return;
    _playReviewInfo = request.Result();
    // The prompt covers the screen: not over the loading overlay or a level.
    if (readyToAsk && !readyToAsk(engine())) co_await engine::WaitUntil([this] { return readyToAsk(engine()); });
    const engine::Task<engine::Unit> launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    auto launchDone = engine::WaitForTask(launch);
    co_await launchDone;
    // What the player did with the prompt is the store's business.
    _playReviewInfo.reset();
}
