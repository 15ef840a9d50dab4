// How starts are counted and which of them ask for a review.
#include "ReviewFixture.h"
#include "tests/support/TempFolder.h"

#include <limits>

namespace reviewtest {
namespace {

using services::FakeReviewService;

// Each pass stands for a new start of the app in one shared folder, so a pass reads the count the
// pass before it stored: start 5 finds 4, shows 5 and asks, and start 6 finds 5 and stays quiet.
TEST(LaunchCount, StartsFiveTenAndTwentyOnAskForAReview) {
    // Whether each of the first 25 starts asks, written out start by start.
    constexpr bool kAsks[26] = {
        false,                                 // (no start 0)
        false, false, false, false, true,      // 1-5
        false, false, false, false, true,      // 6-10
        false, false, false, false, false,     // 11-15
        false, false, false, false, true,      // 16-20
        true,  true,  true,  true,  true,      // 21-25
    };
    // Must stay outside the loop: a folder made anew for each pass would make every start the
    // first one.
    testsupport::TempFolder folder;
    for (int32_t start = 1; start <= 25; ++start) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        const bool asks = kAsks[start];
        // A fresh record each pass keeps the expected number of requests at 0 or 1 instead of a
        // running total.
        auto record = std::make_shared<FakeReviewService::Record>();
        Launch app(folder, std::nullopt);
        RManager& prompt = Scenes::CreateReviewPrompt(app.e, app.prefs, FakeReviewService::Factory(record));
        app.Step(3);
        EXPECT_EQ(prompt._launchCount, start);
        EXPECT_EQ(app.prefs.GetInt(PreferenceKeys::kLaunchCount), start);
        EXPECT_EQ(record->requests, asks ? 1 : 0);
        EXPECT_EQ(record->launched.size(), asks ? 1u : 0u);
        // Three steps are enough for an asking start to request, launch and drop its result, so
        // the field is empty on both kinds of start.
        EXPECT_FALSE(prompt._playReviewInfo.has_value());
    }
}

TEST(LaunchCount, AbsentKeyStoresOneOnDisk) {
    testsupport::TempFolder folder;
    {
        // The inner block ends this launch before the preferences are read again, so the check
        // below sees what reached the disk and not a value held in memory.
        Launch app(folder, std::nullopt);
        ASSERT_FALSE(app.prefs.HasKey(PreferenceKeys::kLaunchCount));
        Scenes::CreateReviewPrompt(app.e, app.prefs, FakeReviewService::Factory(std::make_shared<FakeReviewService::Record>()));
        app.Step();
    }
    engine::Files files(engine::SilentLogSink());
    engine::Preferences reread(files, folder.File(std::string(engine::Preferences::kFileName)), engine::SilentLogSink());
    // The fallback of -1 keeps a missing key apart from a stored 1.
    EXPECT_EQ(reread.GetInt(PreferenceKeys::kLaunchCount, -1), 1);
}

TEST(LaunchCount, TheTopOfTheRangeDoesNotWrapAround) {
    testsupport::TempFolder folder;
    auto record = std::make_shared<FakeReviewService::Record>();
    // One more than this value does not fit an int32_t, and signed overflow is undefined in C++.
    // The count has to stay at the maximum, and since that is past twenty the start still asks.
    Launch app(folder, std::numeric_limits<int32_t>::max());
    RManager& prompt = Scenes::CreateReviewPrompt(app.e, app.prefs, FakeReviewService::Factory(record));
    app.Step(2);
    EXPECT_EQ(prompt._launchCount, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(record->requests, 1);
}

TEST(LaunchCount, AReturnToTheStartSceneIsNotANewLaunch) {
    testsupport::TempFolder folder;
    auto record = std::make_shared<FakeReviewService::Record>();
    Launch app(folder, 4);
    // This runs on every load of StartScene, so the prompt is created three times below. The
    // record is shared by all three, which lets a second request show up as 2.
    app.e.RegisterScene("StartScene", [&app, record](engine::Engine& e) {
        Scenes::CreateReviewPrompt(e, app.prefs, FakeReviewService::Factory(record));
    });
    app.e.RegisterScene("GameLevel", [](engine::Engine&) {});
    for (const char* scene : {"StartScene", "GameLevel", "StartScene", "GameLevel", "StartScene"}) {
        app.e.LoadScene(scene);
        app.Step(2);
    }
    // Starting from 4, only the first load counts and makes it 5. Counting each load would give 7.
    EXPECT_EQ(app.prefs.GetInt(PreferenceKeys::kLaunchCount), 5);
    EXPECT_EQ(app.e.FindObjectsOfType<RManager>(true).size(), 1u);
    EXPECT_EQ(record->requests, 1);
}

TEST(ReviewRoutine, AFailedRequestLaunchesNothingAndTheStartStillCounts) {
    testsupport::TempFolder folder;
    auto record = std::make_shared<FakeReviewService::Record>();
    // A stored 9 makes this the tenth start, one that asks, so the failure is met after the count
    // has gone up.
    Launch app(folder, 9);
    RManager& prompt = Scenes::CreateReviewPrompt(app.e, app.prefs, FakeReviewService::Failing(record, 7));
    app.Step(5);
    EXPECT_EQ(record->requests, 1);
    EXPECT_TRUE(record->launched.empty());
    EXPECT_FALSE(prompt._playReviewInfo.has_value());
    EXPECT_EQ(app.prefs.GetInt(PreferenceKeys::kLaunchCount), 10);
}

TEST(ReviewRoutine, HoldsTheRequestResultUntilItsLaunchIsOver) {
    testsupport::TempFolder folder;
    auto record = std::make_shared<FakeReviewService::Record>();
    FakeReviewService::Options options;
    // Keeps the launch pending, so the test can look at the prompt between the request and the end
    // of the launch.
    options.holdLaunches = true;
    Launch app(folder, 19);
    RManager& prompt = Scenes::CreateReviewPrompt(app.e, app.prefs, FakeReviewService::Factory(record, options));
    app.Step(3);
    // These two checks stop the test on failure because the lines after them index the list and
    // dereference the optional.
    ASSERT_EQ(record->launched.size(), 1u);
    ASSERT_TRUE(prompt._playReviewInfo.has_value());
    EXPECT_EQ(*prompt._playReviewInfo, record->launched[0]);
    EXPECT_EQ(record->created, 1);

    record->pendingLaunches[0].SetError({1, "whatever the store says"});  // not examined
    app.Step(2);
    EXPECT_FALSE(prompt._playReviewInfo.has_value());
    EXPECT_EQ(record->launched.size(), 1u);  // nothing retried
}

TEST(ReviewRoutine, WithoutAPreferenceStoreNothingIsCountedOrAsked) {
    testsupport::TempFolder folder;
    auto record = std::make_shared<FakeReviewService::Record>();
    // With 4 stored this would have been the fifth start, so both a count and a request would show
    // if the missing store were ignored.
    Launch app(folder, 4);
    RManager& prompt = Scenes::CreateReviewPrompt(app.e, app.prefs, FakeReviewService::Factory(record));
    // Taken away after the prompt is created but before the first step, so this also relies on the
    // counting being done in a step and not during creation.
    prompt.preferences = nullptr;
    app.Step(3);
    EXPECT_EQ(record->requests, 0);
    EXPECT_EQ(app.prefs.GetInt(PreferenceKeys::kLaunchCount), 4);
}

}  // namespace
}  // namespace reviewtest
