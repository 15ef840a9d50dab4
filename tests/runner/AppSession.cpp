/*
 * Runs the whole app inside a test and moves it forward a sixtieth of a second at a time. The
 * constructor loads the start scene and builds the frame driver over run_, which points at ui_.
 * Waiting goes through StepUntil, the one place where frames advance, so a script set by Click
 * takes effect only in the steps that follow it. The scene checks serve as conditions for those
 * waits, and NewGame and ClearALevel are built from clicks and waits together. The online and run
 * controllers are reached through their static instances, so they have to exist before they are
 * used.
 */
#include "tests/runner/AppSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Scenes/GameLevelScene.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/start_screen/UIManagerScript.h"
#include "runner/LevelState.h"
#include "platform/engine/ui/InputField.h"

namespace runtest {

// The options are taken by value, so the two flags forced here do not reach the caller's copy.
AppSession::AppSession(Scenes::ResourceOptions ro, uint64_t seed, bool autoplay) {
    ro.runs = true;
    ro.servicesInline = true;
    resources_ = Scenes::LoadResources(ro);
    Scenes::RegisterScenes(engine, resources_);
    // Seeded before the start scene loads, so anything that scene draws while loading already
    // follows the seed.
    engine.SeedRandom(seed);
    engine.LoadScene(Scenes::kStartScene);
    // The driver finds the script through this pointer. Click therefore assigns new contents to
    // ui_ and leaves the object where it is.
    run_.ui = &ui_;
    run_.autoplay = autoplay;
    run_.recordRuns = true;
    driver_ = std::make_unique<runner::FrameDriver>(run_);
}

// The engine quits while the driver still exists, and the driver goes before the members it was
// built on.
AppSession::~AppSession() {
    engine.Quit();
    driver_.reset();
}

// The condition is tested once more after the last step, so a state reached on the final frame
// counts and a limit of 0 still tests once. The pause on every eighth frame adds at least 375 ms
// of real time over 3000 frames.
bool AppSession::StepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        driver_->BeforeStep(engine);
        engine.Step(1.0f / 60.0f);
        // The service's threads (an HTTP server, a verifier) get their turn.
        if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Script lines carry absolute frame numbers, so each offset is added to the current frame: at
// frame 500, {30, "click X"} becomes "530 click X". The new script replaces the old one, including
// lines that had not been played yet.
void AppSession::Click(const std::vector<std::pair<int, std::string>>& steps) {
    ui_ = {};
    std::string text;
    for (const auto& [later, what] : steps) text += std::to_string(engine.frameCount() + later) + " " + what + "\n";
    EXPECT_EQ(ui_.Parse(text), "");
}

// The second wait uses the controller without a null check, which holds because it starts only
// after the first wait has found one.
bool AppSession::Connected() {
    return StepUntil([] { return Online() && Online()->_initialized && Online()->isConnected; }, 3000) &&
           StepUntil([] { return Online()->VerifiedScores(); }, 600);
}

// Needs the start screen to be up, since its manager is dereferenced at once. The register fields
// are filled as a user would fill them, but the sign-up is started directly on the controller and
// then waited for.
std::string AppSession::SignUp(const std::string& email, const std::string& name) {
    UIManagerScript& screen = *UIManagerScript::_instance;
    screen.passwordRegisterField->SetText("secret1");
    screen.passwordRegisterVerifyField->SetText("secret1");
    screen.usernameRegisterField->SetText(name);
    Online()->RegisterStart(email, "secret1", name);
    if (!StepUntil([] { return Online()->user.has_value(); }, 3000)) return "";
    const std::string uid = Online()->user->UserId;
    Settle(200);  // the profile settles
    return uid;
}

void AppSession::CloseFirstDialogs() {
    Click({{30, "click ReturnFromRegisterEmailToSettings"}, {150, "click CloseHowToPlayUI"}, {250, "click CloseSettingsUI"}});
    // Runs past the last click at 250 and leaves 50 frames for that dialog to close.
    Settle(300);
}

bool AppSession::InLevel() { return engine.activeScene() == Scenes::kGameLevel && Runs()->levelSeed().has_value(); }

bool AppSession::AtStart() { return engine.activeScene() == Scenes::kStartScene; }

// Open means that the curtain's object has become inactive. Without a curtain controller the
// answer is false, so a wait goes on until one exists.
bool AppSession::CurtainOpen() {
    const CurtainsController* c = CurtainsController::_instance.get();
    return c && !c->gameObject().activeInHierarchy();
}

// The offsets keep the order: open the settings at 30, slide at 80, toggle at 105 if wanted, start
// at 130. A curtain that never opens is reported as a test failure, yet the clicks are still
// tried.
bool AppSession::NewGame(bool highSpeed) {
    EXPECT_TRUE(StepUntil([this] { return CurtainOpen(); }, 2000));
    std::vector<std::pair<int, std::string>> steps = {{30, "click OpenStageSettingsUI"}, {80, "slide VirusLevelBar 0"}};
    if (highSpeed) steps.emplace_back(105, "toggle _highSpeedToggle");
    steps.emplace_back(130, "click GetSettingsAndLoadLevel");
    Click(steps);
    return StepUntil([this] { return InLevel(); }, 2000);
}

bool AppSession::Kept(size_t before) {
    const RunManager* runs = Runs();
    return runs && runs->run() && runs->run()->levels.size() > before;
}

// Gives up after four games. On success the app is left at the end of the cleared level, not at
// the menu, so a caller that wants another game has to go back first.
bool AppSession::ClearALevel() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!NewGame()) {
            ADD_FAILURE() << "no level started: " << State();
            return false;
        }
        EXPECT_FALSE(Runs()->run()->runId.empty()) << "the service started the run";
        EXPECT_TRUE(Runs()->LevelVerifiable());
        const size_t before = Runs()->run()->levels.size();
        bool cleared = false;
        if (StepUntil([&] { return Kept(before); }, 20000)) {
            // A proof is kept for a lost level as well, so the proof's own end mark decides
            // whether this one was cleared.
            cleared = proof::Decode(Runs()->run()->levels.back().proof).proof->end == proof::End::Complete;
            if (!cleared) Click({{30, "click MenuButton"}});
        } else {
            Click({{1, "click MenuButton"}});
        }
        if (cleared) return true;
        // The next attempt clicks buttons of the start screen, so it must be back before the loop
        // goes round.
        if (!StepUntil([this] { return AtStart(); }, 2000)) {
            ADD_FAILURE() << "not back at the menu: " << State();
            return false;
        }
    }
    return false;
}

// Returns the last score seen, or -1 if none was, so a failed comparison shows what the board
// held. A failed query or a value that is not an integer leaves that result as it was. The loop
// makes up to 300 tries with 100 ms between them, at least 30 seconds in all when the wanted score
// never comes.
int64_t AppSession::BoardScore(const std::string& uid, int64_t want) {
    int64_t onBoard = -1;
    for (int i = 0; i < 300 && onBoard != want; ++i) {
        auto board = Online()->Services()->Db().GetScoreboard("HighScore", 10, uid);
        StepUntil([&] { return board.IsCompleted(); }, 600);
        if (board.Succeeded() && board.Result().user) {
            const services::DataSnapshot score = board.Result().user->value.Child("HighScore");
            if (score.Exists() && score.Value().is_number_integer()) onBoard = score.Value().get<int64_t>();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return onBoard;
}

std::string AppSession::State(size_t chars) { return runner::AppStateJson(engine).dump().substr(0, chars); }

// The proof has to decode, because the result is dereferenced without a check.
int64_t EndScore(const proof::KeptLevel& level) { return static_cast<int64_t>(proof::Decode(level.proof).proof->endScore); }

}  // namespace runtest
