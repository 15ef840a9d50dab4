#pragma once
// The review service on the desktop, where there is no store: a request
// always succeeds (on the next frame, as a store's answer would come), and a
// launch shows our own rating prompt unless the player has already rated the
// game. The answer is kept in the data folder ("ReviewAnswer.json").
//
// Needs the engine it draws in, the app's Files (which outlive the engine)
// and the data folder; without a data folder a request fails as unavailable,
// since an answer could not be kept and the player would be asked again and again.
// The prompt is drawn with the game's art when `look` names it, plain otherwise.
#include <cstdint>
#include <set>
#include <string>

#include "platform/engine/Files.h"
#include "platform/services/review/ReviewAnswer.h"
#include "platform/services/review/ReviewPromptOverlay.h"
#include "platform/services/review/ReviewService.h"

namespace services {

class DesktopReviewService : public ReviewService {
public:
    DesktopReviewService(engine::Engine& engine, engine::Files& files, std::string dataFolder,
                         ReviewPromptLook look = {});

    engine::Task<ReviewTicket> RequestReviewFlow() override;
    engine::Task<engine::Unit> LaunchReviewFlow(const ReviewTicket& ticket) override;

    std::string AnswerPath() const { return dataFolder_ + std::string(ReviewAnswer::kFileName); }

    static ReviewServiceFactory Factory(engine::Files& files, std::string dataFolder, ReviewPromptLook look = {});

private:
    engine::Engine& engine_;
    engine::Files& files_;
    std::string dataFolder_;
    ReviewPromptLook look_;
    uint64_t nextTicket_ = 1;
    std::set<uint64_t> openTickets_;
};

}  // namespace services
