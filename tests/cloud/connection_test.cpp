// The HTTP layer under abuse, from real sockets on loopback: slow and idle
// connections must not starve other clients, deadlines and connection limits
// must hold, and ambiguous framing is refused without touching the store.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "support/RawConn.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;

// /v1/health from a fresh, well-behaved client; the status and the time it took.
std::pair<int, double> Probe(int port) {
    auto start = Clock::now();
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(2, 0);
    auto r = c.Get("/v1/health");
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {r ? r->status : 0, ms};
}

class ConnectionTest : public StoreTest {};

TEST_P(ConnectionTest, SlowAndIdleClientsDoNotStarveOthers) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Small();  // 8 workers: far fewer than the connections below
    opts.headerTimeoutMs = 600;
    opts.bodyTimeoutMs = 600;
    opts.idleTimeoutMs = 600;
    auto& s = Server(TestServer::Cheap(), opts);

    struct Attack {
        const char* what;
        std::string opening;  // sent at once, then nothing more
    };
    const Attack attacks[] = {
        {"a header that never ends", "GET /v1/health HTTP/1.1\r\nHost: x\r\n"},
        {"a huge body that never comes", "PUT /v1/db/users/u/save HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n\"abc"},
        {"a kept-alive connection after one request", "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a connection that says nothing", ""},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.what);
        std::vector<std::unique_ptr<RawConn>> crowd;
        for (int i = 0; i < 40; ++i) {
            crowd.push_back(std::make_unique<RawConn>(s.port()));
            ASSERT_TRUE(crowd.back()->connected());
            if (!a.opening.empty()) {
                ASSERT_TRUE(crowd.back()->Send(a.opening));
            }
        }
        for (int i = 0; i < 10; ++i) {
            auto [status, ms] = Probe(s.port());
            EXPECT_EQ(status, 200) << "probe " << i << " after " << ms << " ms";
        }
        // Every one of them is shown out once its deadline passes.
        for (auto& c : crowd) EXPECT_TRUE(c->ClosedWithin(3000));
    }
}

TEST_P(ConnectionTest, AHeaderTrickledByteByByteIsCutAtItsDeadline) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Small();
    opts.headerTimeoutMs = 500;
    auto& s = Server(TestServer::Cheap(), opts);
    RawConn c(s.port());
    const std::string header = "GET /v1/health HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(100, 'a') + "\r\n\r\n";
    auto start = Clock::now();
    bool cut = false;
    // A byte every 50 ms never lets the connection go quiet, so only a deadline
    // on the whole header can end it; the full header would take 6 s.
    for (char ch : header) {
        if (!c.Send(std::string(1, ch)) || c.ClosedWithin(50)) {
            cut = true;
            break;
        }
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_TRUE(cut);
    EXPECT_LT(ms, 2500);
}

