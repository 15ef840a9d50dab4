// The desktop stand-in: its rating prompt, the answer it keeps, and its errors.
#include "ReviewFixture.h"

#include "Assets/SpriteNames.h"

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/review/DesktopReviewService.h"
#include "platform/services/review/ReviewAnswer.h"
#include "platform/services/review/ReviewPromptOverlay.h"
#include "tests/support/TempFolder.h"

namespace reviewtest {
namespace {

using services::ReviewAnswer;

const std::string kAnswerFile{ReviewAnswer::kFileName};

// The folder outlives each Launch made in a test. Two launches on it, one after the other,
// therefore act like two starts of the app on one device, with the answer file carried from the
// first to the second.
class DesktopReview : public ::testing::Test {
protected:
    // A launch that asks (the twentieth) with the desktop service on `folder`.
    RManager& StartAskingLaunch(Launch& app) {
        // The stored count is the number of launches before this one, so 19 makes this the
        // twentieth. The returned manager lets a test see whether a review is still under way.
        return Scenes::CreateReviewPrompt(app.e, app.prefs, app.files, folder.path());
    }
    // The prompt is looked up by object name, so it counts as showing for as long as its object
    // exists in the engine.
    bool PromptShows(Launch& app) const { return app.e.Find(services::ReviewPromptOverlay::kObjectName) != nullptr; }

