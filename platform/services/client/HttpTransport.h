#pragma once
// The service over HTTP through libcurl, reusing connections between requests.
#include <mutex>
#include <vector>

#include "platform/services/client/Transport.h"

namespace services {

class HttpTransport final : public Transport {
public:
    explicit HttpTransport(std::string baseUrl);
    ~HttpTransport() override;

    WireResponse Send(const WireRequest& req) override;
    std::string Endpoint() const override { return base_; }

private:
    void* Borrow();
    void Return(void* handle);

    std::string base_;
    std::mutex mutex_;
    std::vector<void*> idle_;  // CURL easy handles
};

}  // namespace services
