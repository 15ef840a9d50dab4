// In place of LinkedTransports.cpp, for a program that never talks to a
// service (the verifier): linked as one of its own sources, it keeps the HTTP
// and embedded transports, and the libraries under them, out of the program.
// A service asked for anyway answers as offline.
#include "platform/services/client/LinkedTransports.h"
#include "platform/services/client/OfflineTransport.h"

namespace services {

namespace {
constexpr const char* kNoService = "this program talks to no service";
}

std::unique_ptr<Transport> MakeHttpTransport(const std::string&) {
    return std::make_unique<OfflineTransport>(kNoService);
}

std::unique_ptr<Transport> MakeEmbeddedTransport(const CloudServicesOptions&, std::string& startupError) {
    startupError = kNoService;
    return std::make_unique<OfflineTransport>(startupError);
}

std::filesystem::path FindVerifier(const std::filesystem::path&, std::string& error) {
    error = kNoService;
    return {};
}

}  // namespace services