    testsupport::TempFolder folder;
};

TEST_F(DesktopReview, AStarIsKeptAndARatedPlayerIsNotAskedAgain) {
    {
        // The inner block ends the first launch before the next begins, so the second can learn of
        // the rating only from what was saved in the folder.
        Launch app(folder, 19);
        RManager& prompt = StartAskingLaunch(app);
        app.Step();
        EXPECT_FALSE(PromptShows(app));  // the store's answer comes a frame later
        app.Step(2);
        ASSERT_TRUE(PromptShows(app));
        // The manager holds the review info while the prompt is open and drops it once the player
        // has answered, which the end of this block checks.
        EXPECT_TRUE(prompt._playReviewInfo.has_value());
        // A click takes two frames, one for the press and one for the release. The steps after it
        // give the finished review time to reach the manager.
        ASSERT_TRUE(app.Click("Star4"));
        app.Step(2);
        EXPECT_FALSE(PromptShows(app));
        EXPECT_FALSE(prompt._playReviewInfo.has_value());
    }
    EXPECT_EQ(ReviewAnswer::FromJson(folder.Slurp(kAnswerFile)), ReviewAnswer::Rated(4));

    Launch next(folder, 20);
    RManager& prompt = StartAskingLaunch(next);
    next.Step(4);
    EXPECT_FALSE(PromptShows(next));
    EXPECT_FALSE(prompt._playReviewInfo.has_value());
}

TEST_F(DesktopReview, NotNowIsKeptAndThePlayerIsAskedAtALaterLaunch) {
    {
        // A stored count of 4 makes this the fifth launch, which asks just as the twentieth does.
        Launch app(folder, 4);
        StartAskingLaunch(app);
        app.Step(3);
        ASSERT_TRUE(app.Click("NotNowButton"));
        app.Step();
        EXPECT_FALSE(PromptShows(app));
    }
    EXPECT_EQ(ReviewAnswer::FromJson(folder.Slurp(kAnswerFile)), ReviewAnswer::Later());
    // This is the tenth launch. The saved "later" is still in the folder, so the prompt shows only
    // if that answer, unlike a rating, does not stop later questions.
    Launch next(folder, 9);
    StartAskingLaunch(next);
    next.Step(3);
    EXPECT_TRUE(PromptShows(next));
}

TEST_F(DesktopReview, ThePromptKeepsClicksOffWhatLiesBehindIt) {
    Launch app(folder, 19);
    engine::GameObject& menu = app.e.CreateObject("Menu");
    menu.AddComponent<engine::ui::Canvas>();
    engine::GameObject& play = app.e.CreateObject("PlayButton", &menu);
    // The button covers the whole 540 x 960 area, so each click below would reach it if the prompt
    // let clicks through.
    play.AddComponent<engine::ui::RectTransform>().SetTopLeft(0, 0, 540, 960);
    play.AddComponent<engine::ui::Image>();
    int clicks = 0;
    play.AddComponent<engine::ui::Button>().onClick.AddListener([&clicks] { ++clicks; });
    StartAskingLaunch(app);
    app.Step(3);
    ASSERT_TRUE(PromptShows(app));

    app.ClickAt(10, 10);      // the dimmed backdrop, outside the panel
    app.ClickAt(10, 950);
    // The title lies inside the panel but is not an answer, so clicking it must neither close the
    // prompt nor fall through to the menu.
    ASSERT_TRUE(app.Click("Title"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(PromptShows(app));  // only an answer closes it
}

TEST_F(DesktopReview, TheGamesPromptIsDrawnInItsArtAndABareOneInPlainBoxes) {
    namespace Names = Assets::SpriteNames;
    // Gives null for a missing object instead of failing inside the lookup, so the ASSERT after
    // each pair of calls can stop the test before a null image is read.
    const auto imageOf = [](Launch& app, const char* name) {
        engine::GameObject* o = app.e.Find(name);
        return o ? o->GetComponent<engine::ui::Image>() : nullptr;
    };
    {
        Launch app(folder, 19);
        StartAskingLaunch(app);
        app.Step(3);
        const engine::ui::Image* panel = imageOf(app, "Panel");
        const engine::ui::Image* star = imageOf(app, "Star3");
        ASSERT_TRUE(panel && star);
        EXPECT_EQ(panel->sprite, Names::Panel);
        EXPECT_EQ(panel->sliceBorder, Assets::kPanelSlice);
        EXPECT_EQ(star->sprite, Names::ButtonNormal);
        EXPECT_EQ(star->sliceBorder, Assets::kButtonSlice);
        EXPECT_EQ(star->gameObject().GetComponent<engine::ui::Button>()->sprites.pressed, Names::ButtonPressed);
    }
    Launch app(folder, 0);
    // The service is made directly, without the scene set-up that supplies the game's art, so it
    // has to draw its prompt without sprites.
    services::DesktopReviewService service(app.e, app.files, folder.path());
    engine::Task<services::ReviewTicket> request = service.RequestReviewFlow();
    app.Step();
    ASSERT_TRUE(request.Succeeded());
    // The launch needs the ticket from a finished request, hence the step and the check before it.
    service.LaunchReviewFlow(request.Result());
    app.Step();
    const engine::ui::Image* panel = imageOf(app, "Panel");
    const engine::ui::Image* later = imageOf(app, "NotNowButton");
    ASSERT_TRUE(panel && later);
    EXPECT_TRUE(panel->sprite.empty());
    EXPECT_TRUE(later->sprite.empty());
    EXPECT_NE(panel->color.r, later->color.r);  // a dark panel, light buttons: the labels stay readable
    EXPECT_TRUE(later->gameObject().GetComponent<engine::ui::Button>()->sprites.hovered.empty());
}

TEST_F(DesktopReview, ADamagedAnswerFileCountsAsNoAnswer) {
    // The text is valid JSON, but 99 is outside the range of 1 to 5 stars, so the file is read as
    // holding no answer and the player is asked.
    folder.Put(kAnswerFile, "{\"answer\": \"rated\", \"stars\": 99}");
    Launch app(folder, 19);
    StartAskingLaunch(app);
    app.Step(3);
    EXPECT_TRUE(PromptShows(app));
}

TEST_F(DesktopReview, APromptUnloadedWithoutAnAnswerKeepsNothing) {
    Launch app(folder, 19);
    // An empty scene is enough, because only the unloading of the old one matters here.
    app.e.RegisterScene("GameLevel", [](engine::Engine&) {});
    RManager& prompt = StartAskingLaunch(app);
    app.Step(3);
    ASSERT_TRUE(PromptShows(app));
    app.e.LoadScene("GameLevel");
    app.Step(3);
    EXPECT_FALSE(PromptShows(app));
    // The manager is read after the scene change, so this test counts on it outliving the scene in
    // which the prompt was shown.
    EXPECT_FALSE(prompt._playReviewInfo.has_value());  // the launch is over, canceled
    // Leaving without a choice must not be saved as "later", or it would look like an answer the
    // player had given.
    EXPECT_FALSE(folder.Has(kAnswerFile));
}

TEST_F(DesktopReview, TicketsAreSingleUseAndOnlyFromThisService) {
    Launch app(folder, 0);
    services::DesktopReviewService service(app.e, app.files, folder.path());
    engine::Task<services::ReviewTicket> request = service.RequestReviewFlow();
    // Even with nothing to wait for, the request finishes only in the next frame, so callers have
    // to be written for an answer that comes later.
    EXPECT_FALSE(request.IsCompleted());
    app.Step();
    ASSERT_TRUE(request.Succeeded());

    // An unknown id is refused at once, and the refusal does not use up the real ticket, which
    // still works on the next line.
    EXPECT_EQ(service.LaunchReviewFlow({request.Result().id + 100}).Error().code, services::kReviewBadTicket);
    EXPECT_FALSE(service.LaunchReviewFlow(request.Result()).IsCompleted());  // the prompt shows
    // The prompt is open now, yet a spent ticket gives the bad ticket error and not the busy one,
    // so the ticket is judged before the open prompt is.
    EXPECT_EQ(service.LaunchReviewFlow(request.Result()).Error().code, services::kReviewBadTicket);

    // A new ticket can be had while the prompt is open. Only showing a second prompt is refused,
    // and because this ticket is good the error is the busy one.
    engine::Task<services::ReviewTicket> second = service.RequestReviewFlow();
    app.Step();
    EXPECT_EQ(service.LaunchReviewFlow(second.Result()).Error().code, services::kReviewBusy);
}

TEST_F(DesktopReview, WithoutADataFolderRequestsFail) {
    Launch app(folder, 0);
    services::DesktopReviewService service(app.e, app.files, "");
    engine::Task<services::ReviewTicket> request = service.RequestReviewFlow();
    // The failure is there at once, with no frame stepped, unlike a good request, which stays open
    // until the next step.
    ASSERT_TRUE(request.IsFaulted());
    EXPECT_EQ(request.Error().code, services::kReviewUnavailable);
}

TEST(ReviewAnswerText, OnlyTheTwoFormsAreAnswers) {
    // A rating needs a whole number of stars from 1 to 5, so 0, 6, 4.5 and a missing number are
    // all refused. "later" needs no stars, and unknown extra fields are ignored. A list, an empty
    // text and JSON that breaks off also give no answer.
    const struct {
        const char* text;
        std::optional<ReviewAnswer> answer;
    } cases[] = {
        {R"({"answer": "rated", "stars": 5})", ReviewAnswer::Rated(5)},
        {R"({"answer": "rated", "stars": 1, "extra": true})", ReviewAnswer::Rated(1)},
        {R"({"answer": "later"})", ReviewAnswer::Later()},
        {R"({"answer": "rated", "stars": 0})", std::nullopt},
        {R"({"answer": "rated", "stars": 6})", std::nullopt},
        {R"({"answer": "rated", "stars": 4.5})", std::nullopt},
        {R"({"answer": "rated"})", std::nullopt},
        {R"({"answer": "never"})", std::nullopt},
        {R"(["rated", 5])", std::nullopt},
        {"", std::nullopt},
        {"{\"answer\": \"rated\", \"stars\": 5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReviewAnswer::FromJson(c.text), c.answer);
        if (c.answer) {
            // Each accepted answer is written out and read again, so what the service saves is
            // sure to be understood at the next launch.
            EXPECT_EQ(ReviewAnswer::FromJson(c.answer->ToJson()), c.answer);
        }
    }
}

}  // namespace
}  // namespace reviewtest

namespace reviewtest {
namespace {

// A star counts as chosen when it is lit in the gold ink.
int GoldStars(Launch& app) {
    int gold = 0;
    for (int n = 1; n <= ReviewAnswer::kMaxStars; ++n) {
        engine::GameObject* star = app.e.Find("Star" + std::to_string(n));
        // A star that is not found counts as unlit, so a result of 0 also fits a prompt that is
        // not there. Tests that expect 0 must first check that the prompt shows.
        const auto* ink = star ? star->transform().Find("Label")->GetComponent<engine::ui::Text>() : nullptr;
        if (ink && ink->color == engine::Color::Rgba8(236, 170, 30)) ++gold;
    }
    return gold;
}

std::string QuestionShown(Launch& app) {
    engine::GameObject* q = app.e.Find("Question");
    // Gives an empty text when no question is shown, so a search for words in it fails cleanly
    // instead of following a null pointer.
    return q ? q->transform().Find("Label")->GetComponent<engine::ui::Text>()->text : "";
}

class ReviewPromptLook : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

// Nothing is chosen before the player chooses: the stars stand unlit, the
// keys start on "Not now", and the star pointed at lights those up to it.
TEST_F(ReviewPromptLook, NoStarIsChosenUntilThePlayerPointsAtOne) {
    Launch app(folder, 19);
    // Keyboard navigation is forced on, so that the Down key below moves the focus whatever the
    // default setting is.
    app.e.FindObjectOfType<engine::ui::EventSystem>()->navigation = engine::ui::Navigation::Always;
    Scenes::CreateReviewPrompt(app.e, app.prefs, app.files, folder.path());
    app.Step(3);
    ASSERT_NE(app.e.Find(services::ReviewPromptOverlay::kObjectName), nullptr);
    EXPECT_EQ(GoldStars(app), 0);

    // The key is held for one frame and let go in the next, so it counts as a single press.
    app.e.input().SetKey(engine::Key::Down, true);
    app.Step();
    app.e.input().SetKey(engine::Key::Down, false);
    app.Step();
    const engine::ui::Selectable* focused = engine::ui::EventSystem::current->focused();
    ASSERT_NE(focused, nullptr);
    // The keys start on the button that gives no rating, and reaching it lights no star, so a
    // player who just confirms does not rate by accident.
    EXPECT_EQ(focused->gameObject().name, "NotNowButton");
    EXPECT_EQ(GoldStars(app), 0);

    const engine::ui::Rect star3 = app.e.Find("Star3")->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    // The pointer is moved with its button up. The stars must light from pointing alone, before
    // anything is chosen.
    app.e.input().SetPointer(star3.x + star3.width / 2, star3.y + star3.height / 2, false);
    app.Step(2);
    EXPECT_EQ(GoldStars(app), 3);
    // A count of 3 would also fit three other stars, so this checks that the lit ones are 1 to 3.
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        const auto* ink = app.e.Find("Star" + std::to_string(n))->transform().Find("Label")->GetComponent<engine::ui::Text>();
        EXPECT_EQ(ink->color, engine::Color::Rgba8(236, 170, 30));
    }
    const engine::ui::Rect star1 = app.e.Find("Star1")->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    app.e.input().SetPointer(star1.x + star1.width / 2, star1.y + star1.height / 2, false);
    app.Step(2);
    // Going back to the first star must put out the second and third, so the lit stars follow the
    // pointer and do not add up.
    EXPECT_EQ(GoldStars(app), 1);
}

TEST_F(ReviewPromptLook, TheQuestionNamesTheInputInUse) {
    using Device = engine::Input::Device;
    // With no device used yet the wording is the mouse's. Keyboard and pad share "choose", since
    // neither clicks nor taps.
    const struct {
        Device device;
        const char* verb;
    } cases[] = {{Device::None, "click"}, {Device::Mouse, "click"}, {Device::Touch, "tap"},
                 {Device::Keyboard, "choose"}, {Device::Pad, "choose"}};
    for (const auto& c : cases) {
        const std::string q = services::ReviewPromptOverlay::Question(c.device);
        // The space in front and "a star" behind make the verb match as a whole word in its place,
        // not as part of another word.
        EXPECT_NE(q.find(std::string(" ") + c.verb + " a star"), std::string::npos) << q;
    }
    {
        Launch app(folder, 19);
        // The device is set before the prompt is created, so the question has the right verb as
        // soon as it shows.
        app.e.input().SetLastDevice(Device::Touch);  // a phone's browser
        Scenes::CreateReviewPrompt(app.e, app.prefs, app.files, folder.path());
        app.Step(3);
        EXPECT_NE(QuestionShown(app).find("tap a star"), std::string::npos) << QuestionShown(app);
    }
    // The launch before this one ended without an answer, so the same folder still lets this one
    // ask. No device is set here, which should give the mouse wording.
    Launch desk(folder, 19);
    Scenes::CreateReviewPrompt(desk.e, desk.prefs, desk.files, folder.path());
    desk.Step(3);
    EXPECT_NE(QuestionShown(desk).find("click a star"), std::string::npos) << QuestionShown(desk);
}

}  // namespace
}  // namespace reviewtest
