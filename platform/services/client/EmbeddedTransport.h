#pragma once
// The service core linked into the game: the same requests and answers as over
// HTTP, handled in-process, with its store under the game's data folder.
#include <filesystem>
#include <memory>

#include "cloud/Clock.h"
#include "cloud/CloudOptions.h"
#include "cloud/http/CloudService.h"
#include "platform/services/client/Transport.h"

namespace services {

class EmbeddedTransport final : public Transport {
public:
    // Throws cloud::SqlError when the store cannot be opened.
    EmbeddedTransport(const std::filesystem::path& dataFolder, cloud::CloudOptions options);
    ~EmbeddedTransport() override;

    WireResponse Send(const WireRequest& req) override;
    std::string Endpoint() const override { return "embedded"; }

private:
    cloud::SystemClock clock_;
    std::unique_ptr<cloud::CloudService> service_;
};

}  // namespace services
