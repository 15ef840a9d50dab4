#pragma once
// A request and its answer as plain data, so the same service core serves the
// HTTP server and the game's embedded client.
#include <string>

namespace cloud {

struct HttpRequest {
    std::string method;         // "GET", "POST", ...
    std::string target;         // raw, still percent-encoded: path and optional "?query"
    std::string authorization;  // the Authorization header, if any
    std::string body;
    std::string remoteAddress;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

}  // namespace cloud
