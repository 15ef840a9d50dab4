// Online versus end to end on loopback: the service on a port with its
// referee processes (the verifier program), and two headless games playing
// each other through the match socket. Each plays at twenty times real time, so a
// match takes a few seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "runner/OnlineVersusRunner.h"
#include "cloud/versus/RefereeProcess.h"
#include "cloud/versus/VersusHub.h"
#include "support/TestServer.h"
#include "tests/support/ShellRun.h"
#include "wire/VersusFields.h"

namespace cloudtest {
namespace {

class OnlineVersusTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("pf-versus-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        referee_ = std::make_unique<cloud::versus::RefereeProcess>(PILLFALL_VERIFY_BINARY, 1);
        cloud::versus::MatchSettings settings;
        settings.level = 0;
        settings.speed = 3;
        settings.framesPerSecond = 1500;  // the games play at 1,200
        settings.attackBoundFrames = 2400;  // two seconds there, at that pace
        hub_ = std::make_unique<cloud::versus::VersusHub>(hubClock_, *referee_, settings);
        cloud::ServerOptions so = TestServer::Small();
        so.versus = hub_.get();
        server_ = std::make_unique<TestServer>("sqlite:" + (folder_ / "cloud.sqlite").string(), folder_,
                                               TestServer::Cheap(), so);
        hub_->SetRecorder([this](const std::string& id, const std::array<std::string, 2>& uids, int winner,
                                 const std::string& reason) { return server_->service().RecordVersus(id, uids, winner, reason); });
        ticker_ = std::thread([this] {
            while (ticking_) {
                hub_->Tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        ann_ = SignUp(*server_, "ann@example.com").idToken;
        bo_ = SignUp(*server_, "bo@example.com").idToken;
    }
    void TearDown() override {
        ticking_ = false;
        ticker_.join();
        server_.reset();
        hub_.reset();
        referee_.reset();
        std::filesystem::remove_all(folder_);
    }

    runner::OnlineVersusOptions Side(const std::string& token) const {
        runner::OnlineVersusOptions o;
        o.url = "ws://127.0.0.1:" + std::to_string(server_->port());
        o.token = token;
        o.fps = 1200;
        o.maxSeconds = 60;
        return o;
    }
    // Plays both sides at once, each on a thread of its own (as two games would).
    std::pair<runner::OnlineVersusResult, runner::OnlineVersusResult> Play(runner::OnlineVersusOptions a,
                                                                           runner::OnlineVersusOptions b) {
        auto first = std::async(std::launch::async, [a] { return runner::PlayOnline(a); });
        auto second = std::async(std::launch::async, [b] { return runner::PlayOnline(b); });
        return {first.get(), second.get()};
    }
    // A field that ended its last round is the field the service judged.
    void ExpectServiceFields(const runner::OnlineVersusResult& r) {
        const std::optional<nlohmann::json> fields = hub_->FinalFields(r.match);
        ASSERT_TRUE(fields.has_value());
        const nlohmann::json& service = (*fields)[static_cast<size_t>(r.side)];
        if (r.own.value("complete", false) || r.own.value("failed", false)) {
            EXPECT_EQ(nlohmann::json(r.own), service);
        } else {
            // Played on past the service's end of the round, until it heard of it.
            EXPECT_GE(r.own["frame"].get<int64_t>(), service["frame"].get<int64_t>());
        }
    }

    std::filesystem::path folder_;
    cloud::SystemClock hubClock_;
    std::unique_ptr<cloud::versus::RefereeProcess> referee_;
    std::unique_ptr<cloud::versus::VersusHub> hub_;
    std::unique_ptr<TestServer> server_;
    std::atomic<bool> ticking_{true};
    std::thread ticker_;
    std::string ann_, bo_;
};

TEST_F(OnlineVersusTest, TwoGamesPlayAMatchToTheServicesResult) {
    runner::OnlineVersusOptions b = Side(bo_);
    b.strength = runner::Autoplayer::StrengthNamed("medium", 3);
    const auto [ra, rb] = Play(Side(ann_), b);
    ASSERT_TRUE(ra.finished) << ra.error;
    ASSERT_TRUE(rb.finished) << rb.error;
    EXPECT_EQ(ra.match, rb.match);
    EXPECT_NE(ra.side, rb.side);
    EXPECT_EQ(ra.winner, rb.winner);
    EXPECT_EQ(ra.reason, "rounds") << rb.reason;
    EXPECT_EQ(ra.rounds, rb.rounds);
    ExpectServiceFields(ra);
    ExpectServiceFields(rb);
    // Counted once, on the versus board.
    const Answer board = server_->Call("GET", "/v1/scoreboard?board=versus", "", ann_);
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_EQ(board.body["rows"].size(), 2u);
    const nlohmann::json& best = board.body["rows"][0];
    EXPECT_EQ(best["wins"], 1);
    EXPECT_EQ(best["losses"], 0);
    EXPECT_GT(best["rating"].get<double>(), 1500);
    EXPECT_EQ(board.body["rows"][1]["losses"], 1);
}

TEST_F(OnlineVersusTest, AFriendRoomByItsCode) {
    std::promise<std::string> code;
    runner::OnlineVersusOptions host = Side(ann_);
    host.room = "new";
    host.onRoom = [&code](const std::string& c) { code.set_value(c); };
    host.maxSeconds = 1;
    auto hosting = std::async(std::launch::async, [host] { return runner::PlayOnline(host); });
    runner::OnlineVersusOptions guest = Side(bo_);
    guest.room = code.get_future().get();
    guest.maxSeconds = 1;
    // Both play until the bound: the match itself started on the code.
    const runner::OnlineVersusResult rg = runner::PlayOnline(guest);
    const runner::OnlineVersusResult rh = hosting.get();
    EXPECT_FALSE(rg.match.empty()) << rg.error;
    EXPECT_EQ(rg.match, rh.match);
}

TEST_F(OnlineVersusTest, AForgedLandingLosesByForfeit) {
    runner::OnlineVersusOptions forger = Side(ann_);
    bool forged = false;
    forger.tamper = [&forged](nlohmann::json& m) {
        // Claims an attack it was never sent, on its first change of keys.
        if (!forged && m["t"] == "input") {
            forged = true;
            m = {{"v", 1}, {"t", "applied"}, {"n", m["n"]}, {"round", m["round"]}, {"frame", m["frame"]}, {"attack", 1}};
        }
        return true;
    };
    const auto [rf, rh] = Play(forger, Side(bo_));
    ASSERT_TRUE(rf.finished) << rf.error;
    ASSERT_TRUE(rh.finished) << rh.error;
    EXPECT_EQ(rh.winner, rh.side);
    EXPECT_EQ(rf.reason, "forfeit: attack 1 was never sent");
}

TEST_F(OnlineVersusTest, ADroppedGameComesBackWithinTheReconnectTime) {
    runner::OnlineVersusOptions dropper = Side(ann_);
    dropper.dropAtFrame = 300;
    dropper.dropMs = 500;
    runner::OnlineVersusOptions b = Side(bo_);
    b.strength = runner::Autoplayer::StrengthNamed("medium", 3);
    const auto [rd, rb] = Play(dropper, b);
    ASSERT_TRUE(rd.finished) << rd.error;
    ASSERT_TRUE(rb.finished) << rb.error;
    EXPECT_EQ(rd.resumes, 1);
    EXPECT_EQ(rd.reason, "rounds") << rb.reason;
    EXPECT_EQ(rd.winner, rb.winner);
    ExpectServiceFields(rd);
    ExpectServiceFields(rb);
}

#ifdef PILLFALL_BINARY
// The start screen's way in, as a player takes it: the game in a window signs
// in, opens Versus and asks for a quick match; the computer's player waits in
// the queue. The window's player presses nothing, so its field fills up and
// the other side takes the match on rounds, which the result screen shows.
TEST_F(OnlineVersusTest, TheStartScreensQuickMatchPlaysInTheWindowToTheResult) {
    const std::filesystem::path script = folder_ / "quick.ui";
    {
        std::ofstream out(script);
        out << "160 click CloseHowToPlayUI\n"
               "170 click OpenRegisterEmailUIScreen_2\n"
               "180 type emailLoginField ann@example.com\n"
               "181 type passwordLoginField secret1\n"
               "185 click LoginButton\n"
               "270 click ReturnFromRegisterEmailToSettings\n"
               "275 click CloseSettingsUI\n"
               "285 click OpenVersusUI\n"
               "295 click VersusQuickMatch\n";
    }
    auto waiting = std::async(std::launch::async, [o = Side(bo_)] { return runner::PlayOnline(o); });
    const std::filesystem::path shot = folder_ / "result.png";
    // The capture is of the result screen; the frame bound is never reached (the timeout ends a hung run).
    const testsupport::ShellResult game = testsupport::RunShell(
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PF_VERSUS_FPS=1200 timeout 60 '" PILLFALL_BINARY
        "' --mute --cloud http://127.0.0.1:" + std::to_string(server_->port()) + " --data-dir '" +
        (folder_ / "game").string() + "' --window-size 540x960 --ui '" + script.string() + "' --screenshot '" +
        shot.string() + "' --frames 1000000 2>&1");
    const runner::OnlineVersusResult other = waiting.get();
    EXPECT_EQ(game.code, 0) << game.out;
    EXPECT_TRUE(std::filesystem::exists(shot)) << game.out;
    ASSERT_TRUE(other.finished) << other.error;
    EXPECT_EQ(other.reason, "rounds");
    EXPECT_EQ(other.winner, other.side);
    const Answer board = server_->Call("GET", "/v1/scoreboard?board=versus", "", ann_);
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_EQ(board.body["rows"].size(), 2u);
    EXPECT_EQ(board.body["rows"][1]["losses"], 1);
}
#endif

}  // namespace
}  // namespace cloudtest
