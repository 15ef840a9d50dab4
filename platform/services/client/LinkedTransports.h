#pragma once
// The transports that reach a service: HTTP (libcurl, in the browser its
// fetch) and the service core linked into the program. They live apart from
// the clients so that a program that never talks to a service (the verifier)
// links NoLinkedTransports.cpp in their place, and with it none of the
// network, database and image libraries the service needs.
#include <memory>
#include <string>

#include "platform/services/CloudServices.h"
#include "platform/services/client/Transport.h"

namespace services {

std::unique_ptr<Transport> MakeHttpTransport(const std::string& baseUrl);
// The embedded service in o.dataFolder/cloud; on failure an offline transport
// that says why, the same words in `startupError`.
std::unique_ptr<Transport> MakeEmbeddedTransport(const CloudServicesOptions& o, std::string& startupError);

}  // namespace services
