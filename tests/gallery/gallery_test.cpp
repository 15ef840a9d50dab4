// The screen gallery: every screen the player meets, reached by a UI script
// from the app's first frame and drawn at every window shape, compared with
// its committed reference picture; and at every shape, every text meant to
// show must have left ink in the window.
//
// A screen that changed on purpose: `make update-gallery` writes the
// references again (then look at them and commit them). A failure leaves
// the render, the reference and a map of what differs in the folder it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GalleryApp.h"
#include "PngRead.h"
#include "Picture.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/online/CloudManager.h"
#include "platform/services/AuthError.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/start_screen/HowToPlayUIManager.h"
#include "Scenes/GameLevelScene.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "runner/LevelLayout.h"
#include "runner/ProofReplay.h"
#include "app/pillfall/VersusWindow.h"
#include "app/pillfall/WatchWindow.h"
#include "Scenes/LevelScreen.h"
#include "platform/sdl/PngFile.h"
#include "tests/support/TempFolder.h"

namespace gallery {
namespace {

struct Shape {
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// Portrait and landscape phones and monitors, an ultra-wide and an old 4:3.
const Shape kShapes[] = {{1080, 1920}, {1920, 1080}, {2560, 1080}, {390, 844}, {800, 600}};

// References are at most this long on their longer side.
constexpr int kReferenceSide = 480;

// The scoreboard's players; the last one is the one signed in.
const std::vector<Player> kBoard = {
    {"kim@example.com", "Kim", 48200}, {"noor@example.com", "Noor", 31750}, {"ola@example.com", "Ola", 27400},
    {"ravi@example.com", "Ravi", 12900}, {"sam@example.com", "Sam", 4300}, {"ada@example.com", "Ada", 19650},
};

struct Screen {
    std::string name;
    // UI script entries without their frame: one every kGap frames from kFirst.
    std::vector<std::string> steps = {};
    Launch launch = {};
    // After the steps: stepped until this holds (for a level's end), then `settle` frames.
    std::function<bool()> until = {};
    int settle = 45;
    // Runs after the app's first frame, before the service's first answers (a fault in it, say).
    std::function<void(GalleryApp&)> prepare = {};
    // Entries once `until` holds, one every kGap frames from then.
    std::vector<std::string> then = {};
};

void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

constexpr int64_t kFirst = 150;  // the menu is up and the first launch's how-to-play shows
constexpr int64_t kGap = 40;     // long enough for a dialog's fade and a curtain's half

const std::vector<std::string> kMenu = {"click CloseHowToPlayUI"};

std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Launch SignedIn() {
    Launch l;
    l.players = kBoard;
    return l;
}

bool LevelShown() {
    const CurtainsController* c = CurtainsController::_instance.get();
    return InGameUIManager::_instance.get() && c && !c->gameObject().activeInHierarchy();
}

bool LevelEnded() {
    const InGameUIManager* ui = InGameUIManager::_instance.get();
    return ui && (ui->IsLevelCompleteUIShowed() || ui->IsLevelFailedUIShowed());
}

const std::vector<std::string> kNewGame = {"click OpenStageSettingsUI", "slide VirusLevelBar 0",
                                           "click GetSettingsAndLoadLevel"};

std::vector<Screen> Screens() {
    std::vector<Screen> s;
    s.push_back({"start_first_run", {}, {}, {}, kFirst + 60});
    s.push_back({"start_signed_out", kMenu});
    s.push_back({"start_signed_in", kMenu, SignedIn()});
    s.push_back({"stage_settings", Then(kMenu, {"click OpenStageSettingsUI", "slide VirusLevelBar 7"})});
    s.push_back({"settings", Then(kMenu, {"click OpenSettingsUI"})});
    s.push_back({"controls_waiting", Then(kMenu, {"click OpenSettingsUI", "click OpenControlsUI", "click TurnKey"})});
    // Space is Turn's: refused for Move left, which keeps its key.
    s.push_back({"controls_refused",
                 Then(kMenu, {"click OpenSettingsUI", "click OpenControlsUI", "click MoveLeftKey", "key Space"})});
    for (int page = 1; page <= HowToPlayUIManager::kPages; ++page) {
        std::vector<std::string> steps;
        for (int p = 1; p < page; ++p) steps.push_back("click RightArrowClick");
        s.push_back({"how_to_play_" + std::to_string(page), steps});
    }
    const std::vector<std::string> signIn = Then(kMenu, {"click OpenSettingsUI", "click OpenRegisterEmailUIScreen"});
    s.push_back({"sign_in", Then(signIn, {"type emailLoginField ada@example.com", "type passwordLoginField secret1"})});
    s.push_back({"registration", Then(signIn, {"click OpenRegisterDialog", "type usernameRegisterField Ada",
                                               "type emailRegisterField ada@example.com",
                                               "type passwordRegisterField secret1",
                                               "type passwordRegisterVerifyField secret1"})});
    s.push_back({"reset_password", Then(signIn, {"type emailLoginField ada@example.com", "click OpenResetPasswordUI"})});
    // The same answer whether or not the address has an account, so the text must read right for both.
    s.push_back({"reset_sent", Then(signIn, {"type emailLoginField ada@example.com", "click OpenResetPasswordUI",
                                             "click SendEmailYesButton"})});
    s.push_back({"reset_code", Then(signIn, {"type emailLoginField ada@example.com", "click OpenResetPasswordUI",
                                             "click OpenResetCodeUI", "type resetCodeField 4F7K2Q"})});
    // Refusals that tell the player what to do, in the dialog each shows in.
    Screen barred{"sign_in_barred", Then(signIn, {"type emailLoginField ada@example.com",
                                                  "type passwordLoginField secret1", "click LoginButton"})};
    barred.prepare = [](GalleryApp&) {
        if (CloudManager* online = CloudManager::_instance.get())
            online->Services()->Faults().Inject(
                "auth.signIn", services::Fault::Fail(services::auth_error::kUserDisabled, "USER_DISABLED"), -1);
    };
    s.push_back(barred);
    Screen linkFirst{"social_link_first", Then(signIn, {"click SocialSignIn", "click ContinueButton"})};
    linkFirst.prepare = [](GalleryApp&) {
        if (CloudManager* online = CloudManager::_instance.get())
            online->Services()->Faults().Inject(
                "auth.signInWithCredential",
                services::Fault::Fail(services::auth_error::kEmailAlreadyInUse, "An account has this address"), -1);
    };
    s.push_back(linkFirst);
    const std::vector<std::string> account = Then(kMenu, {"click OpenSettingsUI", "click OpenAccountSettingsUI_2"});
    s.push_back({"account_settings", account, SignedIn()});
    s.push_back({"account_change_name", Then(account, {"click OpenChangeUsernameSettings", "type newUserNameField Ada L"}),
                 SignedIn()});
    s.push_back({"account_delete", Then(account, {"click OpenDeleteAccountSettings"}), SignedIn()});
    s.push_back({"scoreboard", Then(kMenu, {"click ScoreboardScreen"}), SignedIn(), {}, 60});
    Screen failed{"scoreboard_failed", Then(kMenu, {"click ScoreboardScreen"}), SignedIn(), {}, 60};
    failed.prepare = [](GalleryApp&) {
        if (CloudManager* online = CloudManager::_instance.get())
            online->Services()->Faults().Inject("db.scoreboard", services::Fault::Fail(1, "Network error"), -1);
    };
    s.push_back(failed);
    // A verified board's rows offer Watch; a player with no verified game (these scores came before the board was verified) says so.
    Launch verified = SignedIn();
    verified.verifiedBoard = true;
    s.push_back({"scoreboard_watch", Then(kMenu, {"click ScoreboardScreen", "click WatchButton"}), verified, {}, 60});
    s.push_back({"level", Then(kMenu, kNewGame), {}, LevelShown, 90});
    s.push_back({"pause", Then(kMenu, kNewGame), {}, LevelShown, 30, {}, {"click SettingsButton"}});
    Launch bot;
    bot.autoplay = true;
    s.push_back({"level_clear", Then(kMenu, kNewGame), bot, LevelEnded, 90});
    s.push_back({"game_over", Then(kMenu, {"click OpenStageSettingsUI", "slide VirusLevelBar 0",
                                           "toggle _highSpeedToggle", "click GetSettingsAndLoadLevel"}),
                 {}, LevelEnded, 90});
    Launch fifth;  // the fifth start asks for a review
    fifth.before = [](const Scenes::GameResources& r) { r.preferences->SetInt(PreferenceKeys::kLaunchCount, 4); };
    s.push_back({"review_prompt", {}, fifth, {}, kFirst + 60});
    s.push_back({"versus_dialog", Then(kMenu, {"click OpenVersusUI"})});
    return s;
}

std::string SourceFolder() { return PF_GALLERY_REFERENCES; }
std::string FailureFolder() { return PF_GALLERY_FAILURES; }
bool Updating() {
    const char* v = std::getenv("PF_GALLERY_UPDATE");
    return v && *v && std::string(v) != "0";
}

class Gallery : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        auto lib = sdl::SdlLibrary::Open(false);
        if (!lib.library) GTEST_SKIP() << lib.error;
        library_ = std::move(lib.library);
    }
    std::unique_ptr<sdl::SdlLibrary> library_;
};

// Entries one every kGap frames from `first`, as the lines of a UI script.
std::vector<std::string> ScriptLines(const std::vector<std::string>& steps, int64_t first) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < steps.size(); ++i)
        lines.push_back(std::to_string(first + kGap * static_cast<int64_t>(i)) + " " + steps[i]);
    return lines;
}

