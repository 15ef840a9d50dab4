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
#include <map>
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

// At a cap the newest player still gets in: the connection idle for longest
// in the full group (the address, its /24, or all) is closed for it. Only
// when none in that group is idle is the new one refused.
TEST_P(ConnectionTest, AtACapTheLongestIdleConnectionMakesRoom) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Small();
    opts.maxConnectionsPerAddress = 3;
    opts.maxConnectionsPerPrefix = 4;
    opts.maxConnections = 6;
    auto& s = Server(TestServer::Cheap(), opts);
    auto waitForCount = [&](size_t n) {
        for (int i = 0; i < 200 && s.http().OpenConnections() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return s.http().OpenConnections();
    };
    const std::string request = "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string started = "GET /v1/health HTTP/1.1\r\n";  // a header on its way: busy, never closed for room

    struct Step {
        const char* name;
        const char* source;
        bool idle;           // sends a whole request and waits for the next; else starts one
        const char* closes;  // the earlier connection closed to make room, if any
    };
    // 127.0.0.x share a /24; 127.0.1.1 is another network.
    const Step steps[] = {
        {"a1", "127.0.0.1", true, nullptr},
        {"a2", "127.0.0.1", false, nullptr},
        {"a3", "127.0.0.1", true, nullptr},
        {"a4", "127.0.0.1", true, "a1"},   // fourth from one address: a1 idled first (a2 is busy)
        {"b1", "127.0.0.2", true, nullptr},
        {"b2", "127.0.0.2", true, "a3"},   // fifth in the /24: its longest idle
        {"c1", "127.0.1.1", true, nullptr},
        {"c2", "127.0.1.1", true, nullptr},
        {"c3", "127.0.1.1", true, "a4"},   // seventh in all: the longest idle anywhere
    };
    std::map<std::string, std::unique_ptr<RawConn>> open;
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        auto c = std::make_unique<RawConn>(s.port(), st.source);
        ASSERT_TRUE(c->connected());
        if (st.closes) {
            EXPECT_TRUE(open.at(st.closes)->ClosedWithin(2000)) << st.closes << " should have made room";
            open.erase(st.closes);
        }
        EXPECT_EQ(waitForCount(open.size() + 1), open.size() + 1);
        ASSERT_TRUE(c->Send(st.idle ? request : started));
        if (st.idle) {
            EXPECT_EQ(c->ReadAnswer(2000), 200);
        }
        open[st.name] = std::move(c);
    }
    // The others are untouched: the busy one finishes its request, the idle ones make another.
    ASSERT_TRUE(open.at("a2")->Send("Host: x\r\n\r\n"));
    EXPECT_EQ(open.at("a2")->ReadAnswer(2000), 200);
    for (const char* name : {"b1", "b2", "c1", "c2", "c3"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open.at(name)->Send(request));
        EXPECT_EQ(open.at(name)->ReadAnswer(2000), 200);
    }
    open.clear();
    ASSERT_EQ(waitForCount(0), 0u);

    // A full address with nothing idle refuses, even with idle connections elsewhere.
    std::vector<std::unique_ptr<RawConn>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.push_back(std::make_unique<RawConn>(s.port(), "127.0.2.1"));
        ASSERT_TRUE(busy.back()->Send(started));
    }
    RawConn elsewhere(s.port(), "127.0.3.1");
    ASSERT_TRUE(elsewhere.Send(request));
    EXPECT_EQ(elsewhere.ReadAnswer(2000), 200);
    RawConn refused(s.port(), "127.0.2.1");
    std::string body;
    EXPECT_EQ(refused.ReadAnswer(2000, &body), 503);
    EXPECT_NE(body.find("Too many connections"), std::string::npos);
    EXPECT_TRUE(refused.ClosedWithin(2000));
    ASSERT_TRUE(elsewhere.Send(request));
    EXPECT_EQ(elsewhere.ReadAnswer(2000), 200) << "an idle connection of another address stays";
    // A closed connection gives its place back.
    busy.erase(busy.begin());
    EXPECT_EQ(waitForCount(3), 3u);
    RawConn again(s.port(), "127.0.2.1");
    ASSERT_TRUE(again.Send(request));
    EXPECT_EQ(again.ReadAnswer(2000), 200);
}

