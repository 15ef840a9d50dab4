// A window-side run against the real service with a verified board: the
// game signs up, starts a run (the service's seed for each level), plays two
// levels through the whole app, sends each level's proof, and the verified
// score reaches the board. The service is the `pillfall-cloud` program,
// verifying with `pillfall-verify`.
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

#include "Scenes/GameLevelScene.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/runs/RunManager.h"
#include "Scripts/start_screen/UIManagerScript.h"
#include "app/pillfall/HeadlessRunner.h"
#include "app/pillfall/LevelState.h"
#include "app/pillfall/UiScript.h"
#include "platform/engine/ui/InputField.h"
#include "platform/services/FaultInjector.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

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
    const fs::path work = fs::temp_directory_path() / ("pf-run-online-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "device");
    Server server(work);
    ASSERT_NE(server.port(), 0) << server.log();  // verified is what `serve` keeps unless told
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
    ro.runs = true;
    ro.servicesInline = true;
    ro.dataFolder = (work / "device").string();
    ASSERT_FALSE(ro.settings.Set(engine::Settings::kCloudEndpoint, base).has_value());
    ASSERT_FALSE(ro.settings.Set(engine::Settings::kProbeUrl, base + "/v1/health").has_value());
    {
        auto resources = Scenes::LoadResources(ro);
        engine::Engine engine;
        Scenes::RegisterScenes(engine, resources);
        engine.SeedRandom(4);
        engine.LoadScene(Scenes::kStartScene);
        runner::UiScript ui;
        runner::RunOptions run;
        run.ui = &ui;
        run.autoplay = true;
        run.recordRuns = true;
        runner::FrameDriver driver(run);
        const auto stepUntil = [&](const std::function<bool()>& done, int limit) {
            for (int i = 0; i < limit; ++i) {
                if (done()) return true;
                driver.BeforeStep(engine);
                engine.Step(1.0f / 60.0f);
                if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };
        const auto online = [] { return CloudManager::_instance.get(); };
        ASSERT_TRUE(stepUntil([&] { return online() && online()->_initialized && online()->isConnected; }, 3000));
        ASSERT_TRUE(stepUntil([&] { return online()->VerifiedScores(); }, 600));
        UIManagerScript& screen = *UIManagerScript::_instance;
        screen.passwordRegisterField->SetText("secret1");
        screen.passwordRegisterVerifyField->SetText("secret1");
        screen.usernameRegisterField->SetText("Robin");
        online()->RegisterStart("robin@example.com", "secret1", "Robin");
        ASSERT_TRUE(stepUntil([&] { return online()->user.has_value(); }, 3000));
        const std::string uid = online()->user->UserId;
        stepUntil([] { return false; }, 200);  // the profile settles

        const uint64_t now = engine.frameCount();
        const auto at = [&](uint64_t later, const std::string& what) { return std::to_string(now + later) + " " + what + "\n"; };
        ASSERT_EQ(ui.Parse(at(30, "click ReturnFromRegisterEmailToSettings") + at(150, "click CloseHowToPlayUI") +
                           at(250, "click CloseSettingsUI") + at(350, "click OpenStageSettingsUI") +
                           at(400, "slide VirusLevelBar 0") + at(450, "click GetSettingsAndLoadLevel")),
                  "");
        const auto kept = [](size_t n) {
            const RunManager* runs = RunManager::_instance.get();
            return runs && runs->run() && runs->run()->levels.size() >= n;
        };
        ASSERT_TRUE(stepUntil([&] { return kept(1); }, 40000)) << runner::AppStateJson(engine).dump().substr(0, 3000);
        const auto sent = [](size_t i) { return RunManager::_instance->run()->levels[i].sent; };
        EXPECT_TRUE(stepUntil([&] { return sent(0); }, 600));
        EXPECT_TRUE(RunManager::_instance->LevelVerifiable());
        EXPECT_FALSE(engine.Find("UnverifiedScore"));  // hidden: the score goes to the verified board
        const proof::GameRun first = *RunManager::_instance->run();
        EXPECT_FALSE(first.runId.empty()) << "the service started the run";
        EXPECT_EQ(first.levels[0].runId, first.runId);

        // Next level: its seed comes from the service too, and its proof chains on.
        const auto playNext = [&](size_t keptAfter) {
            ui = {};
            EXPECT_EQ(ui.Parse(std::to_string(engine.frameCount() + 30) + " click NextLevelButton\n"), "");
            const bool done = stepUntil([&] { return kept(keptAfter); }, 40000);
            if (!done) ADD_FAILURE() << runner::AppStateJson(engine).dump().substr(0, 4000);
            return done;
        };
        const auto boardScore = [&](int64_t want) {
            int64_t onBoard = -1;
            for (int i = 0; i < 300 && onBoard != want; ++i) {
                auto board = online()->Services()->Db().GetScoreboard("HighScore", 10, uid);
                stepUntil([&] { return board.IsCompleted(); }, 600);
                if (board.Succeeded() && board.Result().user) {
                    const services::DataSnapshot score = board.Result().user->value.Child("HighScore");
                    if (score.Exists() && score.Value().is_number_integer()) onBoard = score.Value().get<int64_t>();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return onBoard;
        };
        const auto endScore = [](const proof::KeptLevel& l) { return static_cast<int64_t>(proof::Decode(l.proof).proof->endScore); };

        // Level 2's proof cannot be sent when it ends: it is kept, and sent before level 3's seed is asked for.
        online()->Services()->Faults().Inject("runs.proof", services::Fault::Fail(1, "A network error has occurred."));
        ASSERT_TRUE(playNext(2));
        stepUntil([] { return false; }, 60);
        EXPECT_FALSE(sent(1));
        ASSERT_TRUE(playNext(3));
        EXPECT_TRUE(stepUntil([&] { return sent(2); }, 600));
        const proof::GameRun third = *RunManager::_instance->run();
        EXPECT_TRUE(third.levels[1].sent);
        EXPECT_EQ(third.levels[2].runId, first.runId);
        EXPECT_EQ(proof::Decode(third.levels[2].proof).proof->startScore, endScore(third.levels[1]));
        // The verdicts come on the service's time: the board shows the run's verified end.
        EXPECT_EQ(boardScore(endScore(third.levels[2])), endScore(third.levels[2])) << server.log();

        // The service does not hand out level 4's seed in time: the level is played on a local
        // seed, the level end says its score is unverified, and the board keeps level 3's.
        online()->Services()->Faults().Inject("runs.level", services::Fault::Hang());
        ASSERT_TRUE(playNext(4));
        const proof::GameRun fourth = *RunManager::_instance->run();
        EXPECT_TRUE(fourth.runId.empty());
        EXPECT_TRUE(fourth.levels[3].runId.empty());
        EXPECT_FALSE(RunManager::_instance->LevelVerifiable());
        engine::GameObject* note = engine.Find("UnverifiedScore");
        EXPECT_TRUE(note && note->activeInHierarchy());
        stepUntil([] { return false; }, 120);
        EXPECT_EQ(boardScore(endScore(third.levels[2])), endScore(third.levels[2]));
        engine.Quit();
    }
    fs::remove_all(work);
}

}  // namespace
