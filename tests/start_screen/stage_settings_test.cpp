// The stage settings: the level slider's two digits, the speed choice, the
// six-colour switch and the launch through the curtain.
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/persistence/SaveManager.h"
#include "StartSceneFixture.h"

namespace starttest {
namespace {

// Each test starts on the menu with the loading ended and the how-to-play page closed. Tests then
// call the menu's methods or set its controls directly, and read the results from the digit
// images, the last sound and the curtain's fields.
class StageSettingsTest : public StartSceneTest {
protected:
    void SetUp() override {
        Launch();
        ui().EndLoading();
        ui().CloseHowToPlayUI();
        // Drops whatever the start played, so that the first TakeSound in a test reports only what
        // that test caused. The check that Resume is silent depends on this.
        TakeSound();
    }
    std::string Tens() { return ui()._firstVirusLevelNumber->sprite; }
    std::string Units() { return ui()._secondVirusLevelNumber->sprite; }
    CurtainsController& Curtain() { return *ui()._curtains->GetComponent<CurtainsController>(); }
};

TEST_F(StageSettingsTest, TheSliderRunsFromZeroToTwentyInWholeNumbers) {
    engine::ui::Slider& bar = *ui().VirusLevelBar;
    EXPECT_EQ(bar.minValue(), 0);
    EXPECT_EQ(bar.maxValue(), 20);
    EXPECT_TRUE(bar.wholeNumbers());
    // With whole numbers on, the slider rounds what it is given, so 7.4 is stored as 7.
    bar.SetValue(7.4f);
    EXPECT_EQ(bar.value(), 7);
}

struct Digits {
    float value;
    const char* tens;
    const char* units;
};

TEST_F(StageSettingsTest, TheLevelShowsAsTensAndUnitsDigits) {
    const Digits cases[] = {{0, "Number0", "Number0"},  {7, "Number0", "Number7"},  {9, "Number0", "Number9"},
                            {10, "Number1", "Number0"}, {15, "Number1", "Number5"}, {19, "Number1", "Number9"},
                            {20, "Number2", "Number0"}, {1, "Number0", "Number1"}};
    for (const Digits& c : cases) {
        SCOPED_TRACE(c.value);
        ui().VirusLevelBar->SetValue(c.value);
        // The first case, 0, is the value the slider already has after a launch, so setting it
        // need not count as a change. The direct call makes the digits and the click follow in
        // every case.
        ui().ChangeVirusLevelNumbers();  // also a value equal to the last one shows
        EXPECT_EQ(Tens(), c.tens);
        EXPECT_EQ(Units(), c.units);
        EXPECT_EQ(TakeSound(), "OptionsClick");
    }
}

// A value with a fraction part keeps the images: its first character is
// beyond 2 and its second is the point.
TEST_F(StageSettingsTest, AFractionalValueLeavesTheDigitsAsTheyWere) {
    // Sets known digits, 1 and 5, while whole numbers are still on, so there is something to keep.
    ui().VirusLevelBar->SetValue(15);
    // Must come before 7.5 is set, or the slider would round the value and the digit code would
    // never meet a fraction.
    ui().VirusLevelBar->SetWholeNumbers(false);
    ui().VirusLevelBar->SetValue(7.5f);
    EXPECT_EQ(Tens(), "Number1");
    EXPECT_EQ(Units(), "Number5");
}

TEST_F(StageSettingsTest, SlidingByTouchUpdatesTheDigits) {
    ui().OpenStageSettingsUI();
    Step();
    engine::GameObject* bar = Named("VirusLevelBar");
    const engine::ui::Rect r = bar->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    // One unit inside the right edge, so the point still lies on the bar, and half way down it.
    // The press and the release each get a frame of their own, since the input is read once per
    // Step. The value still ends at the full 20.
    e().input().SetPointer(r.x + r.width - 1, r.y + r.height / 2, true);
    Step();
    e().input().SetPointer(r.x + r.width - 1, r.y + r.height / 2, false);
    Step();
    EXPECT_EQ(ui().VirusLevelBar->value(), 20);
    EXPECT_EQ(Tens(), "Number2");
    EXPECT_EQ(Units(), "Number0");
}

struct SpeedCase {
    bool low, mid, high;
    int speed;
};

// Checks the order in which the toggles are asked: low, then middle, then high. With middle and
// high both on the answer is 2, and with none on it is 0, a value the grouped toggles do not give
// at the start.
TEST_F(StageSettingsTest, TheLowestSpeedThatIsOnWinsAndNoneGivesZero) {
    // Out of their group, so that any mix can be set.
    for (auto* t : {&ui()._lowSpeedToggle, &ui()._midSpeedToggle, &ui()._highSpeedToggle}) (*t)->SetGroup(nullptr);
    const SpeedCase cases[] = {{true, false, false, 1}, {false, true, false, 2}, {false, false, true, 3},
                               {false, false, false, 0}, {true, true, true, 1},  {false, true, true, 2},
                               {true, false, true, 1}};
    for (const SpeedCase& c : cases) {
        // Set without notifying, so that no change handler runs between the three calls and the
        // mix stays exactly as the case gives it.
        ui()._lowSpeedToggle->SetIsOnWithoutNotify(c.low);
        ui()._midSpeedToggle->SetIsOnWithoutNotify(c.mid);
        ui()._highSpeedToggle->SetIsOnWithoutNotify(c.high);
        // A failure prints the mix as three digits, for example 011 for middle and high on.
        EXPECT_EQ(ui().ChosenSpeedLevel(), c.speed) << c.low << c.mid << c.high;
    }
}

TEST_F(StageSettingsTest, TheSpeedTogglesAreOneGroupStartingOnMedium) {
    EXPECT_EQ(ui().ChosenSpeedLevel(), 2);
    ui()._highSpeedToggle->SetIsOn(true);
    // Only the high toggle was touched; the group is what turns the medium one off.
    EXPECT_FALSE(ui()._midSpeedToggle->isOn());
    EXPECT_EQ(ui().ChosenSpeedLevel(), 3);
    EXPECT_EQ(TakeSound(), "OptionsClick");
}

TEST_F(StageSettingsTest, TheSixColourSwitchSwapsItsImage) {
    // The reference stays on the switch's own image, so each later read sees the sprite of that
    // moment.
    engine::ui::Image& image = *ui()._6TypesEnabler->targetGraphic;
    EXPECT_EQ(image.sprite, ui()._6TypesOffSprite);
    ui()._6TypesEnabler->SetIsOn(true);
    EXPECT_EQ(image.sprite, ui()._6TypesOnSprite);
    EXPECT_EQ(TakeSound(), "OptionsClick");
    ui()._6TypesEnabler->SetIsOn(false);
    EXPECT_EQ(image.sprite, ui()._6TypesOffSprite);
}

TEST_F(StageSettingsTest, LaunchPassesLevelSpeedAndSixColoursToTheCurtainAndForgetsTheContinuedGame) {
    // An empty saved game still counts as one, so the later has_value check can show that the
    // launch dropped it.
    SaveManager::_instance->_saveGame = SaveGame{};
    ui().VirusLevelBar->SetValue(20);
    ui()._highSpeedToggle->SetIsOn(true);
    ui()._6TypesEnabler->SetIsOn(true);
    // Clears the clicks of the slider and the toggles, so that the next sound read belongs to the
    // launch.
    TakeSound();
    ui().GetSettingsAndLoadLevel();
    EXPECT_EQ(TakeSound(), "ButtonClick");
    EXPECT_FALSE(SaveManager::_instance->_saveGame.has_value());
    CurtainsController& c = Curtain();
    EXPECT_TRUE(c.gameObject().activeSelf());
    // No frame runs between the launch and these checks, so they see the curtain as the launch
    // left it: started, not opening, and holding the values for the next scene.
    EXPECT_TRUE(c._start);
    EXPECT_FALSE(c._open);
    EXPECT_EQ(c._virusLevel, 20);
    EXPECT_EQ(c._speedLevel, 3);
    EXPECT_TRUE(c._is6Types);
    EXPECT_EQ(c._sceneToLoad, "GameLevel");
}

TEST_F(StageSettingsTest, LaunchWithTheDefaultsPassesLevelZeroMediumThreeColours) {
    // No control is touched first, so this pins what a player gets by launching at once: level 0,
    // speed 2 and the six-colour switch off.
    ui().GetSettingsAndLoadLevel();
    CurtainsController& c = Curtain();
    EXPECT_EQ(c._virusLevel, 0);
    EXPECT_EQ(c._speedLevel, 2);
    EXPECT_FALSE(c._is6Types);
}

TEST_F(StageSettingsTest, ResumeIsSilentAndShowsAsTheSaveControllerSays) {
    ui().ShowResumeButton(true);
    EXPECT_TRUE(Shown("Resume"));
    // The button's object and the flag that the menu reports must agree, so both are checked.
    EXPECT_TRUE(ui().resumeShown());
    ui().Resume();
    EXPECT_EQ(TakeSound(), "");
    ui().ShowResumeButton(false);
    EXPECT_FALSE(Shown("Resume"));
}

}  // namespace
}  // namespace starttest