TEST_P(ConnectionTest, ConnectionLimitsPerAddressAndInAll) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Small();
    opts.maxConnectionsPerAddress = 3;
    opts.maxConnections = 5;
    auto& s = Server(TestServer::Cheap(), opts);
    auto waitForCount = [&](size_t n) {
        for (int i = 0; i < 200 && s.http().OpenConnections() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return s.http().OpenConnections();
    };

    struct Step {
        const char* source;
        bool admitted;
    };
    // 127.0.0.2 and .3 are other addresses of the loopback network.
    const Step steps[] = {
        {"127.0.0.1", true}, {"127.0.0.1", true}, {"127.0.0.1", true},
        {"127.0.0.1", false},  // fourth from one address
        {"127.0.0.2", true}, {"127.0.0.2", true},
        {"127.0.0.3", false},  // sixth in all
    };
    std::vector<std::unique_ptr<RawConn>> open;
    size_t admitted = 0;
    for (const auto& st : steps) {
        SCOPED_TRACE(std::string(st.source) + " #" + std::to_string(open.size()));
        auto c = std::make_unique<RawConn>(s.port(), st.source);
        ASSERT_TRUE(c->connected());
        if (st.admitted) {
            ++admitted;
            EXPECT_EQ(waitForCount(admitted), admitted);
            ASSERT_TRUE(c->Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"));
            EXPECT_EQ(c->ReadAnswer(2000), 200);
            open.push_back(std::move(c));
        } else {
            std::string body;
            EXPECT_EQ(c->ReadAnswer(2000, &body), 503);
            EXPECT_NE(body.find("Too many connections"), std::string::npos);
            EXPECT_TRUE(c->ClosedWithin(2000));
        }
    }
    // A closed connection gives its place back.
    open.erase(open.begin());
    EXPECT_EQ(waitForCount(admitted - 1), admitted - 1);
    RawConn again(s.port(), "127.0.0.1");
    ASSERT_TRUE(again.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(again.ReadAnswer(2000), 200);
}

TEST_P(ConnectionTest, AmbiguousFramingIsRefusedAndChangesNothing) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string target = "/v1/db/users/" + u.uid + "/save";
    ASSERT_EQ(s.Call("PUT", target, "\"kept\"", u.idToken).status, 200);
    const std::string head = "PUT " + target + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + u.idToken + "\r\n";

    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"two different lengths", head + "Content-Length: 5\r\nContent-Length: 7\r\n\r\n\"bad\"xx", 400},
        {"the same length twice", head + "Content-Length: 5\r\nContent-Length: 5\r\n\r\n\"bad\"", 400},
        {"a list of lengths", head + "Content-Length: 5, 5\r\n\r\n\"bad\"", 400},
        {"a signed length", head + "Content-Length: +5\r\n\r\n\"bad\"", 400},
        {"length then chunked", head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n\"bad\"\r\n0\r\n\r\n", 400},
        {"chunked then length", head + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n5\r\n\"bad\"\r\n0\r\n\r\n", 400},
        {"chunked twice", head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n\"bad\"\r\n0\r\n\r\n", 400},
        {"an unknown coding", head + "Transfer-Encoding: gzip\r\n\r\n\"bad\"", 400},
        {"a broken chunk size", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n\"bad\"\r\n0\r\n\r\n", 400},
        {"a body over the limit", head + "Content-Length: 99999999\r\n\r\n\"bad\"", 413},
        {"a header over the limit", head + "X-Big: " + std::string(20000, 'a') + "\r\nContent-Length: 5\r\n\r\n\"bad\"", 431},
        {"no request line", "\"bad\"\r\n\r\n", 400},
        {"a space in the field name", head + "Content-Length : 5\r\n\r\n\"bad\"", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConn conn(s.port());
        ASSERT_TRUE(conn.Send(c.request));
        std::string body;
        EXPECT_EQ(conn.ReadAnswer(3000, &body), c.status);
        EXPECT_EQ(json::parse(body, nullptr, false).value("error", json::object()).value("code", 0), 1) << body;
        EXPECT_TRUE(conn.ClosedWithin(3000));  // what follows cannot be trusted to be a request
    }
    EXPECT_EQ(s.Call("GET", target, "", u.idToken).body, "kept");

    // The well-framed forms of the same write go through: chunked, a plain
    // length, a 100-continue handshake, and two requests pipelined.
    RawConn ok(s.port());
    ASSERT_TRUE(ok.Send(head + "Transfer-Encoding: chunked\r\n\r\n3\r\n\"ch\r\n2\r\nk\"\r\n0\r\n\r\n"));
    EXPECT_EQ(ok.ReadAnswer(3000), 200);
    EXPECT_EQ(s.Call("GET", target, "", u.idToken).body, "chk");
    ASSERT_TRUE(ok.Send(head + "Content-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    EXPECT_NE(ok.ReadUntil("\r\n\r\n", 3000).find("100 Continue"), std::string::npos);
    ASSERT_TRUE(ok.Send("\"ex\""));
    EXPECT_EQ(ok.ReadAnswer(3000), 200);
    ASSERT_TRUE(ok.Send(head + "Content-Length: 4\r\n\r\n\"p1\"" + head + "Content-Length: 4\r\n\r\n\"p2\""));
    EXPECT_EQ(ok.ReadAnswer(3000), 200);
    EXPECT_EQ(ok.ReadAnswer(3000), 200);
    EXPECT_EQ(s.Call("GET", target, "", u.idToken).body, "p2");
}

PF_STORE_SUITE(ConnectionTest);

}  // namespace
}  // namespace cloudtest
