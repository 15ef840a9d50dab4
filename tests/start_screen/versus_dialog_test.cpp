// The start screen's Versus dialog: what each control chooses, its bounds,
// the keys it shows for each player, and the one request Start leaves for
// the app.
#include "StartSceneFixture.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "Scripts/start_screen/VersusMatchmaker.h"
#include "Scripts/start_screen/VersusWait.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"

namespace starttest {
namespace {

using Opponent = VersusChoice::Opponent;

// Drives the dialog as a player would, by tapping named controls, then reads the labels and the
// stored choice. Open launches the scene itself, so anything that must be in place at launch has
// to be prepared before it.
class VersusDialogTest : public StartSceneTest {
protected:
    void Open() {
        LaunchToMenu();
        Tap("OpenVersusUI");
    }
    // Reads the current instance on each call, so a second launch leaves no old reference behind
    // in a test.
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
    // The key is held for one frame and let go in the next, so the dialog sees one complete press.
    e().input().SetKey(engine::Key::Escape, true);
    Step();
    e().input().SetKey(engine::Key::Escape, false);
    Step();
    EXPECT_FALSE(Shown("VersusUI"));
    EXPECT_TRUE(Shown("StartUI"));
    // Neither way of closing may leave a request, or the app would start a match the player backed
    // out of.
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
    // Starts from a default choice and changes only what was tapped, so the comparison also fails
    // if a control altered some other part. Index 0 is side one and index 1 is side two; speeds
    // run from 1 for low to 3 for high.
    VersusChoice expected;
    expected.opponent = Opponent::Hard;
    expected.level = {7, 2};
    expected.speed = {3, 1};
    EXPECT_EQ(*request, expected);
    EXPECT_FALSE(dialog().TakeRequest().has_value());  // one match per press
    // Opened again, it shows what was chosen.
    Tap("OpenVersusUI");
    // Taking the request empties only the request. The choice itself stays, so the reopened dialog
    // shows level 7 again and not the starting 4.
    EXPECT_EQ(TextOf("Level1"), "07");
    Tap("VersusTwoPlayers");
    EXPECT_EQ(dialog().choice().opponent, Opponent::TwoPlayers);
    EXPECT_EQ(TextOf("Side2Title"), "PLAYER TWO, RIGHT");
}

TEST_F(VersusDialogTest, LevelsAndSpeedsStayInRange) {
    Open();
    // The cases share one dialog and run in order, each starting where the last one ended. Level1
    // goes from 4 up to 20 and stays there through the spare taps, then 30 taps down bring it to 0
    // and no lower. Speed2 goes from medium to high and then down to low.
    const struct {
        const char* button;
        int taps;
        const char* shows;
    } cases[] = {{"Level1Up", 30, "20"}, {"Level1Down", 30, "00"}, {"Speed2Up", 5, "High"}, {"Speed2Down", 5, "Low"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        TapTimes(c.button, c.taps);
        // Both label names are six characters long, so cutting there removes "Up" or "Down" from
        // the button's name.
        const std::string value = std::string(c.button).substr(0, 6);  // "Level1", "Speed2"
        EXPECT_EQ(TextOf(value), c.shows);
    }
    // The labels could be right while the stored numbers ran past the ends, so the choice is
    // checked too. Both downward cases ran last for their control, hence 0 and 1.
    EXPECT_EQ(dialog().choice().level[0], 0);
    EXPECT_EQ(dialog().choice().speed[1], 1);
}

// Two players see both tables: player one's from the input, player two's from the preferences.
TEST_F(VersusDialogTest, TwoPlayersSeeEachPlayersKeys) {
    // The first launch makes the preferences that the next line writes to. Open then launches
    // again, and the dialog reads the stored keys.
    Launch();
    // Only the two sideways moves are stored. The S and W expected below are not in this text, so
    // actions left out of the stored table keep their default keys.
    resources().preferences->SetString(PreferenceKeys::kSecondControls, R"({"MoveLeft":["J",""],"MoveRight":["L",""]})");
    Open();
    EXPECT_EQ(TextOf("VersusKeys").find("Two:"), std::string::npos);  // against the computer, one player
    Tap("VersusTwoPlayers");
    const std::string keys = TextOf("VersusKeys");
    EXPECT_NE(keys.find("One: Left / Right / Down, Space turns"), std::string::npos) << keys;
    EXPECT_NE(keys.find("Two: J / L / S, W turns"), std::string::npos) << keys;
}

}  // namespace starttest

// Online versus from the dialog, with a matchmaker that does what the test tells it.
namespace starttest {
namespace {

// Stands in for the search service: it records what the dialog asks for and reports whatever
// status the test has put in it. Nothing advances by itself, so a test writes to status and then
// steps a frame for the wait to poll it.
class ScriptedMatchmaker : public VersusMatchmaker {
public:
    void Begin(const std::string& room) override {
        begun.push_back(room);
        // Replaces the whole status, so a code or message from an earlier search cannot show in
        // the new one. A test must therefore set its own status after the tap that begins the
        // search.
        status = {State::Waiting, {}, {}};
    }
    Status Poll() override { return status; }
    void Cancel() override {
        ++cancels;
        status = {};
    }
    // The rooms asked for, in order: an empty string for a quick match, "new" to open a room,
    // otherwise the friend's code.
    std::vector<std::string> begun;
    int cancels = 0;
    Status status;
};

class OnlineVersusDialogTest : public VersusDialogTest {
protected:
    // Open comes first because the launch sets up the objects changed here. The user is written
    // straight into the cloud manager, with no real sign-in, and Refresh makes the dialog show its
    // online line for the new user and matchmaker.
    void OpenSignedIn(bool signedIn) {
        Open();
        if (signedIn) CloudManager::_instance->user = SignedInUser{"uid-ann", "Ann", "ann@example.com"};
        dialog().matchmaker = &matchmaker;
        dialog().Refresh();
    }
    void TypeCode(const std::string& code) {
        Named("VersusRoomCode")->GetComponent<engine::ui::InputField>()->SetText(code);
    }
    ScriptedMatchmaker matchmaker;
};

}  // namespace

TEST_F(OnlineVersusDialogTest, ASignedOutPlayerIsToldToSignInAndNoSearchStarts) {
    OpenSignedIn(false);
    // Both online buttons must refuse. The line is checked before and after the tap, since the
    // refusal must not replace the advice with something else.
    for (const char* button : {"VersusQuickMatch", "VersusFriend"}) {
        SCOPED_TRACE(button);
        EXPECT_EQ(TextOf("VersusOnlineLine"), "Sign in (Account) to play online.");
        Tap(button);
        EXPECT_TRUE(Shown("VersusUI"));
        EXPECT_FALSE(Shown("VersusWaitUI"));
        EXPECT_EQ(TextOf("VersusOnlineLine"), "Sign in (Account) to play online.");
        EXPECT_TRUE(matchmaker.begun.empty());
    }
}

TEST_F(OnlineVersusDialogTest, TheWaitCountsItsSecondsAndCancelEndsTheSearch) {
    OpenSignedIn(true);
    EXPECT_EQ(TextOf("VersusOnlineLine"), "");
    Tap("VersusQuickMatch");
    EXPECT_EQ(matchmaker.begun, std::vector<std::string>{""});
    EXPECT_FALSE(Shown("VersusUI"));
    EXPECT_TRUE(Shown("VersusWaitUI"));
    EXPECT_EQ(TextOf("VersusWaitTitle"), "Looking for an opponent");
    // A little over two seconds, so that the sum of the frame times is surely past 2 while the
    // label still shows whole seconds.
    StepSeconds(2.1f);
    EXPECT_EQ(TextOf("VersusWaitSeconds"), "Waited 2 s");
    Tap("CancelVersusWait");
    EXPECT_EQ(matchmaker.cancels, 1);
    EXPECT_FALSE(Shown("VersusWaitUI"));
    EXPECT_TRUE(Shown("VersusUI"));
    // A cancelled search leaves neither an online match nor a local request for the app to pick
    // up.
    EXPECT_FALSE(VersusWait::_instance->TakeMatch());
    EXPECT_FALSE(dialog().TakeRequest().has_value());
    // Escape is the wait's Cancel too.
    Tap("VersusQuickMatch");
    e().input().SetKey(engine::Key::Escape, true);
    Step();
    e().input().SetKey(engine::Key::Escape, false);
    Step();
    // Goes from 1 to 2, so one press of Escape cancels exactly once.
    EXPECT_EQ(matchmaker.cancels, 2);
    EXPECT_TRUE(Shown("VersusUI"));
}

TEST_F(OnlineVersusDialogTest, AFriendsCodeJoinsTheirRoomAndNoCodeOpensOne) {
    struct Case {
        const char* typed;
        const char* room;  // what the search asks for; null: refused in the dialog
    };
    // Spaces and hyphens are dropped and small letters raised, so "k7qw 2z" asks for K7QW2Z, and a
    // code that is only blanks counts as none. Five or seven characters are refused, and so is a
    // zero, although it is a digit. The last case is six characters long but ends in an accented
    // letter of two bytes, which is no valid code character.
    const Case cases[] = {
        {"", "new"},          {"   ", "new"},      {"K7QW2Z", "K7QW2Z"}, {"k7qw 2z", "K7QW2Z"},
        {"K7Q-W2Z", "K7QW2Z"}, {"K7QW2", nullptr}, {"K7QW2ZZ", nullptr},  {"K0QW2Z", nullptr},
        {"K7QW2\xC3\xA9", nullptr},
    };
    OpenSignedIn(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so that a refused code can be told by an empty list.
        matchmaker.begun.clear();
        TypeCode(c.typed);
        Tap("VersusFriend");
        if (!c.room) {
            EXPECT_TRUE(matchmaker.begun.empty());
            EXPECT_TRUE(Shown("VersusUI"));
            EXPECT_EQ(TextOf("VersusOnlineLine"), "A room's code is six letters and digits, as your friend sees it.");
            // A refused code never left the dialog, so there is no wait to cancel before the next
            // case.
            continue;
        }
        EXPECT_EQ(matchmaker.begun, std::vector<std::string>{c.room});
        EXPECT_TRUE(Shown("VersusWaitUI"));
        // Returns to the dialog, where the next case types its code.
        Tap("CancelVersusWait");
    }
}

TEST_F(OnlineVersusDialogTest, AnOpenedRoomShowsItsCodeAndAFoundMatchIsLeftForTheAppOnce) {
    OpenSignedIn(true);
    Tap("VersusFriend");
    // The code arrives only after the search has begun, as the player opening a room does not know
    // it yet. The next frame's poll brings it to the screen.
    matchmaker.status = {VersusMatchmaker::State::Waiting, "K7QW2Z", {}};
    Step();
    EXPECT_EQ(TextOf("VersusWaitTitle"), "Your room's code");
    EXPECT_EQ(TextOf("VersusWaitCode"), "K7QW2Z");
    matchmaker.status.state = VersusMatchmaker::State::Matched;
    Step();
    EXPECT_FALSE(Shown("VersusWaitUI"));
    // Unlike a cancelled or failed search, a match does not bring the dialog back, as the app
    // takes over from here.
    EXPECT_FALSE(Shown("VersusUI"));
    EXPECT_TRUE(VersusWait::_instance->TakeMatch());
    EXPECT_FALSE(VersusWait::_instance->TakeMatch());
    // A found match must not be cancelled when the wait closes, or the player would leave the
    // match just made.
    EXPECT_EQ(matchmaker.cancels, 0);
}

TEST_F(OnlineVersusDialogTest, AFailedSearchComesBackToTheDialogSayingWhy) {
    OpenSignedIn(true);
    TypeCode("K7QW2Z");
    Tap("VersusFriend");
    // The reason travels in the status and must appear in the dialog word for word.
    matchmaker.status = {VersusMatchmaker::State::Failed, {}, "No room to join with that code: check it with your friend."};
    Step();
    EXPECT_FALSE(Shown("VersusWaitUI"));
    EXPECT_TRUE(Shown("VersusUI"));
    EXPECT_EQ(TextOf("VersusOnlineLine"), "No room to join with that code: check it with your friend.");
    EXPECT_FALSE(VersusWait::_instance->TakeMatch());
}

TEST_F(OnlineVersusDialogTest, WithoutAMatchmakerTheButtonsSaySoAndWaitForNothing) {
    OpenSignedIn(true);
    // Taken away without a Refresh, so the tap itself has to notice that there is no matchmaker.
    dialog().matchmaker = nullptr;
    Tap("VersusQuickMatch");
    EXPECT_TRUE(Shown("VersusUI"));
    EXPECT_FALSE(Shown("VersusWaitUI"));
    EXPECT_EQ(TextOf("VersusOnlineLine"), "Online versus is not in this version of the game.");
}

}  // namespace starttest

namespace starttest {

TEST(VersusProfileLine, SaysTheRecordOrThatThereIsNoneYet) {
    struct Case {
        services::VersusStanding standing;
        const char* line;
    };
    // The rating is rounded to the nearest whole number: 1516.4 shows as 1516 and 1499.6 as 1500.
    // The third count appears only when it is not zero, so 3, 2, 0 reads "3-2" and 0, 1, 2 reads
    // "0-1-2". The last field does not appear in the line.
    const Case cases[] = {
        {{false, 0, 0, 0, 0, 0}, "Versus: no rated match"},
        {{true, 1516.4, 3, 2, 0, 7}, "Versus 3-2, rating 1516"},
        {{true, 1499.6, 0, 1, 2, 9}, "Versus 0-1-2, rating 1500"},
    };
    for (const Case& c : cases) EXPECT_EQ(CloudManager::VersusLine(c.standing), c.line);
}

}  // namespace starttest
