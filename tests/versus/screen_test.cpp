// The match's own screen: the result after a scripted match (winner, rounds,
// each side's figures over every round), one Menu and one sound button for
// both fields, each field named, its round marks captioned.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Scenes/VersusScreenBuilder.h"
#include "runner/LevelLayout.h"
#include "runner/VersusMatch.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace {

using engine::GameObject;

// A 16-row layout from the given bottom rows (top first).
std::string Bottom(std::initializer_list<const char*> rowsTopFirst) {
    // Three given rows get 13 empty ones above them. Each given row needs eight cells: with its
    // line break it takes nine characters, and offset 3 in the whole text is column 3 of the top
    // row, which the blocked layout relies on.
    std::string text;
    for (size_t i = rowsTopFirst.size(); i < 16; ++i) text += "........\n";
    for (const char* r : rowsTopFirst) text += std::string(r) + "\n";
    return text;
}

// Parse errors are reported with EXPECT because ASSERT can only be used in a function that returns
// nothing; the side is still returned after a failure.
runner::VersusSideOptions Side(const std::string& layout) {
    runner::VersusSideOptions o;
    auto parsed = runner::ParseLayout(layout, 8, 16);
    EXPECT_EQ(parsed.error, "");
    o.layout = parsed.pieces;
    auto list = runner::ParsePillList("RB,RB");
    EXPECT_EQ(list.error, "");
    o.pills = list.pills;
    return o;
}

// The pill (red left) drops onto column 3: three red viruses clear with it.
const std::string kClearsFast = Bottom({"...r....", "...r....", "...r...."});
// The same, and a yellow virus that stays.
const std::string kClearsSlow = Bottom({"...r....", "...r....", "...r...y"});
// The spawn cell is taken from the start.
const std::string kBlocked = Bottom({"...r....", "...r....", "...r...."}).replace(3, 1, "y");

void Dress(runner::VersusOptions& o, bool againstComputer) {
    // The names are computed once and held inside the function object, so it can still be called
    // after Dress has returned.
    o.dressSide = [names = Scenes::VersusSideNames(againstComputer)](engine::Engine& side, int s) {
        Scenes::DressVersusSide(side, names[static_cast<size_t>(s)]);
    };
}

// Steps first and asks afterwards, so at least one frame runs even if the condition already holds.
// It stops in the very frame that meets the condition, and gives up after 36000 frames, ten
// minutes of play.
bool RunUntil(runner::VersusMatch& m, const std::function<bool()>& done, int bound = 60 * 60 * 10) {
    for (int i = 0; i < bound; ++i) {
        m.Step(1.0f / 60.0f);
        if (done()) return true;
    }
    return false;
}

std::string TextOf(engine::Engine& e, std::string_view name) {
    // Each field and the overlay has an engine of its own, so the one to search is made current
    // first. It stays current after the call, which matters to whatever the caller looks up next.
    e.MakeCurrent();
    GameObject* o = e.Find(name);
    const auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    // A missing object or one without a Text gives a marker holding its name, so a failed
    // comparison shows what was not found.
    return t ? t->text : "<no " + std::string(name) + ">";
}

// Shown buttons captioned `caption`, in one engine.
int ButtonsCaptioned(engine::Engine& e, const std::string& caption) {
    e.MakeCurrent();
    int n = 0;
    for (engine::ui::Button* b : e.FindObjectsOfType<engine::ui::Button>()) {
        GameObject* label = b->gameObject().transform().Find("Label");
        const auto* t = label ? label->GetComponent<engine::ui::Text>() : nullptr;
        // Adds one for a match and zero otherwise. The order matters: the label's text is read
        // only once the label is known to have one.
        n += b->gameObject().activeInHierarchy() && t && t->text == caption;
    }
    return n;
}

// The wins and viruses are totals over the whole match, side one first.
struct ResultCase {
    const char* name;
    std::string first, second;
    bool againstComputer;
    const char* title;
    const char* rounds;
    std::array<int, 2> wins, viruses;
};

