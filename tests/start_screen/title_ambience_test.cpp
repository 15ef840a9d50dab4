// The title screen's drifting pills and blinking viruses: they move in a few
// steps a second and not between them, wait under any screen drawn over the
// menu, and stay still for a player who asked for less motion.
#include <set>
#include <string>
#include <vector>

#include "StartSceneFixture.h"
#include "Scripts/start_screen/TitleAmbience.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/ui/Image.h"
#include "platform/services/review/ReviewPromptOverlay.h"

namespace starttest {
namespace {

class TitleAmbienceTest : public StartSceneTest {
protected:
    // Every piece's place and picture, in one string per piece.
    std::vector<std::string> Look() {
        std::vector<std::string> look;
        for (engine::GameObject* o : e().objects()) {
            if (o->condemned() || (o->name != "DriftingPill" && o->name != "BlinkingVirus")) continue;
            const engine::Vector2 at = o->GetComponent<engine::ui::RectTransform>()->anchoredPosition;
            look.push_back(std::to_string(at.x) + "," + std::to_string(at.y) + " " +
                           o->GetComponent<engine::ui::Image>()->sprite);
        }
        return look;
    }
    // To the menu with nothing over it.
    void ToTheMenu() {
        for (int i = 0; i < 600 && !Shown("StartUI"); ++i) Step();
        ASSERT_TRUE(Shown("StartUI"));
        if (Shown("HowToPlayUI")) Tap("CloseHowToPlayUI");
        ASSERT_FALSE(Shown("HowToPlayUI"));
        ASSERT_FALSE(Look().empty());
    }
    // How many frames of `frames` looked different from the one before.
    int Changes(int frames) {
        int changes = 0;
        std::vector<std::string> last = Look();
        for (int i = 0; i < frames; ++i) {
            Step();
            std::vector<std::string> now = Look();
            changes += now != last;
            last = std::move(now);
        }
        return changes;
    }
};

TEST_F(TitleAmbienceTest, PiecesMoveInAFewStepsASecondAndVirusesBlink) {
    Launch();
    ToTheMenu();
    std::set<std::string> sprites;
    const std::vector<std::string> start = Look();
    const int changes = Changes(3 * 60);
    // Each step moves something; the frames between steps are all alike, which
    // is what lets the window skip drawing them.
    EXPECT_GE(changes, 3 * TitleAmbience::kStepsPerSecond - 1);
    EXPECT_LE(changes, 3 * TitleAmbience::kStepsPerSecond + 1);
    EXPECT_NE(Look(), start);
    for (int i = 0; i < 8 * 60; ++i) {
        Step();
        for (engine::GameObject* o : e().objects())
            if (o->name == "BlinkingVirus" && !o->condemned()) sprites.insert(o->GetComponent<engine::ui::Image>()->sprite);
    }
    EXPECT_GT(sprites.size(), 4u) << "the viruses show more than their resting look";
}

TEST_F(TitleAmbienceTest, PiecesWaitUnderAScreenOverTheMenuAndGoOnAfter) {
    Launch();
    ToTheMenu();
    Tap("OpenSettingsUI");
    ASSERT_TRUE(Shown("StartUI")) << "the menu stays under the settings";
    Step(2);
    EXPECT_EQ(Changes(2 * 60), 0);
    Tap("CloseSettingsUI");
    ASSERT_FALSE(Shown("SettingstUI"));
    EXPECT_GT(Changes(60), 0);
}

// The rating prompt is made later, over everything, by the review service:
// the pieces wait under it as under the menu's own screens, and the menu
// redraws nothing while it waits for an answer.
TEST_F(TitleAmbienceTest, PiecesWaitUnderTheRatingPromptAndGoOnAfter) {
    Launch();
    ToTheMenu();
    Step(5);
    services::ReviewPromptOverlay& prompt = services::ReviewPromptOverlay::Show(e(), {}, [](std::optional<services::ReviewAnswer>) {});
    Step(2);
    EXPECT_EQ(Changes(2 * 60), 0);
    prompt.Answer(services::ReviewAnswer::Later());
    Step(2);
    ASSERT_EQ(e().Find(services::ReviewPromptOverlay::kObjectName), nullptr);
    EXPECT_GT(Changes(60), 0);
}

TEST_F(TitleAmbienceTest, StillForAPlayerWhoAskedForLessMotion) {
    Launch();  // makes the data folder and its preferences
    resources().preferences->SetInt(TitleAmbience::kReduceMotionKey, 1);
    Launch();
    ToTheMenu();
    EXPECT_EQ(Changes(3 * 60), 0);
}

}  // namespace
}  // namespace starttest
