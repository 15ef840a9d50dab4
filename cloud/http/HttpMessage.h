#pragma once
// A request and its answer as plain data, so the same service core serves the
// HTTP server and the game's embedded client.
#include <string>
#include <utility>
#include <vector>

namespace cloud {

struct HttpRequest {
    std::string method;         // "GET", "POST", ...
    std::string target;         // raw, still percent-encoded: path and optional "?query"
    std::string authorization;  // the Authorization header, if any
    std::string body;
    std::string remoteAddress;
    std::string acceptEncoding;  // the Accept-Encoding header, if any (static files only)
    std::string ifNoneMatch;     // the If-None-Match header, if any (static files only)
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // Further answer headers (the static files' cache and isolation policy).
    std::vector<std::pair<std::string, std::string>> headers;
};

}  // namespace cloud
