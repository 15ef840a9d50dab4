/*
 * Answers review requests and launches as its options say and notes the calls in a Record shared
 * with the caller. A launch either succeeds at once or leaves its task in pendingLaunches to be
 * completed from outside.
 */
#include "platform/services/review/FakeReviewService.h"

#include <utility>

namespace services {

FakeReviewService::FakeReviewService(std::shared_ptr<Record> record, Options options)
    : record_(std::move(record)), options_(options) {
    // Counted here, so a factory that is never called leaves created at 0.
    ++record_->created;
}

engine::Task<ReviewTicket> FakeReviewService::RequestReviewFlow() {
    ++record_->requests;
    if (options_.failRequestsWith)
        return engine::Task<ReviewTicket>::FromError({*options_.failRequestsWith, "review requests fail here"});
    return engine::Task<ReviewTicket>::FromResult(ReviewTicket{nextTicket_++});
}

engine::Task<engine::Unit> FakeReviewService::LaunchReviewFlow(const ReviewTicket& ticket) {
    // Noted without checking the ticket, so a launch with one that was never handed out is
    // recorded too.
    record_->launched.push_back(ticket);
    if (!options_.holdLaunches) return engine::Task<engine::Unit>::FromResult({});
    engine::Task<engine::Unit> task;
    record_->pendingLaunches.push_back(task);
    return task;
}

ReviewServiceFactory FakeReviewService::Factory(std::shared_ptr<Record> record, Options options) {
    return [record = std::move(record), options](engine::Engine&) -> std::unique_ptr<ReviewService> {
        return std::make_unique<FakeReviewService>(record, options);
    };
}

ReviewServiceFactory FakeReviewService::Failing(std::shared_ptr<Record> record, int errorCode) {
    Options options;
    options.failRequestsWith = errorCode;
    return Factory(std::move(record), options);
}

}  // namespace services