// GoogleTest finds this by its name and argument type, and prints the case's name in a failure
// where it would otherwise dump the struct's bytes.
void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class ResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultTest, ShowsTheWinnerTheRoundsAndEachSidesFigures) {
    const ResultCase& c = GetParam();
    runner::VersusOptions o;
    o.sides = {Side(c.first), Side(c.second)};
    if (c.againstComputer) o.sides[1].cpu = runner::Autoplayer::StrengthNamed("hard", 7);
    Dress(o, c.againstComputer);
    runner::VersusMatch m(o);
    // Every round plays the same layouts: the match's score is the first round's, once per round played.
    ASSERT_TRUE(RunUntil(m, [&] { return m.score().rounds() >= 1; }));
    // Taken in the frame that counts the first round, while the figures cover that round alone.
    // The score check further down multiplies them by the number of rounds.
    const std::array<int, 2> perRound = {m.Figures(0).score, m.Figures(1).score};
    for (size_t s = 0; s < 2; ++s) {
        // A side expected to clear nothing, such as one in a blocked round, is not asked for a
        // score.
        if (c.viruses[s] > 0) {
            EXPECT_GT(perRound[s], 0) << "side " << s << " scored for its clear";
        }
    }
    ASSERT_TRUE(RunUntil(m, [&] { return m.over(); }));

    engine::Engine overlay;
    VersusScreen& screen = Scenes::BuildVersusScreen(overlay, c.againstComputer);
    overlay.Step(1.0f / 60.0f);
    EXPECT_FALSE(screen.IsResultShowed());
    const versus::MatchResult result = m.Result();
    // The match ran on the engines of its two sides, so the overlay is made current again before
    // the screen changes its objects.
    overlay.MakeCurrent();
    screen.ShowResult(result);
    overlay.Step(1.0f / 60.0f);
    EXPECT_TRUE(screen.IsResultShowed());
    EXPECT_EQ(TextOf(overlay, "VersusWinner"), c.title);
    EXPECT_EQ(TextOf(overlay, "VersusRounds"), c.rounds);
    const auto names = Scenes::VersusSideNames(c.againstComputer);
    for (int s = 0; s < 2; ++s) {
        const std::string n = std::to_string(s + 1);
        const auto i = static_cast<size_t>(s);
        EXPECT_EQ(TextOf(overlay, "Side" + n + "Name"), names[i].name);
        EXPECT_EQ(TextOf(overlay, "RoundsWon" + n), std::to_string(c.wins[i])) << "side " << n;
        EXPECT_EQ(TextOf(overlay, "VirusesCleared" + n), std::to_string(c.viruses[i])) << "side " << n;
        // Drawn rounds count too: in the row with nine draws each side must show nine times its
        // first round's score.
        EXPECT_EQ(TextOf(overlay, "Score" + n), std::to_string(perRound[i] * result.rounds)) << "side " << n;
        EXPECT_EQ(TextOf(overlay, "HalvesSent" + n), "0") << "single clears send nothing";
    }
    EXPECT_EQ(ButtonsCaptioned(overlay, "Play again"), 1);
    EXPECT_EQ(ButtonsCaptioned(overlay, "Menu"), 2) << "the strip's and the result's";
}

