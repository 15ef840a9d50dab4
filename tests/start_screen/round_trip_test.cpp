// From the start scene through the stage settings into a level and back, as
// a player does it: by tapping the buttons.
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "StartSceneFixture.h"

namespace starttest {
namespace {

class RoundTripTest : public StartSceneTest {
protected:
    // Steps until the scene is loaded and its curtain has opened and gone.
    void WaitForScene(const std::string& scene) {
        for (int i = 0; i < 900; ++i) {
            Step();
            CurtainsController* c = CurtainsController::_instance.get();
            if (e().activeScene() == scene && c && !c->gameObject().activeSelf()) return;
        }
        FAIL() << "never reached " << scene;
    }
};

TEST_F(RoundTripTest, MenuToStageSettingsToALevelAndBackToTheMenu) {
    Launch();
    StepSeconds(6.1f);  // the loading fallback reveals the menu
    ASSERT_TRUE(Shown("StartUI"));
    Tap("CloseHowToPlayUI");  // a first launch opens how to play
    Tap("OpenStageSettingsUI");
    ASSERT_TRUE(Shown("StageSettingsUI"));
    ui().VirusLevelBar->SetValue(3);
    Tap("_highSpeedToggle");
    Tap("_6TypesEnabler");
    Tap("GetSettingsAndLoadLevel");
    ASSERT_TRUE(Shown("Curtains"));

    WaitForScene("GameLevel");
    EXPECT_FALSE(UIManagerScript::_instance);
    LevelSettingsManager& settings = *LevelSettingsManager::_instance;
    EXPECT_EQ(settings._virusLevel, 3);
    EXPECT_EQ(settings._speedLevel, 3);
    EXPECT_TRUE(settings._is6TypesEnabled);
    ASSERT_NE(e().FindObjectOfType<GameFieldController>(), nullptr);
    StepSeconds(2);  // a pill or two falls

    Tap("MenuButton");
    WaitForScene("StartScene");
    ASSERT_TRUE(UIManagerScript::_instance);
    EXPECT_EQ(CurtainsController::_instance.get(), ui()._curtains->GetComponent<CurtainsController>());
    EXPECT_EQ(e().CountWithTag("Curtains"), 0);  // the kept curtain has opened and hidden itself
    EXPECT_EQ(e().FindObjectsOfType<CurtainsController>(true).size(), 1u);
    EXPECT_FALSE(Shown("HowToPlayUI"));  // not the first launch any more
    StepSeconds(6.1f);
    EXPECT_TRUE(Shown("StartUI"));
    Tap("OpenStageSettingsUI");
    EXPECT_TRUE(Shown("StageSettingsUI"));
}

}  // namespace
}  // namespace starttest
