// A window-side run against the real service with a verified board: the
// game signs up, starts a run on the service's seed, plays its first level
// through the whole app, sends the proof (once the service can be reached),
// takes the next level's seed from the service, resumes an open level on
// its own seed, and the verified score reaches the board; a new game the service
// does not answer in time is played offline. The service is the
// `pillfall-cloud` program (`serve`, verified by default), verifying with
// `pillfall-verify`.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/services/FaultInjector.h"
#include "tests/runner/AppSession.h"
#include "tests/support/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using runtest::AppSession;
using runtest::EndScore;

// `pillfall-cloud serve` on a free loopback port, stopped with the test.
class Server {
public:
    explicit Server(const fs::path& work) {
        const std::string log = (work / "server.log").string();
        std::vector<std::string> args = {PILLFALL_CLOUD_BINARY, "serve", "--listen", "127.0.0.1:0", "--store",
                                         "sqlite:" + (work / "cloud.sqlite").string(), "--outbox", (work / "outbox").string(),
                                         "--argon2-ops", "1", "--argon2-mem-kib", "8", "--verifiers", "1",
                                         "--verifier", PILLFALL_VERIFY_BINARY};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
        for (int i = 0; i < 200 && pid_ && port_ == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            log_ = text.str();
            std::smatch m;
            if (std::regex_search(log_, m, listening) && log_.find("verified scores") != std::string::npos)
                port_ = std::stoi(m[1]);
        }
    }
    ~Server() {
        if (!pid_) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    int port() const { return port_; }
    const std::string& log() const { return log_; }

private:
    pid_t pid_ = 0;
    int port_ = 0;
    std::string log_;
};

TEST(RunOnline, AWindowRunsLevelsReachTheVerifiedBoard) {
    const testsupport::TempFolder folder("run-online");
    const fs::path work = folder.path();
    fs::create_directories(work / "device");
    Server server(work);
    ASSERT_NE(server.port(), 0) << server.log();  // verified is what `serve` keeps unless told
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
    ro.dataFolder = (work / "device").string();
    ASSERT_FALSE(ro.settings.Set(engine::Settings::kCloudEndpoint, base).has_value());
    ASSERT_FALSE(ro.settings.Set(engine::Settings::kProbeUrl, base + "/v1/health").has_value());
    {
        AppSession app(ro, 4);
        const auto online = &AppSession::Online;
        const auto runs = &AppSession::Runs;
        ASSERT_TRUE(app.Connected());
        const std::string uid = app.SignUp("robin@example.com", "Robin");
        ASSERT_FALSE(uid.empty());

        // The first level, cleared. Its proof cannot be sent when it ends.
        app.CloseFirstDialogs();
        online()->Services()->Faults().Inject("runs.proof", services::Fault::Fail(1, "A network error has occurred."));
        ASSERT_TRUE(app.ClearALevel());
        const auto cleared = std::chrono::steady_clock::now();
        const proof::GameRun first = *runs()->run();
        const proof::KeptLevel& one = first.levels.back();
        EXPECT_EQ(one.runId, first.runId);
        EXPECT_EQ(one.number, 1);
        app.Settle(60);
        EXPECT_FALSE(runs()->run()->levels.back().sent);
        EXPECT_FALSE(app.engine.Find("UnverifiedScore"));  // hidden: the score goes to the verified board
        // The headless game plays far faster than a player; the service takes a proof only once its
        // frames could have been played at 60 a second, so the test waits that long (from the level's
        // end: its seed was issued before, on a try of ClearALevel's the test cannot see).
        const uint32_t frames = proof::Decode(one.proof).proof->frames;
        std::this_thread::sleep_until(cleared + std::chrono::milliseconds(int64_t{frames} * 1000 / 60));

        // Next level: the kept proof goes first, then the service hands out level 2's seed.
        app.Click({{30, "click NextLevelButton"}});
        ASSERT_TRUE(app.StepUntil([&] { return app.InLevel() && runs()->run()->level == 2; }, 2000));
        EXPECT_TRUE(runs()->run()->levels.back().sent);
        EXPECT_EQ(runs()->run()->runId, first.runId);
        EXPECT_TRUE(runs()->LevelVerifiable());
        const uint64_t levelTwoSeed = *runs()->levelSeed();

        // To the menu in the middle of level 2 and back with Resume: the same run, and the open level's own seed.
        ASSERT_TRUE(app.StepUntil([&] { return app.CurtainOpen(); }, 2000));
        app.Click({{10, "click MenuButton"}});
        ASSERT_TRUE(app.StepUntil([&] { return app.AtStart(); }, 2000)) << app.State(2000);
        // The profile load after the change of scene hands the save back for Resume.
        ASSERT_TRUE(app.StepUntil([&] { return app.engine.Find("Resume") != nullptr; }, 2000));
        app.Click({{60, "click Resume"}});
        ASSERT_TRUE(app.StepUntil([&] { return app.InLevel(); }, 2000)) << app.State();
        EXPECT_EQ(runs()->run()->runId, first.runId);
        EXPECT_EQ(runs()->run()->level, 2);
        EXPECT_TRUE(runs()->LevelVerifiable());
        EXPECT_EQ(*runs()->levelSeed(), levelTwoSeed);

        // The service does not answer a new game in time: it is played on a local seed, and
        // nothing of it can reach the board.
        ASSERT_TRUE(app.StepUntil([&] { return app.CurtainOpen(); }, 2000));
        app.Click({{10, "click MenuButton"}});
        ASSERT_TRUE(app.StepUntil([&] { return app.AtStart(); }, 2000));
        online()->Services()->Faults().Inject("runs.start", services::Fault::Hang());
        ASSERT_TRUE(app.NewGame()) << app.State();
        EXPECT_TRUE(runs()->run()->runId.empty());
        EXPECT_FALSE(runs()->LevelVerifiable());
        EXPECT_TRUE(runs()->ShowsUnverified());
        // The verdicts come on the service's time: the board shows the verified end of level 1.
        EXPECT_EQ(app.BoardScore(uid, EndScore(one)), EndScore(one)) << server.log();
    }
}

}  // namespace