// Carries the entries out; the frame of the last one.
void RunSteps(GalleryApp& app, const std::vector<std::string>& steps, int64_t first) {
    const std::vector<std::string> lines = ScriptLines(steps, first);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    runner::UiScript script;
    ASSERT_EQ(script.Parse(text), "");
    const int64_t last = lines.empty() ? first : first + kGap * static_cast<int64_t>(lines.size() - 1);
    const std::string missed = app.RunTo(last, script, lines);
    ASSERT_EQ(missed, "") << "entries of the script that found no widget (a button renamed, a dialog's flow changed?)";
}

void CheckPicture(const std::string& id, const engine::Image& frame) {
    const engine::Image small = Shrink(frame, kReferenceSide);
    const std::string reference = SourceFolder() + "/" + id + ".png";
    if (Updating()) {
        std::string error;
        ASSERT_TRUE(WriteReference(reference, small, &error)) << error;
        return;
    }
    std::string error;
    const engine::Image expected = windowtest::ReadPng(reference, &error);
    if (expected.empty()) {
        ADD_FAILURE() << id << ": no reference picture (" << error << "): run `make update-gallery`, look at "
                      << reference << " and commit it";
        return;
    }
    const Difference d = Compare(small, expected);
    if (d.ok()) return;
    std::filesystem::create_directories(FailureFolder());
    const std::string base = FailureFolder() + "/" + id;
    sdl::WritePng(base + ".render.png", small);
    sdl::WritePng(base + ".reference.png", expected);
    if (d.sameSize) sdl::WritePng(base + ".diff.png", d.map);
    ADD_FAILURE() << id << ": the screen differs from its reference ("
                  << (d.sameSize ? std::to_string(d.pixels) + " pixels, " + std::to_string(d.allowed) + " allowed"
                                 : std::string("another size"))
                  << "); see " << base << ".{render,reference,diff}.png. Changed on purpose? `make update-gallery`.";
}

