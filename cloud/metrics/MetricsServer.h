#pragma once
// GET /metrics on an address of its own, apart from the players' listener,
// so a scraper's network needs no route to the public one and the public one
// never shows these figures. A thread of its own; scrapes are rare.
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace cloud {

class MetricsServer {
public:
    explicit MetricsServer(std::function<std::string()> render);
    ~MetricsServer();  // stops

    // Binds host:port (port 0 picks one) and serves from a thread; the port, or -1.
    int Start(const std::string& host, int port);
    void Stop();

private:
    std::function<std::string()> render_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace cloud
