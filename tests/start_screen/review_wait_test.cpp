// The review prompt goes up over the menu itself: never over the loading
// overlay at launch, nor over the level a player has gone into meanwhile.
#include "Scripts/persistence/PreferenceKeys.h"
#include "StartSceneFixture.h"

namespace starttest {
namespace {

class ReviewWaitTest : public StartSceneTest {
protected:
    // A fifth launch: one that asks for a review.
    void FifthLaunch() {
        Launch([this](engine::Engine&) { resources().preferences->SetInt(PreferenceKeys::kLaunchCount, 4); });
    }
};

TEST_F(ReviewWaitTest, ThePromptWaitsForTheLoadingOverlayToGiveWayToTheMenu) {
    FifthLaunch();
    Step(30);
    ASSERT_TRUE(Shown("LoadingUI"));
    EXPECT_EQ(reviews->requests, 1);  // asked for at once, as the store expects
    EXPECT_TRUE(reviews->launched.empty());
    ui().EndLoading();
    Step(2);
    EXPECT_EQ(reviews->launched.size(), 1u);
}

TEST_F(ReviewWaitTest, ALaunchThatDoesNotAskShowsNothing) {
    Launch();
    ui().EndLoading();
    Step(30);
    EXPECT_EQ(reviews->requests, 0);
    EXPECT_TRUE(reviews->launched.empty());
}

}  // namespace
}  // namespace starttest