TEST_P(Gallery, EveryShapeMatchesItsReferenceAndShowsEveryText) {
    const Screen& screen = GetParam();
    GalleryApp app(screen.launch);
    ASSERT_EQ(app.error(), "");
    app.Step(1);
    if (screen.prepare) screen.prepare(app);
    ASSERT_NO_FATAL_FAILURE(RunSteps(app, screen.steps, kFirst));
    if (screen.until) {
        ASSERT_TRUE(app.StepUntil(screen.until, 8000)) << screen.name << ": the screen never came";
    }
    if (!screen.then.empty()) {
        ASSERT_NO_FATAL_FAILURE(RunSteps(app, screen.then, static_cast<int64_t>(app.engine().frameCount()) + kGap));
    }
    app.Step(screen.settle);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.Name());
        ShapeRenderer r(shape.width, shape.height, app.resources());
        ASSERT_EQ(r.error(), "");
        const engine::Image frame = r.Render(app);
        const std::vector<sdl::UnseenText> unseen = r.Unseen(app.engine());
        EXPECT_TRUE(unseen.empty()) << screen.name << " at " << shape.Name() << ": texts meant to show left no ink:\n"
                                    << sdl::Describe(unseen);
        CheckPicture(screen.name + "_" + shape.Name(), frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, Gallery, ::testing::ValuesIn(Screens()),
                         [](const ::testing::TestParamInfo<Screen>& p) { return p.param.name; });

// A match plays in a window of its own loop (both fields side by side), so
// it is drawn as the window draws it: the match's loop on SDL's dummy video
// driver, its screenshot taken at a fixed frame.
struct Match {
    std::string name;
    int frames;  // the frame of the picture (the blocked match ends at about frame 180)
    // Side two's field every round: column 3 filled to under the spawn row in
    // colours that never line up, and nobody at side two's keys, so its
    // second pill has no room and side one wins each round within a few
    // frames (the match's end, quickly).
    bool sideTwoBlocked = false;
};

