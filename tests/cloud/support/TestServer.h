#pragma once
// The service on a loopback port for tests that talk to it from outside, with
// a clock the test moves and a cheap password hash.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "cloud/Clock.h"
#include "cloud/http/CloudService.h"
#include "cloud/http/HttpServer.h"

namespace cloudtest {

struct Answer {
    int status = 0;
    nlohmann::json body;
    std::string raw;
    int code() const { return body.contains("error") ? body["error"].value("code", 0) : 0; }
    std::string message() const { return body.contains("error") ? body["error"].value("message", "") : ""; }
};

// Where a test's store lives: "sqlite" (a file in the test's folder) or
// "postgres" (a fresh database on the test cluster).
struct StoreSpec {
    std::string kind;
    std::string spec;  // sqlite:PATH or postgresql://...
};

class TestServer {
public:
    // Starts on `store` (a new store per call unless `spec` names one).
    TestServer(const std::string& storeSpec, const std::filesystem::path& folder, cloud::CloudOptions options = Cheap(),
               cloud::ServerOptions serverOptions = Small());
    ~TestServer();

    static cloud::CloudOptions Cheap();
    // Eight workers; the production deadlines and limits.
    static cloud::ServerOptions Small();

    Answer Call(const std::string& method, const std::string& target, const std::string& body = "",
                const std::string& token = "");
    Answer Post(const std::string& target, const nlohmann::json& body, const std::string& token = "") {
        return Call("POST", target, body.dump(), token);
    }

    cloud::ManualClock& clock() { return clock_; }
    // The folder mails go to, once the mails queued so far are in it (they
    // go out after the call that asked for them has answered).
    const std::filesystem::path& outbox() {
        service_->FlushMail();
        return outbox_;
    }
    int port() const { return port_; }
    cloud::HttpServer& http() { return *server_; }
    cloud::CloudService& service() { return *service_; }

private:
    cloud::ManualClock clock_;
    std::filesystem::path outbox_;
    std::unique_ptr<cloud::CloudService> service_;
    std::unique_ptr<cloud::HttpServer> server_;
    std::thread thread_;
    int port_ = -1;
    std::unique_ptr<httplib::Client> client_;
};

// A signed-up user: id and tokens.
struct TestUser {
    std::string uid, idToken, refreshToken, email;
};
TestUser SignUp(TestServer& s, const std::string& email, const std::string& password = "secret1");

}  // namespace cloudtest