// A client that keeps coming back makes room only so often: past its
// allowance its newcomer is turned away with the 503, though an idle
// connection of its own is there, and the idle one stays.
TEST_P(ConnectionTest, AnAddressThatKeepsComingBackIsTurnedAwayPastItsAllowance) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Small();
    opts.maxConnectionsPerAddress = 1;
    opts.evictionBurst = 1;
    opts.evictionsPerSecond = 0.001;  // none back within the test
    auto& s = Server(TestServer::Cheap(), opts);
    const std::string request = "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n";
    auto idle = [&](const char* source) {
        auto c = std::make_unique<RawConn>(s.port(), source);
        EXPECT_TRUE(c->Send(request));
        EXPECT_EQ(c->ReadAnswer(2000), 200) << source;
        // The server counts a connection idle just after its answer has gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return c;
    };
    auto first = idle("127.0.0.1");
    auto second = idle("127.0.0.1");  // the allowance of one: first makes room
    EXPECT_TRUE(first->ClosedWithin(2000));
    RawConn third(s.port(), "127.0.0.1");
    std::string body;
    EXPECT_EQ(third.ReadAnswer(2000, &body), 503);
    EXPECT_NE(body.find("Too many connections"), std::string::npos) << body;
    EXPECT_TRUE(third.ClosedWithin(2000));
    ASSERT_TRUE(second->Send(request));
    EXPECT_EQ(second->ReadAnswer(2000), 200) << "the idle connection stays";
    // Another address has its own allowance.
    auto other = idle("127.0.0.2");
    auto otherAgain = idle("127.0.0.2");
    EXPECT_TRUE(other->ClosedWithin(2000));
}

TEST_P(ConnectionTest, AmbiguousFramingIsRefusedAndChangesNothing) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto u = SignUp(s, "ann@example.com");
    const std::string target = "/v1/db/users/" + u.uid + "/save";
    ASSERT_EQ(s.Call("PUT", target, "\"kept\"", u.idToken).status, 200);
    const std::string head = "PUT " + target + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + u.idToken + "\r\n";
    const std::string bare = "PUT " + target + " HTTP/1.1\r\nAuthorization: Bearer " + u.idToken + "\r\n";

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
        {"HTTP/1.1 without Host", bare + "Content-Length: 5\r\n\r\n\"bad\"", 400},
        {"two Hosts", head + "Host: y\r\nContent-Length: 5\r\n\r\n\"bad\"", 400},
        {"a folded line (space)", head + "X-Note: one\r\n two\r\nContent-Length: 5\r\n\r\n\"bad\"", 400},
        {"a folded line (tab)", head + "X-Note: one\r\n\ttwo\r\nContent-Length: 5\r\n\r\n\"bad\"", 400},
        {"a folded Host", bare + "Host:\r\n x\r\nContent-Length: 5\r\n\r\n\"bad\"", 400},
        {"a folded Content-Length", head + "Content-Length:\r\n 5\r\n\r\n\"bad\"", 400},
        {"a fold right after the request line", bare + " Host: x\r\nContent-Length: 5\r\n\r\n\"bad\"", 400},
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

    // HTTP/1.0 names no host: it still gets in, and a value with inner spaces is no fold.
    RawConn old(s.port());
    ASSERT_TRUE(old.Send("PUT " + target + " HTTP/1.0\r\nAuthorization: Bearer " + u.idToken +
                         "\r\nX-Note: one two\r\nContent-Length: 4\r\n\r\n\"10\""));
    EXPECT_EQ(old.ReadAnswer(3000), 200);
    EXPECT_EQ(s.Call("GET", target, "", u.idToken).body, "10");
}