void PrintTo(const Match& match, std::ostream* os) { *os << match.name; }

std::vector<Match> Matches() { return {{"versus_match", 90}, {"versus_result", 240, true}}; }

std::vector<LayoutPiece> BlockedField() {
    std::string text = "........\n";
    const char colours[] = {'r', 'b', 'y'};
    for (int y = 14; y >= 0; --y) text += std::string("...") + colours[y % 3] + "....\n";
    return runner::ParseLayout(text, Scenes::kFieldWidth, Scenes::kFieldHeight).pieces;
}

class VersusGallery : public ::testing::TestWithParam<Match> {};

TEST_P(VersusGallery, EveryShapeMatchesItsReference) {
    const Match& m = GetParam();
    Scenes::ResourceOptions heard = Scenes::ResourceOptions::Headless();
    heard.art = true;
    heard.audio = true;
    Scenes::ResourceOptions quiet = Scenes::ResourceOptions::Headless();
    quiet.audio = true;
    const std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources = {Scenes::LoadResources(heard),
                                                                                   Scenes::LoadResources(quiet)};
    runner::VersusOptions options;
    options.seed = 5;
    options.sides[0].autoplay = true;
    if (m.sideTwoBlocked) {
        options.sides[1].layout = BlockedField();
    } else {
        options.sides[1].cpu = runner::Autoplayer::StrengthNamed("easy", 11);
    }
    const testsupport::TempFolder scratch("gallery-vs");
    const std::string& folder = scratch.path();
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.Name());
        sdl::WindowOptions wo;
        wo.atlas = resources[0]->atlas.get();
        wo.imageEffects = resources[0]->imageEffects;
        wo.width = shape.width;
        wo.height = shape.height;
        runner::VersusPlay play;
        play.screenshotPath = std::string(folder) + "/" + shape.Name() + ".png";
        play.screenshotFrames = m.frames;
        ASSERT_EQ(runner::RunVersusWindow(options, resources, wo, {}, play), runner::VersusExit::Quit);
        std::string error;
        const engine::Image frame = windowtest::ReadPng(play.screenshotPath, &error);
        ASSERT_FALSE(frame.empty()) << error;
        ASSERT_EQ(frame.width, shape.width);
        CheckPicture(m.name + "_" + shape.Name(), frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, VersusGallery, ::testing::ValuesIn(Matches()),
                         [](const ::testing::TestParamInfo<Match>& p) { return p.param.name; });

// A verified run played back in the window: its level screen under the replay's strip.
TEST(WatchGallery, TheReplayMatchesItsReferenceAtEveryShape) {
    Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
    ro.art = true;
    ro.audio = true;
    const auto resources = Scenes::LoadResources(ro);
    proof::WatchedRun run;
    run.uid = "u1";
    run.runId = "r1";
    const proof::LevelProof first = runner::PlayAutoplayProof({3, 2, false, 5, 0});
    run.levels = {{1, first}, {2, runner::PlayAutoplayProof({4, 2, false, 6, first.endScore})}};
    run.score = run.levels[1].proof.endScore;
    const testsupport::TempFolder scratch("gallery-watch");
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.Name());
        sdl::WindowOptions wo;
        wo.atlas = resources->atlas.get();
        wo.imageEffects = resources->imageEffects;
        wo.width = shape.width;
        wo.height = shape.height;
        runner::WatchPlay play;
        play.screenshotPath = scratch.path() + "/" + shape.Name() + ".png";
        play.screenshotFrames = 600;
        ASSERT_EQ(runner::RunWatchWindow(run, resources, wo, play), runner::WatchExit::Quit);
        std::string error;
        const engine::Image frame = windowtest::ReadPng(play.screenshotPath, &error);
        ASSERT_FALSE(frame.empty()) << error;
        CheckPicture("replay_" + shape.Name(), frame);
        // Half a second after the first level's end: the strip counts down to the next.
        play.screenshotFrames = static_cast<int>(first.frames) + 30;
        ASSERT_EQ(runner::RunWatchWindow(run, resources, wo, play), runner::WatchExit::Quit);
        const engine::Image cleared = windowtest::ReadPng(play.screenshotPath, &error);
        ASSERT_FALSE(cleared.empty()) << error;
        CheckPicture("replay_next_" + shape.Name(), cleared);
    }
}

}  // namespace
}  // namespace gallery
