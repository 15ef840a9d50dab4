// Online versus over a bad network: the service in one network namespace,
// the games in another, and between them a link that delays each packet by
// 50 ms +- 15 ms each way (a round trip of 100 ms +- 30 ms) and loses 5 % of
// them each way. The namespaces, the link and everything on it are made
// here and gone at the end; nothing leaves them. Without root, the tools or
// namespaces the test says why and skips.
//
// PF_NETFAULT_MATCHES (default 3) and PF_NETFAULT_PARALLEL (default 3) set
// how many matches and how many at once; bench/cloud/netfaults.sh plays 100.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <httplib.h>

#include "cloud/http/CloudService.h"
#include "cloud/http/HttpServer.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/versus/RefereeProcess.h"
#include "cloud/versus/VersusHub.h"
#include "runner/OnlineVersusRunner.h"
#include "support/TestServer.h"

namespace cloudtest {
namespace {

// Both addresses exist only inside the test's own namespaces, in one /24, so the two ends reach
// each other without any routes.
constexpr const char* kServiceAddress = "10.77.0.1";
constexpr const char* kGameAddress = "10.77.0.2";

// Unset and empty both give the fallback. Text that is not a number becomes 0 through atoi, which
// for the number of matches means none are played.
int EnvOr(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The command goes through the shell, so builtins and redirections work. Only exit status 0 counts
// as success.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Puts the calling thread in a namespace of `ip netns`; threads it starts
// later (a socket's) are there too.
bool Enter(const std::string& ns) {
    const int fd = ::open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // setns moves the calling thread alone. CLONE_NEWNET makes it refuse a handle that is not a
    // network namespace.
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    return ok;
}

// Two namespaces (the service's and the games') joined through a third that
// holds the faulty link: a bridge on each side, and between the bridges two
// taps with a hub and a delaying filter in between. Loss is dropped by rules
// in the games' namespace, both ways.
class FaultyLink {
public:
    // Empty when made, else why it could not be.
    std::string Make(int delayMs, int jitterMs, int lossPercent) {
        if (::geteuid() != 0) return "needs root to make network namespaces";
        for (const char* tool : {"ip", "vde_switch", "wirefilter", "nft", "setsid"})
            if (!Run(std::string("command -v ") + tool)) return std::string(tool) + " is not installed";
        // At most five digits, which keeps the longest interface name, "pvsm" and the tag, at nine
        // characters; Linux allows fifteen.
        const std::string tag = std::to_string(::getpid() % 100000);
        service_ = "pfvs" + tag;
        games_ = "pfvg" + tag;
        middle_ = "pfvm" + tag;
        dir_ = std::filesystem::temp_directory_path() / ("pf-netfaults-" + tag);
        // A process that had the same number before may have left its folder behind, with pid
        // files that no longer hold.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        if (!Run("ip netns add " + service_)) return "cannot make a network namespace here";
        // Set after the first namespace exists, so the destructor also cleans up when a later step
        // fails. Deleting a namespace that was never made just fails without harm.
        made_ = true;
        const std::string sv = "pvs" + tag, svm = "pvsm" + tag, gv = "pvg" + tag, gvm = "pvgm" + tag;
        const std::string m = "ip netns exec " + middle_ + " ";
        // The order matters: the namespaces come before the interfaces moved into them, and
        // addresses are set after the move, since moving an interface drops them. A packet from
        // the service passes its veth pair, bra, ta, the hub, the filter, tb, brb and the games'
        // veth pair. The sleep piped into the filter keeps its input open.
        const std::vector<std::string> steps = {
            "ip netns add " + games_,
            "ip netns add " + middle_,
            "ip link add " + sv + " type veth peer name " + svm,
            "ip link set " + sv + " netns " + service_,
            "ip link set " + svm + " netns " + middle_,
            "ip link add " + gv + " type veth peer name " + gvm,
            "ip link set " + gv + " netns " + games_,
            "ip link set " + gvm + " netns " + middle_,
            m + "ip tuntap add ta mode tap",
            m + "ip tuntap add tb mode tap",
            m + "ip link add bra type bridge",
            m + "ip link add brb type bridge",
            m + "ip link set ta master bra",
            m + "ip link set " + svm + " master bra",
            m + "ip link set tb master brb",
            m + "ip link set " + gvm + " master brb",
            m + "sh -c 'for i in ta tb bra brb " + svm + " " + gvm + " lo; do ip link set $i up; done'",
            "ip netns exec " + service_ + " ip addr add " + kServiceAddress + "/24 dev " + sv,
            "ip netns exec " + service_ + " sh -c 'ip link set lo up; ip link set " + sv + " up'",
            "ip netns exec " + games_ + " ip addr add " + kGameAddress + "/24 dev " + gv,
            "ip netns exec " + games_ + " sh -c 'ip link set lo up; ip link set " + gv + " up'",
            m + "vde_switch --daemon --hub --tap ta --sock " + (dir_ / "sw").string() + " --pidfile " +
                (dir_ / "sw.pid").string() + " </dev/null >" + (dir_ / "sw.log").string() + " 2>&1",
            m + "setsid -f sh -c 'echo $$ >" + (dir_ / "wf.pid").string() + "; sleep infinity | wirefilter -v " +
                (dir_ / "sw").string() + ":tap://tb -d " + std::to_string(delayMs) + "+" + std::to_string(jitterMs) +
                "' </dev/null >" + (dir_ / "wf.log").string() + " 2>&1",
        };
        // The steps build on each other, so the first failure ends the setup, and the command that
        // failed becomes the reason for the skip.
        for (const std::string& s : steps)
            if (!Run(s)) return "setting up the link failed at: " + s;
        std::ofstream rules(dir_ / "loss.nft");
        // numgen gives 0 to 99 for each packet, so with 5 the values 0 to 4 are dropped, which is
        // 5 in 100. Both directions are drawn separately, so a packet and its answer both get
        // through about 0.95 * 0.95 = 90 % of the time.
        rules << "table inet pfloss {\n"
              << " chain in { type filter hook input priority 0; policy accept; iifname \"" << gv
              << "\" numgen random mod 100 < " << lossPercent << " drop; }\n"
              << " chain out { type filter hook output priority 0; policy accept; oifname \"" << gv
              << "\" numgen random mod 100 < " << lossPercent << " drop; }\n}\n";
        // Closed here so the rules are on disk before nft reads them.
        rules.close();
        if (!Run("ip netns exec " + games_ + " nft -f " + (dir_ / "loss.nft").string())) return "nft refused the loss rules";
        return "";
    }
    ~FaultyLink() {
        for (const char* file : {"wf.pid", "sw.pid"}) {
            std::ifstream f(dir_ / file);
            pid_t pid = 0;
            // setsid made the filter's shell the leader of its own group, so a negative pid ends
            // the shell, the sleep and the filter together. The check for more than 1 matters,
            // because kill with 0 or -1 would reach this test's own group or every process it may
            // signal.
            if (f >> pid && pid > 1) ::kill(file[0] == 'w' ? -pid : pid, SIGTERM);  // the filter: its whole group
        }
        // Comes after the processes are told to stop, since a namespace lives on without its name
        // for as long as a process is in it.
        if (made_)
            for (const std::string& ns : {service_, games_, middle_}) Run("ip netns del " + ns);
        // The path is empty when Make gave up before choosing a folder.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    const std::string& service() const { return service_; }
    const std::string& games() const { return games_; }

private:
    std::string service_, games_, middle_;
    std::filesystem::path dir_;
    bool made_ = false;
};

// The test's main thread, the server and the ticker live in the service's namespace, and each game
// gets a thread in the games' namespace. Play therefore crosses the faulty link, while the
// sign-ups made from the main thread do not.
class VersusNetFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = link_.Make(50, 15, 5);
        // A skip ends SetUp here, but TearDown still runs, so it has to cope with members that
        // were never filled.
        if (!why.empty()) GTEST_SKIP() << "no faulty network: " << why;
        // Taken before the move, as it is the way back to the namespace the test started in.
        home_ = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        // Has to come before the server is made: a socket belongs to the namespace of the thread
        // that opens it, and new threads start in their creator's.
        ASSERT_TRUE(Enter(link_.service()));
        folder_ = std::filesystem::temp_directory_path() / ("pf-netfaults-store-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        referee_ = std::make_unique<cloud::versus::RefereeProcess>(PILLFALL_VERIFY_BINARY, 2);
        cloud::versus::MatchSettings settings;
        settings.level = 0;
        settings.speed = 3;
        // Set above the games' pace so that they are not taken for playing ahead: in 10 s the
        // clock allows 7500 frames and a game plays 6000.
        settings.framesPerSecond = 750;  // the games play at 600
        settings.attackBoundFrames = 1200;  // two seconds there, at that pace
        hub_ = std::make_unique<cloud::versus::VersusHub>(hubClock_, *referee_, settings);
        cloud::CloudOptions options = TestServer::Cheap();
        options.outbox = folder_ / "outbox";
        service_ = std::make_unique<cloud::CloudService>(
            cloud::OpenDatabase("sqlite:" + (folder_ / "cloud.sqlite").string(), 8), options, serviceClock_);
        cloud::ServerOptions so = TestServer::Small();
        // The server gets a plain pointer and does not own the hub, so the hub must outlive it.
        so.versus = hub_.get();
        server_ = std::make_unique<cloud::HttpServer>(*service_, so);
        // Port 0 lets the system choose a free one. Binding before the server thread starts means
        // the port is known to everything after this.
        port_ = server_->Bind(kServiceAddress, 0);
        ASSERT_GT(port_, 0);
        serverThread_ = std::thread([this] { server_->Run(); });
        // The filter is up once a request gets across.
        const std::string ns = link_.games();
        const int port = port_;
        // Runs on a thread of its own because Enter would otherwise move the main thread out of
        // the service's namespace. Any HTTP answer counts, whatever its status. When no connection
        // is made, 50 tries of 200 ms and a 100 ms pause take about 15 s.
        const bool across = std::async(std::launch::async, [ns, port] {
            if (!Enter(ns)) return false;
            for (int i = 0; i < 50; ++i) {
                httplib::Client c(kServiceAddress, port);
                c.set_connection_timeout(0, 200'000);
                if (c.Get("/v1/scoreboard")) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        }).get();
        ASSERT_TRUE(across) << "no request crossed the link";
        // The hub's time limits are looked at from here, 50 times a second. Started last, so a
        // failure further up leaves no ticker behind.
        ticker_ = std::thread([this] {
            while (ticking_) {
                hub_->Tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void TearDown() override {
        // The ticker uses the hub, so it is stopped and joined before anything is taken apart.
        // After that each object goes before the ones it was built on: server, service, hub,
        // referee.
        ticking_ = false;
        if (ticker_.joinable()) ticker_.join();
        if (server_) {
            server_->Stop();
            serverThread_.join();
        }
        server_.reset();
        service_.reset();
        hub_.reset();
        referee_.reset();
        // Back to the first namespace, so that the link is removed, and the next test's link made,
        // from outside the namespaces being deleted.
        if (home_ >= 0) {
            ::setns(home_, CLONE_NEWNET);
            ::close(home_);
        }
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    std::string SignUpToken(const std::string& email) {
        // The call is made from the service's own namespace to its own address, so it goes over
        // loopback and meets neither delay nor loss. An empty string means the sign-up failed.
        httplib::Client c(kServiceAddress, port_);
        auto r = c.Post("/v1/accounts:signUp", nlohmann::json{{"email", email}, {"password", "secret1"}}.dump(),
                        "application/json");
        if (!r || r->status != 200) return "";
        return nlohmann::json::parse(r->body).value("idToken", "");
    }
    runner::OnlineVersusOptions Side(const std::string& token) const {
        runner::OnlineVersusOptions o;
        o.url = std::string("ws://") + kServiceAddress + ":" + std::to_string(port_);
        o.token = token;
        // Ten times the usual 60 frames a second, so a round trip of 100 ms spans 60 frames of
        // play.
        o.fps = 600;
        o.maxSeconds = 90;
        return o;
    }
    // A game on a thread of its own, in the games' namespace.
    std::future<runner::OnlineVersusResult> Start(runner::OnlineVersusOptions o) {
        const std::string ns = link_.games();
        // Options and name are captured by value, as the game's thread outlives this call. The
        // returned future waits for the game when destroyed, so a test that stops early on an
        // ASSERT does not tear the service down under a running game.
        return std::async(std::launch::async, [o, ns] {
            if (!Enter(ns)) {
                runner::OnlineVersusResult r;
                // Leaves the result unfinished, so ExpectOneResult fails and prints this text.
                r.error = "cannot enter " + ns;
                return r;
            }
            return runner::PlayOnline(o);
        });
    }
    void ExpectServiceFields(const runner::OnlineVersusResult& r) {
        const std::optional<nlohmann::json> fields = hub_->FinalFields(r.match);
        ASSERT_TRUE(fields.has_value()) << r.match;
        const nlohmann::json& service = (*fields)[static_cast<size_t>(r.side)];
        // A side that completed or failed its own field stopped at that frame, so it must match
        // the service's exactly. The other side may have played a few frames more before it heard,
        // and only its frame can be compared.
        if (r.own.value("complete", false) || r.own.value("failed", false)) {
            // Both sides are compared as nlohmann::json, which sorts its keys, so the order of the
            // fields plays no part.
            EXPECT_EQ(nlohmann::json(r.own), service);
        } else {
            // Played on past the service's end of the round, until it heard of it.
            EXPECT_GE(r.own["frame"].get<int64_t>(), service["frame"].get<int64_t>());
        }
    }
    void ExpectOneResult(const runner::OnlineVersusResult& a, const runner::OnlineVersusResult& b) {
        // Checked first, because the other values of a game that did not finish say nothing about
        // the match.
        ASSERT_TRUE(a.finished) << a.error;
        ASSERT_TRUE(b.finished) << b.error;
        EXPECT_EQ(a.match, b.match);
        EXPECT_EQ(a.winner, b.winner);
        // Anything else would mean a forfeit, for example when the bad link made the service give
        // up on a side.
        EXPECT_EQ(a.reason, "rounds") << b.reason;
        ExpectServiceFields(a);
        ExpectServiceFields(b);
    }

    // The first member and so the last destroyed: the namespaces are still there while all the
    // others go.
    FaultyLink link_;
    int home_ = -1;
    std::filesystem::path folder_;
    cloud::SystemClock hubClock_, serviceClock_;
    std::unique_ptr<cloud::versus::RefereeProcess> referee_;
    std::unique_ptr<cloud::versus::VersusHub> hub_;
    std::unique_ptr<cloud::CloudService> service_;
    std::unique_ptr<cloud::HttpServer> server_;
    std::thread serverThread_;
    int port_ = -1;
    // Written by the main thread while the ticker reads it, hence atomic.
    std::atomic<bool> ticking_{true};
    std::thread ticker_;
};

TEST_F(VersusNetFaultsTest, MatchesFinishWithTheServicesFields) {
    const int matches = EnvOr("PF_NETFAULT_MATCHES", 3);
    // At least 1, as a batch of none would never move played on and the outer loop would not end.
    const int parallel = std::max(1, EnvOr("PF_NETFAULT_PARALLEL", 3));
    int played = 0;
    while (played < matches) {
        // Each pair in a room of its own, so the two sides of a match are known here.
        std::vector<std::pair<std::future<runner::OnlineVersusResult>, std::future<runner::OnlineVersusResult>>> games;
        for (int i = 0; i < parallel && played < matches; ++i, ++played) {
            // The running number keeps the addresses apart, so no sign-up meets an account that
            // exists already.
            const std::string host = SignUpToken("h" + std::to_string(played) + "@example.com");
            const std::string guest = SignUpToken("g" + std::to_string(played) + "@example.com");
            ASSERT_FALSE(host.empty() || guest.empty());
            // Shared, since the callback is copied into the host's options and called on the
            // host's thread. It can be called only once, because a second set_value throws.
            auto code = std::make_shared<std::promise<std::string>>();
            runner::OnlineVersusOptions h = Side(host);
            h.room = "new";
            h.onRoom = [code](const std::string& c) { code->set_value(c); };
            runner::OnlineVersusOptions g = Side(guest);
            g.strength = runner::Autoplayer::StrengthNamed("medium", 3);
            // The host has to be running first, as the guest cannot join before the service has
            // given out the code. Asking for the future afterwards is fine: a value set earlier is
            // kept in the promise.
            auto hosting = Start(h);
            auto shared = code->get_future();
            ASSERT_EQ(shared.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "no room opened";
            g.room = shared.get();
            games.emplace_back(std::move(hosting), Start(g));
        }
        // A batch is played out before the next one starts. With 100 matches, 3 at once, that
        // makes 33 full batches and a last one of a single match.
        for (auto& [h, g] : games) {
            const runner::OnlineVersusResult rh = h.get(), rg = g.get();
            ExpectOneResult(rh, rg);
        }
    }
}

TEST_F(VersusNetFaultsTest, ADroppedGameResumesWithinTheReconnectTime) {
    runner::OnlineVersusOptions dropper = Side(SignUpToken("d@example.com"));
    // At 600 frames a second the drop comes half a second into play and lasts 2 s, well within the
    // 10 s allowed for coming back.
    dropper.dropAtFrame = 300;
    dropper.dropMs = 2000;
    // Neither side names a room here, unlike in the test above, so the two are not tied together
    // by a code.
    runner::OnlineVersusOptions other = Side(SignUpToken("o@example.com"));
    other.strength = runner::Autoplayer::StrengthNamed("medium", 3);
    auto a = Start(dropper);
    auto b = Start(other);
    const runner::OnlineVersusResult rd = a.get(), ro = b.get();
    // Exactly one: the planned drop. The link's loss and delay alone must not have cost the game
    // another connection.
    EXPECT_EQ(rd.resumes, 1);
    ExpectOneResult(rd, ro);
}

}  // namespace
}  // namespace cloudtest
