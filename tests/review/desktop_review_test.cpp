// The desktop stand-in: its rating prompt, the answer it keeps, and its errors.
#include "ReviewFixture.h"

#include "Assets/SpriteNames.h"

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/services/review/DesktopReviewService.h"
#include "platform/services/review/ReviewAnswer.h"
#include "platform/services/review/ReviewPromptOverlay.h"

namespace reviewtest {
namespace {

using services::ReviewAnswer;

const std::string kAnswerFile{ReviewAnswer::kFileName};

class DesktopReview : public ::testing::Test {
protected:
    // A launch that asks (the twentieth) with the desktop service on `folder`.
    RManager& StartAskingLaunch(Launch& app) {
        return Scenes::CreateReviewPrompt(app.e, app.prefs, app.files, folder.path());
    }
    bool PromptShows(Launch& app) const { return app.e.Find(services::ReviewPromptOverlay::kObjectName) != nullptr; }

    ScratchFolder folder;
};

TEST_F(DesktopReview, AStarIsKeptAndARatedPlayerIsNotAskedAgain) {
    {
        Launch app(folder, 19);
        RManager& prompt = StartAskingLaunch(app);
        app.Step();
        EXPECT_FALSE(PromptShows(app));  // the store's answer comes a frame later
        app.Step(2);
        ASSERT_TRUE(PromptShows(app));
        EXPECT_TRUE(prompt._playReviewInfo.has_value());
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
        Launch app(folder, 4);
        StartAskingLaunch(app);
        app.Step(3);
        ASSERT_TRUE(app.Click("NotNowButton"));
        app.Step();
        EXPECT_FALSE(PromptShows(app));
    }
    EXPECT_EQ(ReviewAnswer::FromJson(folder.Slurp(kAnswerFile)), ReviewAnswer::Later());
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
    play.AddComponent<engine::ui::RectTransform>().SetTopLeft(0, 0, 540, 960);
    play.AddComponent<engine::ui::Image>();
    int clicks = 0;
    play.AddComponent<engine::ui::Button>().onClick.AddListener([&clicks] { ++clicks; });
    StartAskingLaunch(app);
    app.Step(3);
    ASSERT_TRUE(PromptShows(app));

    app.ClickAt(10, 10);      // the dimmed backdrop, outside the panel
    app.ClickAt(10, 950);
    ASSERT_TRUE(app.Click("Title"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(PromptShows(app));  // only an answer closes it
}

TEST_F(DesktopReview, TheGamesPromptIsDrawnInItsArtAndABareOneInPlainBoxes) {
    namespace Names = Assets::SpriteNames;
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
    services::DesktopReviewService service(app.e, app.files, folder.path());
    engine::Task<services::ReviewTicket> request = service.RequestReviewFlow();
    app.Step();
    ASSERT_TRUE(request.Succeeded());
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
    folder.Put(kAnswerFile, "{\"answer\": \"rated\", \"stars\": 99}");
    Launch app(folder, 19);
    StartAskingLaunch(app);
    app.Step(3);
    EXPECT_TRUE(PromptShows(app));
}

TEST_F(DesktopReview, APromptUnloadedWithoutAnAnswerKeepsNothing) {
    Launch app(folder, 19);
    app.e.RegisterScene("GameLevel", [](engine::Engine&) {});
    RManager& prompt = StartAskingLaunch(app);
    app.Step(3);
    ASSERT_TRUE(PromptShows(app));
    app.e.LoadScene("GameLevel");
    app.Step(3);
    EXPECT_FALSE(PromptShows(app));
    EXPECT_FALSE(prompt._playReviewInfo.has_value());  // the launch is over, canceled
    EXPECT_FALSE(folder.Has(kAnswerFile));
}

TEST_F(DesktopReview, TicketsAreSingleUseAndOnlyFromThisService) {
    Launch app(folder, 0);
    services::DesktopReviewService service(app.e, app.files, folder.path());
    engine::Task<services::ReviewTicket> request = service.RequestReviewFlow();
    EXPECT_FALSE(request.IsCompleted());
    app.Step();
    ASSERT_TRUE(request.Succeeded());

    EXPECT_EQ(service.LaunchReviewFlow({request.Result().id + 100}).Error().code, services::kReviewBadTicket);
    EXPECT_FALSE(service.LaunchReviewFlow(request.Result()).IsCompleted());  // the prompt shows
    EXPECT_EQ(service.LaunchReviewFlow(request.Result()).Error().code, services::kReviewBadTicket);

    engine::Task<services::ReviewTicket> second = service.RequestReviewFlow();
    app.Step();
    EXPECT_EQ(service.LaunchReviewFlow(second.Result()).Error().code, services::kReviewBusy);
}

TEST_F(DesktopReview, WithoutADataFolderRequestsFail) {
    Launch app(folder, 0);
    services::DesktopReviewService service(app.e, app.files, "");
    engine::Task<services::ReviewTicket> request = service.RequestReviewFlow();
    ASSERT_TRUE(request.IsFaulted());
    EXPECT_EQ(request.Error().code, services::kReviewUnavailable);
}

TEST(ReviewAnswerText, OnlyTheTwoFormsAreAnswers) {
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
            EXPECT_EQ(ReviewAnswer::FromJson(c.answer->ToJson()), c.answer);
        }
    }
}

}  // namespace
}  // namespace reviewtest
