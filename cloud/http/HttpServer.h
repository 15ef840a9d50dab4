#pragma once
// The service on a socket: cpp-httplib with a fixed pool of worker threads, each
// request handed whole to CloudService.
#include <memory>
#include <string>

#include "cloud/http/CloudService.h"

namespace httplib {
class Server;
}

namespace cloud {

struct ServerOptions {
    size_t threads = 32;
    bool accessLog = false;  // method, path and status only: no query, header or body
};

class HttpServer {
public:
    HttpServer(CloudService& service, ServerOptions options);
    ~HttpServer();

    // Binds host:port (port 0 picks a free one); returns the port or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); call after Bind.
    bool Run();
    void Stop();

private:
    CloudService& service_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
};

}  // namespace cloud
