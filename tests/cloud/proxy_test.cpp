// The service behind load balancers: who a request comes from when a proxy
// forwards it, and the per-address limits that key on that.
#include <gtest/gtest.h>

#include "cloud/auth/AuthErrors.h"
#include "cloud/http/ClientAddress.h"
#include "support/RawConn.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

namespace ae = cloud::auth_error;
using nlohmann::json;

cloud::TrustedProxies Proxies(const std::vector<std::string>& cidrs) {
    std::string error;
    auto p = cloud::TrustedProxies::Parse(cidrs, error);
    EXPECT_TRUE(p) << error;
    return p ? *p : cloud::TrustedProxies{};
}

TEST(TrustedProxies, RangesParseOrNameTheirFault) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"10.0.0.0/8", true},    {"192.0.2.7", true},        {"0.0.0.0/0", true},   {"::1", true},
        {"fd00::/8", true},      {"[::1]", true},            {"10.0.0.1/8", false},  // host bits below the prefix
        {"10.0.0.0/33", false},  {"fd00::/129", false},      {"10.0.0.0/", false},  {"10.0.0.0/8x", false},
        {"10.0.0.0/-1", false},  {"example.com", false},     {"", false},           {"10.0.0", false},
        {"1.2.3.4/32/1", false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto r = cloud::IpRange::Parse(c.text, error);
        EXPECT_EQ(r.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    // One bad range refuses the whole list.
    std::string error;
    EXPECT_FALSE(cloud::TrustedProxies::Parse({"127.0.0.1", "10.0.0.300/8"}, error));
    EXPECT_NE(error.find("10.0.0.300/8"), std::string::npos) << error;
}

TEST(TrustedProxies, RangesCoverWhatTheySay) {
    auto p = Proxies({"10.0.0.0/8", "192.0.2.0/25", "fd00::/8", "198.51.100.9"});
    struct Case {
        const char* address;
        bool trusted;
    } cases[] = {
        {"10.1.2.3", true},          {"11.0.0.1", false},      {"192.0.2.127", true},   {"192.0.2.128", false},
        {"fd12::1", true},           {"fe00::1", false},       {"198.51.100.9", true},  {"198.51.100.10", false},
        {"::ffff:10.9.9.9", true},   // an IPv4 peer on an IPv6 socket
        {"::a00:1", false},          // the same bits as 10.0.0.1, but not an IPv4 address
        {"not an address", false},
    };
    for (const auto& c : cases) EXPECT_EQ(p.Trusts(c.address), c.trusted) << c.address;
    EXPECT_FALSE(cloud::TrustedProxies{}.Trusts("127.0.0.1"));
}

TEST(TrustedProxies, TheClientIsTheRightMostHopNotTrusted) {
    auto p = Proxies({"10.0.0.0/8", "127.0.0.1"});
    struct Case {
        const char* what;
        const char* peer;
        std::vector<std::string_view> fields;
        const char* client;
    } cases[] = {
        {"a peer not trusted: the header is the client's own say", "203.0.113.5", {"198.51.100.1"}, "203.0.113.5"},
        {"a trusted peer without the header", "10.0.0.2", {}, "10.0.0.2"},
        {"one proxy", "10.0.0.2", {"203.0.113.5"}, "203.0.113.5"},
        {"a forged entry left of the real one", "10.0.0.2", {"1.1.1.1, 203.0.113.5"}, "203.0.113.5"},
        {"a chain of proxies", "127.0.0.1", {"203.0.113.5, 10.0.0.7,10.0.0.8"}, "203.0.113.5"},
        {"the list over several fields", "10.0.0.2", {"1.1.1.1, 203.0.113.5", "10.0.0.9"}, "203.0.113.5"},
        {"every hop trusted: the left-most", "10.0.0.2", {"10.0.0.5, 10.0.0.6"}, "10.0.0.5"},
        {"junk a trusted hop wrote ends the walk there", "10.0.0.2", {"203.0.113.5, bogus, 10.0.0.6"}, "10.0.0.6"},
        {"junk right at the peer", "10.0.0.2", {"unknown"}, "10.0.0.2"},
        {"empty entries are skipped", "10.0.0.2", {"203.0.113.5, , "}, "203.0.113.5"},
        {"an IPv4 client mapped into IPv6 is one client", "10.0.0.2", {"::ffff:203.0.113.5"}, "203.0.113.5"},
        {"IPv6 clients", "10.0.0.2", {"2001:db8::1"}, "2001:db8::1"},
        {"a huge entry is not an address", "10.0.0.2", {std::string_view("203.0.113.5, 1111111111111111111111111111111111111111111111111111")}, "10.0.0.2"},
    };
    for (const auto& c : cases) EXPECT_EQ(p.ClientAddress(c.peer, c.fields), c.client) << c.what;
}

class ProxyTest : public StoreTest {};

// Through a trusted proxy one account's wrong passwords from one player do
// not lock out another player on the same proxy; a client not trusted cannot
// pick its address by sending the header itself.
TEST_P(ProxyTest, PerAddressLimitsKeyOnTheForwardedClient) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Cheap();
    opts.failuresPerAccountAddress = 3;
    auto serverOptions = TestServer::Small();
    serverOptions.trustedProxies = Proxies({"127.0.0.1"});
    auto& s = Server(opts, serverOptions);
    auto via = [](const char* client) { return std::string("X-Forwarded-For: ") + client + "\r\n"; };
    const int port = s.port();
    const json wrong = {{"email", "ann@example.com"}, {"password", "nope!!"}};
    const json right = {{"email", "ann@example.com"}, {"password", "secret1"}};
    const std::string signIn = "/v1/accounts:signInWithPassword";
    ASSERT_EQ(PostFrom(port, "127.0.0.1", "/v1/accounts:signUp", right, "", via("203.0.113.5")).status, 200);

    // A guesser behind the proxy, forging an entry for the owner's address.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PostFrom(port, "127.0.0.1", signIn, wrong, "", via("203.0.113.5, 198.51.100.7")).code(),
                  ae::kInvalidLoginCredentials);
    EXPECT_EQ(PostFrom(port, "127.0.0.1", signIn, right, "", via("198.51.100.7")).code(), ae::kTooManyRequests);
    // The owner behind the same proxy is not held up.
    EXPECT_EQ(PostFrom(port, "127.0.0.1", signIn, right, "", via("203.0.113.5")).status, 200);

    // A peer that is no trusted proxy is counted as itself, whatever it says.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PostFrom(port, "127.0.0.2", signIn, wrong, "", via("203.0.113.9")).code(), ae::kInvalidLoginCredentials);
    EXPECT_EQ(PostFrom(port, "127.0.0.2", signIn, right, "", via("203.0.113.9")).code(), ae::kTooManyRequests);
    EXPECT_EQ(PostFrom(port, "127.0.0.1", signIn, right, "", via("203.0.113.9")).status, 200);
}

