// The start screen's Versus dialog: what each control chooses, its bounds,
// the keys it shows for each player, and the one request Start leaves for
// the app.
#include "StartSceneFixture.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "platform/engine/ui/Text.h"

namespace starttest {
namespace {

using Opponent = VersusChoice::Opponent;

class VersusDialogTest : public StartSceneTest {
protected:
    void Open() {
        LaunchToMenu();
        Tap("OpenVersusUI");
    }
    VersusDialog& dialog() { return *VersusDialog::_instance.get(); }
    std::string TextOf(const std::string& name) { return Named(name)->GetComponent<engine::ui::Text>()->text; }
    void TapTimes(const std::string& name, int times) {
        for (int i = 0; i < times; ++i) Tap(name);
    }
};

}  // namespace

TEST_F(VersusDialogTest, TheMenuButtonOpensItAndBackOrEscapeCloseItWithoutAMatch) {
    Open();
    EXPECT_TRUE(Shown("VersusUI"));
    Tap("CloseVersusUI");
    EXPECT_FALSE(Shown("VersusUI"));
    Tap("OpenVersusUI");
    e().input().SetKey(engine::Key::Escape, true);
    Step();
    e().input().SetKey(engine::Key::Escape, false);
    Step();
    EXPECT_FALSE(Shown("VersusUI"));
    EXPECT_TRUE(Shown("StartUI"));
    EXPECT_FALSE(dialog().TakeRequest().has_value());
}

// Each control reaches the choice, and only its own side's part of it.
TEST_F(VersusDialogTest, EachControlSetsItsPartOfTheChoiceAndStartLeavesItOnce) {
    Open();
    Tap("VersusHard");
    TapTimes("Level1Up", 3);    // 4 -> 7
    TapTimes("Level2Down", 2);  // 4 -> 2
    Tap("Speed1Up");            // medium -> high
    Tap("Speed2Down");          // medium -> low
    EXPECT_EQ(TextOf("Level1"), "07");
    EXPECT_EQ(TextOf("Level2"), "02");
    EXPECT_EQ(TextOf("Speed1"), "High");
    EXPECT_EQ(TextOf("Speed2"), "Low");
    EXPECT_EQ(TextOf("Side2Title"), "COMPUTER, RIGHT");
    Tap("StartVersus");
    EXPECT_FALSE(Shown("VersusUI"));
    EXPECT_TRUE(Shown("StartUI"));
    const std::optional<VersusChoice> request = dialog().TakeRequest();
    ASSERT_TRUE(request.has_value());
    VersusChoice expected;
    expected.opponent = Opponent::Hard;
    expected.level = {7, 2};
    expected.speed = {3, 1};
    EXPECT_EQ(*request, expected);
    EXPECT_FALSE(dialog().TakeRequest().has_value());  // one match per press
    // Opened again, it shows what was chosen.
    Tap("OpenVersusUI");
    EXPECT_EQ(TextOf("Level1"), "07");
    Tap("VersusTwoPlayers");
    EXPECT_EQ(dialog().choice().opponent, Opponent::TwoPlayers);
    EXPECT_EQ(TextOf("Side2Title"), "PLAYER TWO, RIGHT");
}

TEST_F(VersusDialogTest, LevelsAndSpeedsStayInRange) {
    Open();
    const struct {
        const char* button;
        int taps;
        const char* shows;
    } cases[] = {{"Level1Up", 30, "20"}, {"Level1Down", 30, "00"}, {"Speed2Up", 5, "High"}, {"Speed2Down", 5, "Low"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TapTimes(c.button, c.taps);
        const std::string value = std::string(c.button).substr(0, 6);  // "Level1", "Speed2"
        EXPECT_EQ(TextOf(value), c.shows);
    }
    EXPECT_EQ(dialog().choice().level[0], 0);
    EXPECT_EQ(dialog().choice().speed[1], 1);
}

// Two players see both tables: player one's from the input, player two's from the preferences.
TEST_F(VersusDialogTest, TwoPlayersSeeEachPlayersKeys) {
    Launch();
    resources().preferences->SetString(PreferenceKeys::kSecondControls, R"({"MoveLeft":["J",""],"MoveRight":["L",""]})");
    Open();
    EXPECT_EQ(TextOf("VersusKeys").find("Two:"), std::string::npos);  // against the computer, one player
    Tap("VersusTwoPlayers");
    const std::string keys = TextOf("VersusKeys");
    EXPECT_NE(keys.find("One: Left / Right / Down, Space turns"), std::string::npos) << keys;
    EXPECT_NE(keys.find("Two: J / L / S, W turns"), std::string::npos) << keys;
}

}  // namespace starttest
