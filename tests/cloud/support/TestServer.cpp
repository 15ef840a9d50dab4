/*
 * Runs the service in-process on a loopback port and talks to it over real HTTP. The constructor
 * builds the service on the given store, then the server around it, and runs the server on its own
 * thread; one keep-alive client carries the calls. SignUp goes through the same path.
 */
#include "support/TestServer.h"

#include <stdexcept>

#include "cloud/sql/OpenDatabase.h"

namespace cloudtest {

cloud::CloudOptions TestServer::Cheap() {
    cloud::CloudOptions o;
    o.argon2OpsLimit = 1;
    o.argon2MemLimitBytes = 8 * 1024;
    // Suites sign up many users and send many mails from one address; the
    // tests of these limits set them.
    o.signUpsPerClient = 0;
    o.resetMailsPerClient = 0;
    o.resetMailsPerEmail = 0;
    return o;
}

cloud::ServerOptions TestServer::Small() {
    cloud::ServerOptions o;
    o.threads = 8;
    return o;
}

TestServer::TestServer(const std::string& storeSpec, const std::filesystem::path& folder, cloud::CloudOptions options,
                       cloud::ServerOptions serverOptions) {
    outbox_ = folder / "outbox";
    // Replaces whatever outbox the caller's options named.
    options.outbox = outbox_;
    service_ = std::make_unique<cloud::CloudService>(cloud::OpenDatabase(storeSpec, 8), options, clock_);
    server_ = std::make_unique<cloud::HttpServer>(*service_, serverOptions);
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    port_ = server_->Bind("127.0.0.1", 0);
    if (port_ < 0) throw std::runtime_error("cannot bind a loopback port");
    // Has to follow Bind, which yields the port; a publicUrl set by the caller stays.
    if (service_->options().publicUrl.empty()) service_->SetPublicUrl("http://127.0.0.1:" + std::to_string(port_));
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    client_->set_keep_alive(true);
    client_->set_tcp_nodelay(true);
}

TestServer::~TestServer() {
    client_.reset();
    server_->Stop();
    // Run must have been told to stop first, or this join would wait forever.
    thread_.join();
}

Answer TestServer::Call(const std::string& method, const std::string& target, const std::string& body,
                        const std::string& token) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto send = [&]() {
        if (method == "GET") return client_->Get(target, headers);
        if (method == "DELETE") return client_->Delete(target, headers);
        if (method == "PUT") return client_->Put(target, headers, body, "application/json");
        // Any other method name is sent as a POST.
        return client_->Post(target, headers, body, "application/json");
    };
    auto res = send();
    Answer a;
    // Without a response the status stays 0, which no HTTP answer has.
    if (!res) return a;
    a.status = res->status;
    a.raw = res->body;
    // With exceptions off, a body that isn't JSON becomes a discarded value, so code() gives 0 and
    // raw still holds the text.
    a.body = nlohmann::json::parse(res->body, nullptr, false);
    return a;
}

TestUser SignUp(TestServer& s, const std::string& email, const std::string& password) {
    auto a = s.Post("/v1/accounts:signUp", {{"email", email}, {"password", password}});
    if (a.status != 200) throw std::runtime_error("sign-up failed: " + a.raw);
    return {a.body["localId"], a.body["idToken"], a.body["refreshToken"], email};
}

}  // namespace cloudtest
