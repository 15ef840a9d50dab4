// A window-side run against the real service with a verified board: the
// game signs up, starts a run on the service's seed, plays its first level
// through the whole app, sends the proof (once the service can be reached),
// takes the next level's seed from the service, resumes an open level on a
// new seed, and the verified score reaches the board; a new game the service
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

#include "Scenes/GameLevelScene.h"
#include "Scripts/level_screen/CurtainsController.h"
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

        // Clicks, `at` frames from now.
        const auto click = [&](std::vector<std::pair<int, std::string>> steps) {
            ui = {};
            std::string text;
            for (const auto& [later, what] : steps) text += std::to_string(engine.frameCount() + later) + " " + what + "\n";
            EXPECT_EQ(ui.Parse(text), "");
        };
        const auto kept = [](size_t n) {
            const RunManager* runs = RunManager::_instance.get();
            return runs && runs->run() && runs->run()->levels.size() >= n;
        };
        const auto runs = [] { return RunManager::_instance.get(); };
        const auto inLevel = [&] { return engine.activeScene() == Scenes::kGameLevel && runs()->levelSeed().has_value(); };
        const auto atStart = [&] { return engine.activeScene() == Scenes::kStartScene; };
        // The curtain has opened: the level's own buttons are within reach.
        const auto curtainOpen = [] {
            const CurtainsController* c = CurtainsController::_instance.get();
            return c && !c->gameObject().activeInHierarchy();
        };
        const auto endScore = [](const proof::KeptLevel& l) { return static_cast<int64_t>(proof::Decode(l.proof).proof->endScore); };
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
        const auto newGame = [&] {
            EXPECT_TRUE(stepUntil(curtainOpen, 2000));
            click({{30, "click OpenStageSettingsUI"}, {80, "slide VirusLevelBar 0"}, {130, "click GetSettingsAndLoadLevel"}});
            return stepUntil(inLevel, 2000);
        };

        // The first level, cleared. Its proof cannot be sent when it ends; the service's seeds
        // are random, and a field the built-in player cannot finish is left for a new game.
        click({{30, "click ReturnFromRegisterEmailToSettings"}, {150, "click CloseHowToPlayUI"}, {250, "click CloseSettingsUI"}});
        stepUntil([] { return false; }, 300);  // the dialogs close
        online()->Services()->Faults().Inject("runs.proof", services::Fault::Fail(1, "A network error has occurred."));
        bool cleared = false;
        for (int attempt = 0; attempt < 4 && !cleared; ++attempt) {
            ASSERT_TRUE(newGame()) << runner::AppStateJson(engine).dump().substr(0, 2000);
            EXPECT_FALSE(runs()->run()->runId.empty()) << "the service started the run";
            EXPECT_TRUE(runs()->LevelVerifiable());
            const size_t before = runs()->run()->levels.size();
            if (stepUntil([&] { return kept(before + 1); }, 20000)) {
                cleared = proof::Decode(runs()->run()->levels.back().proof).proof->end == proof::End::Complete;
                if (!cleared) click({{30, "click MenuButton"}});
            } else {
                click({{1, "click MenuButton"}});
            }
            ASSERT_TRUE(cleared || stepUntil(atStart, 2000));
        }
        ASSERT_TRUE(cleared);
        const proof::GameRun first = *runs()->run();
        const proof::KeptLevel& one = first.levels.back();
        EXPECT_EQ(one.runId, first.runId);
        EXPECT_EQ(one.number, 1);
        stepUntil([] { return false; }, 60);
        EXPECT_FALSE(runs()->run()->levels.back().sent);
        EXPECT_FALSE(engine.Find("UnverifiedScore"));  // hidden: the score goes to the verified board

        // Next level: the kept proof goes first, then the service hands out level 2's seed.
        click({{30, "click NextLevelButton"}});
        ASSERT_TRUE(stepUntil([&] { return inLevel() && runs()->run()->level == 2; }, 2000));
        EXPECT_TRUE(runs()->run()->levels.back().sent);
        EXPECT_EQ(runs()->run()->runId, first.runId);
        EXPECT_TRUE(runs()->LevelVerifiable());
        const uint64_t levelTwoSeed = *runs()->levelSeed();

        // To the menu in the middle of level 2 and back with Resume: the same run, a new seed for the open level.
        ASSERT_TRUE(stepUntil(curtainOpen, 2000));
        click({{10, "click MenuButton"}});
        ASSERT_TRUE(stepUntil(atStart, 2000)) << runner::AppStateJson(engine).dump().substr(0, 2000);
        // The profile load after the change of scene hands the save back for Resume.
        ASSERT_TRUE(stepUntil([&] { return engine.Find("Resume") != nullptr; }, 2000));
        click({{60, "click Resume"}});
        ASSERT_TRUE(stepUntil(inLevel, 2000)) << runner::AppStateJson(engine).dump().substr(0, 1500);
        EXPECT_EQ(runs()->run()->runId, first.runId);
        EXPECT_EQ(runs()->run()->level, 2);
        EXPECT_TRUE(runs()->LevelVerifiable());
        EXPECT_NE(*runs()->levelSeed(), levelTwoSeed);

        // The service does not answer a new game in time: it is played on a local seed, and
        // nothing of it can reach the board.
        ASSERT_TRUE(stepUntil(curtainOpen, 2000));
        click({{10, "click MenuButton"}});
        ASSERT_TRUE(stepUntil(atStart, 2000));
        online()->Services()->Faults().Inject("runs.start", services::Fault::Hang());
        ASSERT_TRUE(newGame()) << runner::AppStateJson(engine).dump().substr(0, 1500);
        EXPECT_TRUE(runs()->run()->runId.empty());
        EXPECT_FALSE(runs()->LevelVerifiable());
        EXPECT_TRUE(runs()->ShowsUnverified());
        // The verdicts come on the service's time: the board shows the verified end of level 1.
        EXPECT_EQ(boardScore(endScore(one)), endScore(one)) << server.log();
        engine.Quit();
    }
    fs::remove_all(work);
}

}  // namespace
