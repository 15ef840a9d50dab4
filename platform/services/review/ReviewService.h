#pragma once
// The store's in-app review service as the review prompt sees it: ask whether
// a review flow may run now, then run it with what the request gave back.
//
// Both calls return at once with a Task that the caller polls once per frame;
// tasks complete on the main loop only. What the store shows, and whether it
// shows anything at all, is the store's business: a successful launch says
// only that the flow is over.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/Task.h"

namespace engine {
class Engine;
}

namespace services {

// What a successful request hands back; only the service that issued it can launch it.
struct ReviewTicket {
    uint64_t id = 0;
    bool operator==(const ReviewTicket&) const = default;
};

// Error codes a review request or launch fails with.
enum ReviewErrorCode : int {
    kReviewUnavailable = 1,  // no store here, or nowhere to keep the answer
    kReviewBadTicket = 2,    // a ticket this service did not issue, or one already used
    kReviewBusy = 3,         // a flow is already showing
};

class ReviewService {
public:
    virtual ~ReviewService() = default;

    virtual engine::Task<ReviewTicket> RequestReviewFlow() = 0;
    virtual engine::Task<engine::Unit> LaunchReviewFlow(const ReviewTicket& ticket) = 0;
};

// Makes the client when the prompt needs one, for the engine the prompt runs in.
using ReviewServiceFactory = std::function<std::unique_ptr<ReviewService>(engine::Engine&)>;

}  // namespace services
