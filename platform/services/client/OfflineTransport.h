#pragma once
// No service at all (cloud endpoint "off", or a store that would not open):
// every request fails as a network failure with the reason.
#include "platform/services/client/Transport.h"

namespace services {

class OfflineTransport final : public Transport {
public:
    explicit OfflineTransport(std::string reason) : reason_(std::move(reason)) {}
    WireResponse Send(const WireRequest&) override { return {0, "", "", reason_}; }
    std::string Endpoint() const override { return "off"; }

private:
    std::string reason_;
};

}  // namespace services
