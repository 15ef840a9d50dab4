/*
 * Runs the review flow with a prompt drawn in the engine and an answer kept in a file. A request
 * hands out a numbered ticket, and a launch uses it up. The launch finishes at once when a rating
 * is already stored; otherwise it opens the overlay, whose handler writes the answer and completes
 * the task the launch returned.
 */
#include "platform/services/review/DesktopReviewService.h"

#include <memory>
#include <utility>

#include "platform/engine/Engine.h"

namespace services {

DesktopReviewService::DesktopReviewService(engine::Engine& engine, engine::Files& files, std::string dataFolder,
                                           ReviewPromptLook look)
    : engine_(engine), files_(files), dataFolder_(std::move(dataFolder)), look_(std::move(look)) {}

ReviewServiceFactory DesktopReviewService::Factory(engine::Files& files, std::string dataFolder, ReviewPromptLook look) {
    return [&files, folder = std::move(dataFolder),
            look = std::move(look)](engine::Engine& engine) -> std::unique_ptr<ReviewService> {
        return std::make_unique<DesktopReviewService>(engine, files, folder, look);
    };
}

engine::Task<ReviewTicket> DesktopReviewService::RequestReviewFlow() {
    if (dataFolder_.empty())
        return engine::Task<ReviewTicket>::FromError({kReviewUnavailable, "no data folder to keep the answer in"});
    const ReviewTicket ticket{nextTicket_++};
    openTickets_.insert(ticket.id);
    engine::Task<ReviewTicket> task;
    // The lambda holds its own copies of the task and ticket and not this, so it does not depend
    // on the service still being there.
    engine_.mainThread().Post([task, ticket] { task.SetResult(ticket); });
    return task;
}

engine::Task<engine::Unit> DesktopReviewService::LaunchReviewFlow(const ReviewTicket& ticket) {
    // erase() checks the ticket and uses it up in one step, so it is spent even when the launch
    // then fails as busy.
    if (openTickets_.erase(ticket.id) == 0)
        return engine::Task<engine::Unit>::FromError({kReviewBadTicket, "not a ticket of this review service"});
    if (engine_.FindObjectOfType<ReviewPromptOverlay>(true)) return engine::Task<engine::Unit>::FromError({kReviewBusy, "a review prompt is already showing"});
    const std::string path = AnswerPath();
    const std::optional<ReviewAnswer> previous = ReviewAnswer::Read(files_, path);
    // Only a stored rating ends the flow here; after a stored "later" the prompt is shown again.
    if (previous && previous->rated()) return engine::Task<engine::Unit>::FromResult({});

    engine::Task<engine::Unit> done;
    // The prompt belongs to the scene and may outlive this service, so it
    // holds only the app's Files, the path and the task.
    ReviewPromptOverlay::Show(engine_, look_, [&files = files_, path, done](std::optional<ReviewAnswer> answer) {
        if (!answer) {
            done.SetCanceled();
            return;
        }
        answer->Write(files, path);  // a failed write is logged by Files; the flow is over all the same
        done.SetResult({});
    });
    return done;
}

}  // namespace services
