#pragma once
// A review service for tests: counts what it was asked, fails its requests
// with a given error code when told to, and holds launches open until the
// test finishes them. The record is shared, so a test still reads it after
// the prompt component has taken the service.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/services/review/ReviewService.h"

namespace services {

class FakeReviewService : public ReviewService {
public:
    struct Record {
        int created = 0;
        int requests = 0;
        std::vector<ReviewTicket> launched;
        std::vector<engine::Task<engine::Unit>> pendingLaunches;  // when holdLaunches
    };
    struct Options {
        std::optional<int> failRequestsWith;  // error code of every request
        bool holdLaunches = false;            // launches complete only when the test says so
    };

    FakeReviewService(std::shared_ptr<Record> record, Options options);

    engine::Task<ReviewTicket> RequestReviewFlow() override;
    engine::Task<engine::Unit> LaunchReviewFlow(const ReviewTicket& ticket) override;

    static ReviewServiceFactory Factory(std::shared_ptr<Record> record, Options options);
    static ReviewServiceFactory Factory(std::shared_ptr<Record> record) { return Factory(std::move(record), Options{}); }
    // One whose every request fails, as a store without a connection would.
    static ReviewServiceFactory Failing(std::shared_ptr<Record> record, int errorCode = kReviewUnavailable);

private:
    std::shared_ptr<Record> record_;
    Options options_;
    uint64_t nextTicket_ = 1;
};

}  // namespace services
