#pragma once
// The service core linked into the game: the same requests and answers as over
// HTTP, handled in-process, with its store under the game's data folder.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

#include "cloud/Clock.h"
#include "cloud/CloudOptions.h"
#include "cloud/http/CloudService.h"
#include "platform/services/client/Transport.h"

namespace services {

class EmbeddedTransport final : public Transport {
public:
    // Throws cloud::SqlError when the store cannot be opened. With
    // `clockSeconds` the service's time follows it from now on, set before
    // each request (see CloudServicesOptions::embeddedClockSeconds).
    EmbeddedTransport(const std::filesystem::path& dataFolder, cloud::CloudOptions options,
                      std::function<double()> clockSeconds = {});
    ~EmbeddedTransport() override;

    WireResponse Send(const WireRequest& req) override;
    std::string Endpoint() const override { return "embedded"; }

private:
    // The system's time, or the time it was at the start plus what the game's
    // clock has run since; the verifier workers read it from their threads.
    class FollowingClock final : public cloud::Clock {
    public:
        int64_t NowMs() const override { return follow ? now.load() : system.NowMs(); }
        cloud::SystemClock system;
        bool follow = false;
        std::atomic<int64_t> now{0};
    };
    FollowingClock clock_;
    std::function<double()> clockSeconds_;
    double clockStart_ = 0;
    int64_t startMs_ = 0;
    std::unique_ptr<cloud::CloudService> service_;
};

}  // namespace services
