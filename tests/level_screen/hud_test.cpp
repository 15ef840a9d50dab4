// The HUD: score, counters, level and speed as the digit sprites and labels
// show them; what the controller finds in the scene; the six-colour counters.
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "platform/engine/ui/Image.h"

namespace {

struct ScoreCase {
    int score;
    const char* shows;
};

}  // namespace

TEST(Hud, ScoreIsRightAlignedZeroPaddedAndCappedAtSixDigits) {
    ScreenLevel lv;
    lv.Run(1);
    // The rows share one HUD and depend on their order. After 999999, the score -3 rewrites every
    // place but the fifth, which gives 000093, and the last row, 12, shows that an ordinary score
    // then replaces that leftover 9.
    const ScoreCase cases[] = {{0, "000000"}, {7, "000007"}, {4250, "004250"}, {999999, "999999"},
                               {1000000, "999999"}, {-3, "000093"}, {12, "000012"}};
    // A seven-digit score leaves the previous digits; a minus sign is not a
    // digit and leaves its place (here the 9 before it) as it was.
    for (const ScoreCase& c : cases) {
        // The number goes straight to the screen, so this checks only how it is shown and leaves
        // the score keeper out of it.
        lv.ui().UpdateScoreText(c.score);
        EXPECT_EQ(lv.ui().shownScoreText(), c.shows) << c.score;
    }
}

TEST(Hud, CountersShowTwoDigitsAndBadCodesChangeNothing) {
    ScreenLevel lv;
    lv.Run(1);
    EXPECT_EQ(lv.ui().shownCountText(1), "01");  // the layout's one red virus
    struct Case {
        int code, count;
        const char* shows;
    };
    // Count 100 has one digit too many for the two places: its leading 1 ends up in the ones place
    // with a 0 before it.
    const Case cases[] = {{2, 0, "00"}, {2, 9, "09"}, {3, 84, "84"}, {6, 12, "12"}, {4, 100, "01"}};
    for (const Case& c : cases) {
        lv.ui().SetVirusesCount(c.code, c.count);
        EXPECT_EQ(lv.ui().shownCountText(c.code), c.shows) << c.code << " " << c.count;
    }
    // Codes 1 and 6 are the ends of the accepted range, next to the refused 0 and 7. By now they
    // show 01 and 12, so a stray 55 on either would be seen.
    const std::string before[] = {lv.ui().shownCountText(1), lv.ui().shownCountText(6)};
    for (int bad : {0, 7, -1}) lv.ui().SetVirusesCount(bad, 55);
    EXPECT_EQ(lv.ui().shownCountText(1), before[0]);
    EXPECT_EQ(lv.ui().shownCountText(6), before[1]);
    // Reading a code that has no counter gives an empty text rather than the digits of some other
    // counter.
    EXPECT_EQ(lv.ui().shownCountText(0), "");
}

TEST(Hud, LevelDigitsAndSpeedLabels) {
    ScreenLevel lv(ScreenOptions::Settings(12, 3));
    lv.Run(1);
    EXPECT_EQ(lv.ui().shownLevelText(), "12");
    EXPECT_EQ(lv.ui().shownSpeed(), "high");
    struct Case {
        float level;
        int speed;
        const char* digits;
        const char* speedShown;
    };
    // A speed outside 1 to 3 keeps the labels but still sets the digits; a
    // fraction prints with its point, so only its first digit shows.
    const Case cases[] = {{0, 1, "00", "low"},   {5, 2, "05", "medium"}, {20, 3, "20", "high"},
                          {7, 0, "07", "high"},  {9, 4, "09", "high"},   {5.5f, 1, "05", "low"},
                          {12.5f, 2, "01", "medium"}};
    // The order of the rows matters here too: speeds 0 and 4 read high only because the row before
    // them, level 20 at speed 3, left that label showing.
    for (const Case& c : cases) {
        lv.ui().SetVirusLevelAndSpeed(c.level, c.speed);
        EXPECT_EQ(lv.ui().shownLevelText(), c.digits) << c.level;
        EXPECT_EQ(lv.ui().shownSpeed(), c.speedShown) << c.speed;
    }
}

