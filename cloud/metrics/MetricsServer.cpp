/*
 * Serves one path over HTTP and calls the given render function anew for each request. The
 * constructor sets up the route and the limits, Start binds and then listens on a thread, and Stop
 * ends the listening and joins that thread.
 */
#include "cloud/metrics/MetricsServer.h"

#include <httplib.h>

namespace cloud {

MetricsServer::MetricsServer(std::function<std::string()> render)
    : render_(std::move(render)), server_(std::make_unique<httplib::Server>()) {
    // Two workers, so render may run twice at once and must allow for that.
    server_->new_task_queue = [] { return new httplib::ThreadPool(2); };
    server_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(render_(), "text/plain; version=0.0.4; charset=utf-8");
    });
    server_->set_payload_max_length(1024);
    server_->set_read_timeout(5, 0);
}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// program.
MetricsServer::~MetricsServer() { Stop(); }

int MetricsServer::Start(const std::string& host, int port) {
    // Binding happens here, not on the thread, so that a taken port is reported to the caller as
    // -1.
    const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (bound < 0) return -1;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    return bound;
}

void MetricsServer::Stop() {
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace cloud
