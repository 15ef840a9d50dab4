#pragma once
// How a client reaches the service: one blocking call per request, made on a
// worker thread. Status 0 means the service was not reached.
#include <string>

namespace services {

struct WireRequest {
    std::string method;
    std::string target;  // path and query, percent-encoded
    std::string bearer;  // token for "Authorization: Bearer"
    std::string body;
};

struct WireResponse {
    int status = 0;
    std::string body;
    std::string contentType;
    std::string networkError;  // why the service was not reached
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual WireResponse Send(const WireRequest& req) = 0;
    // Names the service a saved session belongs to ("embedded" or the URL).
    virtual std::string Endpoint() const = 0;
};

}  // namespace services