// The virus totals are three reds a round: 6 over two rounds, 27 over nine. In the blocked rows
// the round ends before a pill lands, so both sides stay at 0. The last row has nine in its text
// and its totals, so it must change along with the bound on rounds.
INSTANTIATE_TEST_SUITE_P(
    Matches, ResultTest,
    ::testing::Values(
        // Side two clears its three reds in the same frame, but keeps its yellow virus.
        ResultCase{"first_clears_first", kClearsFast, kClearsSlow, false, "Player 1 wins!", "Rounds 2 - 0", {2, 0}, {6, 6}},
        ResultCase{"second_blocked", kClearsSlow, kBlocked, false, "Player 1 wins!", "Rounds 2 - 0", {2, 0}, {0, 0}},
        ResultCase{"computer_wins", kBlocked, kClearsSlow, true, "CPU wins", "Rounds 0 - 2", {0, 2}, {0, 0}},
        ResultCase{"draws_until_the_bound", kClearsFast, kClearsFast, false, "A draw", "Rounds 0 - 0, 9 drawn", {0, 0},
                   {27, 27}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The sides' own Menu and sound buttons give way to the match's one strip;
// each field says whose it is and what its round marks count.
TEST(VersusScreen, OneMenuAndSoundForBothFieldsAndEachFieldNamed) {
    for (const bool computer : {false, true}) {
        runner::VersusOptions o;
        o.sides = {Side(kClearsSlow), Side(kClearsSlow)};
        if (computer) o.sides[1].cpu = runner::Autoplayer::StrengthNamed("easy", 7);
        Dress(o, computer);
        runner::VersusMatch m(o);
        engine::Engine overlay;
        Scenes::BuildVersusScreen(overlay, computer);
        for (int i = 0; i < 3; ++i) {
            m.Step(1.0f / 60.0f);
            overlay.Step(1.0f / 60.0f);
        }
        // Added up over all three engines, because a Menu left on either field would be found only
        // in that field's own. No result is shown here, so the result's Menu does not count.
        int menus = ButtonsCaptioned(overlay, "Menu");
        for (int s = 0; s < 2; ++s) {
            engine::Engine& side = m.engineOf(s);
            menus += ButtonsCaptioned(side, "Menu");
            side.MakeCurrent();
            EXPECT_EQ(side.Find("SettingsButton"), nullptr) << "side " << s << ": its own sound button";
            EXPECT_EQ(TextOf(side, "SideLabel"), (computer ? std::array{"YOU", "CPU"} : std::array{"P1", "P2"})[s]);
            EXPECT_EQ(TextOf(side, "RoundsCaption"), "ROUNDS");
            EXPECT_NE(side.Find("RoundMark2"), nullptr);
        }
        EXPECT_EQ(menus, 1) << (computer ? "against the computer" : "two players");
        overlay.MakeCurrent();
        EXPECT_NE(overlay.Find("VersusSoundButton"), nullptr);
    }
}

// The buttons only ask; the window does it. Play again means nothing before the end.
TEST(VersusScreen, ButtonsAskTheWindow) {
    engine::Engine overlay;
    VersusScreen& screen = Scenes::BuildVersusScreen(overlay, true);
    overlay.Step(1.0f / 60.0f);
    // No result is shown yet, so this must leave no request behind.
    screen.PlayAgain();
    EXPECT_EQ(screen.TakeRequest(), VersusScreen::Request::None);
    screen.Menu();
    EXPECT_EQ(screen.TakeRequest(), VersusScreen::Request::Menu);
    EXPECT_EQ(screen.TakeRequest(), VersusScreen::Request::None) << "taken once";

    // Filled in by hand, as the screen needs only the figures and no match. Two wins and one make
    // up all three rounds, so the caption has no drawn part; side one is "You" because the screen
    // was built for play against the computer.
    versus::MatchResult won;
    won.winner = 0;
    won.wins = {2, 1};
    won.rounds = 3;
    screen.ShowResult(won);
    EXPECT_EQ(TextOf(overlay, "VersusWinner"), "You win!");
    EXPECT_EQ(TextOf(overlay, "VersusRounds"), "Rounds 2 - 1");
    screen.PlayAgain();
    EXPECT_EQ(screen.TakeRequest(), VersusScreen::Request::PlayAgain);
    // This request is left untaken so that HideResult has one to drop.
    screen.PlayAgain();
    screen.HideResult();
    EXPECT_EQ(screen.TakeRequest(), VersusScreen::Request::None) << "a new match drops what the old result asked";
    EXPECT_FALSE(screen.IsResultShowed());

    overlay.MakeCurrent();
    // Looks for the object itself and not its text: outside a pause it must not be found at all,
    // and a blank caption would fail.
    EXPECT_EQ(overlay.Find("VersusPaused"), nullptr);
    screen.SetPaused(true);
    EXPECT_EQ(TextOf(overlay, "VersusPaused"), "Paused");
    screen.SetPaused(false);
    EXPECT_EQ(overlay.Find("VersusPaused"), nullptr);

    EXPECT_TRUE(screen.soundOn());
    // Toggled twice, so that the icon is checked in both states and has to follow the flag each
    // way.
    screen.ToggleSound();
    EXPECT_FALSE(screen.soundOn());
    EXPECT_EQ(screen.soundIcon->sprite, screen.soundOffSprite);
    screen.ToggleSound();
    EXPECT_EQ(screen.soundIcon->sprite, screen.soundOnSprite);
}

}  // namespace