// Clients that ask for big answers and never read them cannot pin the
// server's memory: past the cap on queued answer bytes a connection whose
// answer has waited long enough to count as slow is cut, and the others read
// theirs whole.
TEST_P(ConnectionTest, SlowReadersAreCutPastTheQueuedBytesCap) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Small();
    opts.sendBufferBytes = 16 * 1024;
    opts.maxQueuedBytes = 1024 * 1024;
    opts.slowReaderMs = 200;
    auto& s = Server(TestServer::Cheap(), opts);
    auto u = SignUp(s, "big@example.com");
    const std::string part(400 * 1024, 'x');
    for (const char* key : {"a", "b"})
        ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + u.uid + "/" + key, json(part).dump(), u.idToken).status, 200);
    const std::string read = "GET /v1/db/users/" + u.uid + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + u.idToken +
                             "\r\n\r\n";
    auto waitFor = [&](auto done) {
        for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };

    // One reader that does not read holds its whole answer: under the cap, so it stays.
    RawConn first(s.port(), "127.0.0.2");
    ASSERT_TRUE(first.Send(read));
    ASSERT_TRUE(waitFor([&] { return s.http().QueuedBytes() > 700 * 1024; })) << s.http().QueuedBytes();
    const size_t open = s.http().OpenConnections();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // A second one passes the cap: the first, whose answer has waited past the slow mark, goes.
    RawConn second(s.port(), "127.0.0.3");
    ASSERT_TRUE(second.Send(read));
    // The second's answer has begun, so it has been counted in (the first is
    // not read from before that: reading it would make it a fast reader).
    const std::string head = second.ReadUntil("\r\n\r\n", 5000);
    ASSERT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    EXPECT_EQ(s.http().OpenConnections(), open);
    EXPECT_LE(s.http().QueuedBytes(), opts.maxQueuedBytes);
    EXPECT_TRUE(first.ClosedWithin(3000));
    const size_t length = std::stoul(head.substr(head.find("Content-Length: ") + 16));
    std::string body;
    for (int i = 0; i < 50 && body.size() < length; ++i) body += second.ReadUntil(std::string(1, '\0'), 100);
    EXPECT_EQ(json::parse(body, nullptr, false).value("a", ""), part);
    // Read to the end, it gives its share back.
    EXPECT_TRUE(waitFor([&] { return s.http().QueuedBytes() == 0; })) << s.http().QueuedBytes();
}

// The server's end of each connection has the send buffer it was given, so
// the kernel cannot grow it to megabytes for a client that reads slowly.
// The server runs in this process: its sockets are ours to look at.
TEST_P(ConnectionTest, EachConnectionHasTheSendBufferItWasGiven) {
    PF_SKIP_WITHOUT_STORE();
    auto opts = TestServer::Small();
    opts.sendBufferBytes = 48 * 1024;
    auto& s = Server(TestServer::Cheap(), opts);
    RawConn c(s.port(), "127.0.0.5");
    ASSERT_TRUE(c.Send("GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_EQ(c.ReadAnswer(2000), 200);
    int found = 0;
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in mine{}, peer{};
        socklen_t n = sizeof mine, m = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &n) != 0 || mine.sin_family != AF_INET ||
            ntohs(mine.sin_port) != s.port() || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &m) != 0)
            continue;
        char from[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, from, sizeof from);
        if (std::string(from) != "127.0.0.5") continue;
        int size = 0;
        socklen_t k = sizeof size;
        ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &k), 0);
        EXPECT_EQ(size, 2 * 48 * 1024) << "the kernel books twice what it is given";
        ++found;
    }
    EXPECT_EQ(found, 1);
}

PF_STORE_SUITE(ConnectionTest);

}  // namespace
}  // namespace cloudtest
