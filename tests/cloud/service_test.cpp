// Service-wide switches and guards: the demo social provider on a shared
// server, and a store file deleted or replaced under the running server.
#include <gtest/gtest.h>

#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;

// Tests one switch and one guard by calling servers that share a store. Each Server() call starts
// another instance on that store, so a token or account made through one can be tried on the next.
// Clearing servers_ and calling Server() again plays a restart, which ends any reference to the
// earlier servers.
class ServiceTest : public StoreTest {};

TEST_P(ServiceTest, TheDemoSocialProviderIsOffUnlessAsked) {
    PF_SKIP_WITHOUT_STORE();
    auto on = TestServer::Cheap();  // the embedded service's default
    auto& open = Server(on);
    auto login = open.Post("/v1/social:login", {{"account", "victim"}});
    ASSERT_EQ(login.status, 200) << login.raw;
    const std::string token = login.body["accessToken"];
    EXPECT_EQ(open.Post("/v1/accounts:signInWithIdp", {{"providerToken", token}}).status, 200);

    auto off = TestServer::Cheap();
    off.demoSocial = false;
    auto& shared = Server(off);  // same store: even a token issued before is no use here
    struct Case {
        const char* method;
        std::string target;
        std::string body;
        int status;
    };
    // The three social routes answer 404, as if they did not exist. The sign-in route stays, but
    // refuses the provider's token with 400.
    const Case cases[] = {
        {"POST", "/v1/social:login", json{{"account", "victim"}}.dump(), 404},
        {"GET", "/v1/social/me", "", 404},
        {"GET", "/v1/social/me/picture?type=square&height=128&width=128", "", 404},
        {"POST", "/v1/accounts:signInWithIdp", json{{"providerToken", token}}.dump(), 400},
    };
    for (const auto& c : cases) {
        // Both targets containing "/me" get the token that the open server issued, so their 404
        // cannot be put down to a missing one.
        auto a = shared.Call(c.method, c.target, c.body, c.target.find("/me") != std::string::npos ? token : "");
        EXPECT_EQ(a.status, c.status) << c.target << ": " << a.raw;
        EXPECT_FALSE(a.body.contains("accessToken") || a.body.contains("idToken")) << c.target;
    }
    // Passwords still work there.
    SignUp(shared, "ann@example.com");
}

TEST_P(ServiceTest, AStoreFileDeletedOrReplacedStopsWritesUntilRestart) {
    PF_SKIP_WITHOUT_STORE();
    if (GetParam() != "sqlite") GTEST_SKIP() << "a PostgreSQL store has no file to lose";
    const auto file = folder_ / "cloud.sqlite";
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*harm)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"deleted", [](const std::filesystem::path& f) { std::filesystem::remove(f); }},
        {"replaced", [](const std::filesystem::path& f) {
             // The copy has the same bytes under the same name but is a different file, so
             // comparing path or content would not notice. Renaming over the old file leaves no
             // moment without one.
             std::filesystem::copy_file(f, f.string() + ".copy");
             std::filesystem::rename(f.string() + ".copy", f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The servers go first so that none holds the store open while its files are removed. The
        // -wal and -shm files belong to the old database and must not meet a new one; removing a
        // file that is absent is no error.
        servers_.clear();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
        auto& s = Server();
        auto u = SignUp(s, std::string(c.what) + "@example.com");
        const std::string save = "/v1/db/users/" + u.uid + "/save";
        // A write and a health check succeed before the harm, so the 503s below can only come from
        // it.
        ASSERT_EQ(s.Call("PUT", save, "\"before\"", u.idToken).status, 200);
        ASSERT_EQ(s.Call("GET", "/v1/health").status, 200);

        c.harm(file);
        EXPECT_EQ(s.Call("GET", "/v1/health").status, 503);
        auto put = s.Call("PUT", save, "\"after\"", u.idToken);
        EXPECT_EQ(put.status, 503) << put.raw;
        EXPECT_EQ(s.Post("/v1/accounts:signUp", {{"email", "new@example.com"}, {"password", "secret1"}}).status, 503);
        EXPECT_EQ(s.Call("GET", "/v1/health").status, 503);  // and it stays so
    }
    // A restart opens whatever is there now and is healthy again.
    servers_.clear();
    EXPECT_EQ(Server().Call("GET", "/v1/health").status, 200);
}

PF_STORE_SUITE(ServiceTest);

}  // namespace
}  // namespace cloudtest