TEST(Hud, OnlyOneCharacterDigitTextsChangeADigit) {
    ScreenLevel lv;
    lv.Run(1);
    engine::GameObject* first = lv.ui()._firstScoreNumber.get();
    ASSERT_NE(first, nullptr);
    // The place starts at 0, so a 4 is put there first. Otherwise a refused text could not be told
    // from one that reset the digit to 0.
    lv.ui().SetNumber(first, "4");
    for (const char* bad : {"", "12", "x", "-", " "}) {
        lv.ui().SetNumber(first, bad);
        // The virus counters have a setter of their own, so the same bad texts are tried on it as
        // well.
        lv.ui().SetVirusNumber(lv.ui()._redFirstNumber.get(), bad);
    }
    EXPECT_EQ(lv.ui().shownScoreText()[0], '4');
    EXPECT_EQ(lv.ui().shownCountText(1), "01");
    lv.ui().SetNumber(nullptr, "3");  // a missing object is no fault
}

TEST(Hud, EveryLookedUpObjectIsFoundWhereTheSceneHasIt) {
    ScreenLevel lv;
    lv.Run(1);
    InGameUIManager& ui = lv.ui();
    const engine::ObjectRef* found[] = {
        &ui.ControlsUI, &ui._scoreNumbersBlock, &ui._firstScoreNumber, &ui._sixthScoreNumber, &ui.SettingsUI,
        &ui.LevelCompleteUI, &ui.LevelFailedUI, &ui._failedScoreNumbersBlock, &ui._firstLevelFailedScoreNumber,
        &ui._sixthLevelFailedScoreNumber, &ui._newRecordObject, &ui._virusPack, &ui._redBig, &ui._redSecondNumber,
        &ui._yellowBig, &ui._blueFirstNumber, &ui._purpleBig, &ui._greenSecondNumber, &ui._orangeFirstNumber,
        &ui._virusLevelBlock, &ui._speedBlock, &ui._firstVirusLevelNumber, &ui._secondVirusLevelNumber, &ui._lowText,
        &ui._medText, &ui._highText, &ui._NextLevelButton, &ui._RestartButton, &ui._curtains};
    // A failure prints the position in the list above, counted from 0.
    for (size_t i = 0; i < std::size(found); ++i) EXPECT_TRUE(found[i]->alive()) << "lookup " << i;
    // The names of the two level digits do not start from 1: the first is 3Number and the second
    // 4Number.
    EXPECT_EQ(ui._firstVirusLevelNumber->name, "3Number");
    EXPECT_EQ(ui._secondVirusLevelNumber->name, "4Number");
    EXPECT_TRUE(ui.LevelSettingsManager);
    for (const engine::ObjectRef* scene : {&ui._musicEnabler, &ui._soundsEnabler, &ui._musicVolSlider,
                                           &ui._SoundsVolSlider})
        EXPECT_TRUE(scene->alive());
}

TEST(Hud, TheSixColourOptionShowsOrHidesTheOtherThreeCountersFromTheFirstFrame) {
    for (bool six : {false, true}) {
        // Each pass builds a new level, so the second option is not judged on objects the first
        // one left shown or hidden.
        ScreenLevel lv(ScreenOptions::Settings(0, 1, six));
        lv.Run(1);
        InGameUIManager& ui = lv.ui();
        for (const engine::ObjectRef* extra : {&ui._purpleBig, &ui._greenBig, &ui._orangeBig})
            EXPECT_EQ((*extra)->activeSelf(), six);
        // These three must show under both options, so the option may touch only the other three.
        for (const engine::ObjectRef* base : {&ui._redBig, &ui._blueBig, &ui._yellowBig})
            EXPECT_TRUE((*base)->activeSelf());
    }
}

TEST(Hud, TheFirstFrameShowsTheStageSettingsAndStartsALevelTrack) {
    ScreenLevel lv(ScreenOptions::Settings(5, 2));
    lv.Run(1);
    EXPECT_EQ(lv.ui().shownLevelText(), "05");
    EXPECT_EQ(lv.ui().shownSpeed(), "medium");
    EXPECT_EQ(lv.ui().shownScoreText(), "000000");
    bool track = false;
    // One playing track after index 0 is enough, so the test does not depend on which one the
    // level picks. Entry 0 is checked on its own below and must be silent.
    for (size_t i = 1; i < lv.audio()._music.size(); ++i) track = track || lv.audio()._music[i]._source->isPlaying();
    EXPECT_TRUE(track);
    EXPECT_FALSE(lv.audio()._music[0]._source->isPlaying());
}
