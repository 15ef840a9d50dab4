#include "cloud/http/HttpServer.h"

#include <httplib.h>

#include <cstdio>

namespace cloud {

HttpServer::HttpServer(CloudService& service, ServerOptions options)
    : service_(service), options_(options), server_(std::make_unique<httplib::Server>()) {
    auto& s = *server_;
    const size_t threads = options_.threads < 1 ? 1 : options_.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // One byte over the limit so the service itself answers "too large" with its own error body.
    s.set_payload_max_length(service_.options().maxBodyBytes + 1);
    s.set_keep_alive_max_count(100000);
    s.set_tcp_nodelay(true);
    s.set_read_timeout(30, 0);
    s.set_write_timeout(30, 0);
    auto handler = [this](const httplib::Request& in, httplib::Response& out) {
        HttpRequest req;
        req.method = in.method;
        req.target = in.target;
        req.authorization = in.get_header_value("Authorization");
        req.body = in.body;
        req.remoteAddress = in.remote_addr;
        auto res = service_.Handle(req);
        out.status = res.status;
        out.set_content(std::move(res.body), res.contentType.c_str());
        if (options_.accessLog)
            std::fprintf(stderr, "%s %s %d\n", in.method.c_str(), in.path.c_str(), res.status);
    };
    s.Get(".*", handler);
    s.Post(".*", handler);
    s.Put(".*", handler);
    s.Delete(".*", handler);
    s.Patch(".*", handler);
    // Errors httplib produces itself (oversized or malformed requests) get our error body too.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        std::string msg = res.status == 413 ? "Request body too large" : "Bad request";
        res.set_content(nlohmann::json{{"error", {{"code", 1}, {"message", msg}}}}.dump(), "application/json");
    });
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Bind(const std::string& host, int port) {
    if (port == 0) return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
}

bool HttpServer::Run() { return server_->listen_after_bind(); }

void HttpServer::Stop() {
    if (server_) server_->stop();
}

}  // namespace cloud