// A proxy holds many players' connections: the per-address connection
// limit does not count it, the limit in all still does.
TEST_P(ProxyTest, AProxyIsNotHeldToTheConnectionLimitOfOneAddress) {
    PF_SKIP_WITHOUT_STORE();
    auto serverOptions = TestServer::Small();
    serverOptions.maxConnectionsPerAddress = 2;
    serverOptions.maxConnections = 6;
    serverOptions.trustedProxies = Proxies({"127.0.0.1"});
    auto& s = Server(TestServer::Cheap(), serverOptions);
    const std::string health = "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    std::vector<std::unique_ptr<RawConn>> open;
    for (int i = 0; i < 5; ++i) {
        open.push_back(std::make_unique<RawConn>(s.port(), "127.0.0.1"));
        ASSERT_TRUE(open.back()->Send(health));
        EXPECT_EQ(open.back()->ReadAnswer(5000), 200) << "connection " << i;
    }
    // Another address still has its own two, and the sixth fills the server.
    RawConn other(s.port(), "127.0.0.2");
    ASSERT_TRUE(other.Send(health));
    EXPECT_EQ(other.ReadAnswer(5000), 200);
    // A seventh gets in all the same: the connection idle for longest (the
    // proxy's first) is closed for it.
    RawConn over(s.port(), "127.0.0.3");
    over.Send(health);
    EXPECT_EQ(over.ReadAnswer(5000), 200);
    EXPECT_TRUE(open.front()->ClosedWithin(2000));
}

PF_STORE_SUITE(ProxyTest);

}  // namespace
}  // namespace cloudtest
