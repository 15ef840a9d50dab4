#include "platform/services/client/EmbeddedTransport.h"

#include "cloud/sql/OpenDatabase.h"

namespace services {

EmbeddedTransport::EmbeddedTransport(const std::filesystem::path& dataFolder, cloud::CloudOptions options) {
    std::filesystem::create_directories(dataFolder);
    options.outbox = dataFolder / "outbox";
    service_ = std::make_unique<cloud::CloudService>(
        cloud::OpenDatabase("sqlite:" + (dataFolder / "cloud.sqlite").string(), 4), std::move(options), clock_);
}

EmbeddedTransport::~EmbeddedTransport() = default;

WireResponse EmbeddedTransport::Send(const WireRequest& req) {
    cloud::HttpRequest in;
    in.method = req.method;
    in.target = req.target;
    if (!req.bearer.empty()) in.authorization = "Bearer " + req.bearer;
    in.body = req.body;
    in.remoteAddress = "embedded";
    auto res = service_->Handle(in);
    return {res.status, std::move(res.body), std::move(res.contentType), ""};
}

}  // namespace services
