// The connectivity probe's choice of address and its GET, and the ping probe
// with its ten seconds of game time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "OnlineFixture.h"
#include "Scripts/online/ConnectionManager.h"
#include "support/TestServer.h"
#include "tests/support/TempFolder.h"

namespace onlinetest {
namespace {

// A ping that comes back after a set number of polls (never with -1).
class CountedPing final : public services::Ping {
public:
    explicit CountedPing(int polls) : left_(polls) {}
    // With 3, the first three polls count down to 0 and answer false, and the fourth sets done_.
    // The counter then stands at -1, so later polls return the stored true. A start value of -1
    // skips the countdown and leaves done_ false.
    bool isDone() override { return left_ >= 0 && left_-- == 0 ? (done_ = true) : done_; }

private:
    int left_;
    bool done_ = false;
};

// The batch stays open until the function returns, so the counted ping is in place before it ends.
ConnectionManager& MakeProbe(engine::Engine& e, int polls) {
    engine::Engine::Batch batch(e);
    auto& probe = e.CreateObject("ConnectionManager").AddComponent<ConnectionManager>();
    probe.startPing = [polls](const std::string&) { return std::make_unique<CountedPing>(polls); };
    return probe;
}

TEST(PingProbe, TheAnswerCountsOnlyWithinTenSecondsOfGameTime) {
    struct Case {
        int polls;
        float timeScale;
        float seconds;
        bool connected, finishedWaiting;
    } cases[] = {
        {3, 1, 1, true, true},
        {-1, 1, 10.5f, false, true},
        {-1, 0, 30, false, false},  // paused: the limit is never reached
    };
    for (const Case& c : cases) {
        // A new engine for each case, so that the routine count at the end covers this probe
        // alone.
        engine::Engine e;
        e.SetTimeScale(c.timeScale);
        ConnectionManager& probe = MakeProbe(e, c.polls);
        const int frames = static_cast<int>(c.seconds / kDt);
        // Steps the same frame time whatever the time scale. At scale 0, 30 seconds of frames
        // therefore add no game time, and the probe is still waiting.
        for (int i = 0; i < frames; ++i) e.Step(kDt);
        EXPECT_EQ(probe._IsConnected, c.connected);
        EXPECT_EQ(e.routineCount() == 0, c.finishedWaiting);
    }
}

TEST(PingProbe, ATcpPingNeedsNoPrivileges) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Loopback only, and the port is left at zero, so the system picks a free one; getsockname
    // reads it back below.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Nothing accepts the connection: the system completes the handshake for a listening socket by
    // itself.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string port = std::to_string(ntohs(a.sin_port));
    // A port above 65535, a bare host name, an empty text and shell text must all end as a ping
    // that does not answer.
    struct Case {
        std::string address;
        bool done;
    } cases[] = {{"127.0.0.1:" + port, true}, {"[::1]:1", true}, {"localhost", false}, {"127.0.0.1:99999", false},
                 {"", false}, {"1.2.3.4; rm -rf /", false}};
    for (const Case& c : cases) {
        auto ping = services::StartPing(c.address);
        bool done = false;
        // Polls for at least 400 ms before giving up. The four addresses without an answer use all
        // of it, about 1.6 seconds together.
        for (int i = 0; i < 200 && !done; ++i) {
            done = ping->isDone();
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(done, c.done) << c.address;
    }
    ::close(listener);
}

TEST(ConnectivityProbeTest, TheDefaultAddressFollowsTheCloudEndpoint) {
    const testsupport::TempFolder folder("online-probe");
    const std::filesystem::path root = folder.path();
    {
        cloudtest::TestServer server("sqlite:" + (root / "s.sqlite").string(), root);
        const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
        struct Case {
            std::string endpoint, probeUrl;
            bool reachable, answers;
        } cases[] = {
            {url, "", true, true},                      // the server's health address
            {url, url + "/v1/nothing-here", true, false},  // an error status
            {url, "http://127.0.0.1:1/", true, false},     // no answer
            {url, "file:///etc/passwd", true, false},
            {"off", "", false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.endpoint + " " + c.probeUrl);
            engine::Settings s;
            ASSERT_FALSE(s.Set(engine::Settings::kCloudEndpoint, c.endpoint));
            // An empty probeUrl leaves the setting alone, so the address has to come from the
            // endpoint.
            if (!c.probeUrl.empty()) s.probeUrl = c.probeUrl;
            engine::MainThreadQueue queue;
            auto probe = MakeConnectivityProbe(s, nullptr);
            // Says only whether there is an address to ask, not whether it answers: it is true
            // even where the GET fails.
            EXPECT_EQ(probe->InternetReachable(), c.reachable);
            auto task = probe->Get(queue);
            for (int i = 0; i < 3000 && !task.IsCompleted(); ++i) {
                // The request's completion comes through this queue, so the waiting thread has to
                // drain it or the task would not finish.
                queue.Drain();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            ASSERT_TRUE(task.IsCompleted());
            EXPECT_EQ(task.Succeeded(), c.answers);
        }
    }
}

}  // namespace
}  // namespace onlinetest
