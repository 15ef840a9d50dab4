// Level set-up: stage settings to level parameters, placement, counters, score keeper, bonus popup.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/playfield/Bonus.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/playfield/VirusController.h"
#include "Scenes/GameLevelScene.h"
#include "Scripts/playfield/VirusColours.h"
#include "platform/engine/Rendering.h"

// The level is a float because fractional settings are valid input and are rounded before use.
struct LevelCase {
    float level;
    int viruses;
    int freeTopRows;
};

class VirusLevelTest : public ::testing::TestWithParam<LevelCase> {};

// The count is checked twice, in the controller's counter and in the tagged objects, so a virus
// that is counted but not created, or the reverse, fails the test.
TEST_P(VirusLevelTest, CountAndFreeRowsFollowTheRoundedLevel) {
    const LevelCase c = GetParam();
    Level lv("", "", c.level);
    lv.Run(1);
    GameFieldController& f = lv.field();
    EXPECT_EQ(f._virusesCount, c.viruses);
    EXPECT_EQ(f._highLinesOffset, c.freeTopRows);
    EXPECT_EQ(lv.engine->CountWithTag("Virus"), c.viruses);
    // The field has 16 rows below the overflow row. With 6 rows kept free, a virus may lie in rows
    // 0 to 9, hence the strict comparison with 10.
    for (engine::GameObject* v : lv.engine->FindGameObjectsWithTag("Virus"))
        EXPECT_LT(v->GetComponent<VirusController>()->_positionInGrid.y, 16 - c.freeTopRows);
}

// In these cases the count is 4 x (rounded level + 1). Levels 1.5 and 2.5 both round to 2 and give
// 12, while 14.5 rounds down to 14 and gives 60. The free rows at the top stay at 6 up to level 14
// and shrink to 3 at level 20, where 84 viruses share 8 x 13 = 104 cells.
INSTANTIATE_TEST_SUITE_P(Levels, VirusLevelTest,
                         ::testing::Values(LevelCase{0, 4, 6}, LevelCase{0.5f, 4, 6}, LevelCase{1.5f, 12, 6},
                                           LevelCase{2.5f, 12, 6}, LevelCase{3.5f, 20, 6}, LevelCase{14, 60, 6},
                                           LevelCase{14.5f, 60, 6}, LevelCase{15, 64, 5}, LevelCase{16, 68, 5},
                                           LevelCase{18, 76, 4}, LevelCase{20, 84, 3}));

// fall is the starting fall interval, and delta is the amount from which its later shortening is
// worked out.
struct SpeedCase {
    int speed;
    float fall, delta;
    int multiplier;
};

class SpeedTest : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTest, SpeedSetsFallTimeStepAndMultiplier) {
    const SpeedCase c = GetParam();
    Level lv("", "", 0, c.speed);
    lv.Run(1);
    GameFieldController& f = lv.field();
    EXPECT_FLOAT_EQ(f._fallTime, c.fall);
    EXPECT_FLOAT_EQ(f._deltaFallTime, c.delta);
    EXPECT_EQ(f._speedMultiplier, c.multiplier);
}

// Speeds 0 and 4 lie outside the range 1 to 3 and take fallback values. Their fall time and
// multiplier equal those of speed 1, so only the step of 0.5 instead of 0.3 tells the two apart.
INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest,
                         ::testing::Values(SpeedCase{1, 0.8f, 0.3f, 1}, SpeedCase{2, 0.5f, 0.2f, 2},
                                           SpeedCase{3, 0.3f, 0.2f, 3}, SpeedCase{0, 0.8f, 0.5f, 1},
                                           SpeedCase{4, 0.8f, 0.5f, 1}));

TEST(LevelSetup, CountersMatchThePlacedVirusesAndEmptyColoursShowCleared) {
    for (bool six : {false, true}) {
        Level lv("", "", 10, 1, six, 7);
        lv.Run(1);
        GameFieldController& f = lv.field();
        // Indexed by colour code: 1 to 3 are the base colours and 4 to 6 the mixed ones. Slot 0 is
        // there only so that codes can be used as indexes directly.
        int perColour[7] = {};
        for (engine::GameObject* v : lv.engine->FindGameObjectsWithTag("Virus")) {
            auto* vc = v->GetComponent<VirusController>();
            ++perColour[ColourCode(vc->_typeA, vc->_typeB)];
            // The virus's own position and the grid must point at each other, or clearing a cell
            // would hit the wrong object.
            EXPECT_EQ(f._grid.At(vc->_positionInGrid), v);
        }
        auto* ui = InGameUIManager::_instance.get();
        for (int code = 1; code <= 6; ++code) {
            EXPECT_EQ(f.CountOf(code), perColour[code]) << code;
            EXPECT_EQ(ui->shownCount(code), perColour[code]) << code;
            // A colour with no virus at the start must look cleared from the first frame. With six
            // colours off this covers codes 4 to 6, which all have a count of 0.
            EXPECT_EQ(ui->clearedLook(code), perColour[code] == 0) << code;
        }
        const int mixed = perColour[4] + perColour[5] + perColour[6];
        // Mixed viruses must be absent with six colours off and present with them on. The second
        // part depends on the draw, which the fixed seed 7 keeps the same on each run.
        EXPECT_EQ(mixed > 0, six);
    }
}

TEST(LevelSetup, PillHalvesStayBaseColoursWithSixColours) {
    Level lv("", "", 5, 1, true, 3);
    lv.Run(3);
    for (engine::GameObject* h : lv.engine->FindGameObjectsWithTag("HalfPill")) {
        auto* vc = h->GetComponent<VirusController>();
        // Two equal types mean a single base colour. The six-colour option is on here, so this
        // shows that it widens the choice for viruses but not for pill halves.
        EXPECT_EQ(vc->_typeA, vc->_typeB);
        EXPECT_GE(vc->_typeA, 1);
        EXPECT_LE(vc->_typeA, 3);
    }
}

TEST(LevelSetup, SameSeedSameFieldOtherSeedOtherField) {
    // The first two levels agree in every argument and the third differs only in its seed, so a
    // different grid can come only from the random draw.
    Level a("", "", 12, 1, true, 99), b("", "", 12, 1, true, 99), c("", "", 12, 1, true, 100);
    a.Run(1);
    b.Run(1);
    c.Run(1);
    EXPECT_EQ(a.state()["grid"], b.state()["grid"]);
    EXPECT_NE(a.state()["grid"], c.state()["grid"]);
}

TEST(LevelSetup, ALevelBeyondWhatTheFieldHoldsIsCappedInsteadOfHanging) {
    // A damaged save can carry any number; the field must not draw forever.
    Level lv("", "", 400);
    lv.Run(1);
    // The cap is every cell below the 3 rows that stay free: 8 x 13 = 104. Four viruses per level
    // would ask for 4 x 401 = 1604, far more than there are cells to draw from.
    EXPECT_EQ(lv.engine->CountWithTag("Virus"), 8 * (16 - 3));
}

TEST(LevelSetup, WithoutASettingsHolderNoVirusIsPlacedAndTheLevelEndsAsCleared) {
    // The scene is built directly on an engine, without the fixture that hands the level its
    // settings.
    engine::Engine e;
    auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    e.RegisterScene("GameLevel", [resources](engine::Engine& en) { Scenes::BuildGameLevel(en, *resources); });
    e.LoadScene("GameLevel");
    // The instance is tested before it is used, since it may not be set yet. The limit of 120
    // frames, two seconds of play, makes a level that does not end fail the test instead of
    // hanging it.
    for (int i = 0; i < 120 && !(InGameUIManager::_instance && InGameUIManager::_instance->IsLevelCompleteUIShowed()); ++i)
        e.Step(1.0f / 60);
    ASSERT_TRUE(InGameUIManager::_instance);
    EXPECT_TRUE(InGameUIManager::_instance->IsLevelCompleteUIShowed());
    EXPECT_EQ(e.CountWithTag("Virus"), 0);
    EXPECT_EQ(e.timeScale(), 0.0f);
}

TEST(LevelSetup, RoundingIsHalfToEven) {
    // Ties go to the even neighbour: 14.5 gives 14 but 15.5 gives 16, and -1.5 gives -2. Values
    // that are not ties, such as 2.4 and 2.6, round to the nearest as usual.
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {14.5, 14}, {15.5, 16}, {-0.5, 0},
                                            {-1.5, -2}, {2.4, 2}, {2.6, 3}, {20, 20}};
    for (auto [v, want] : cases) EXPECT_EQ(GameFieldController::RoundHalfEven(v), want) << v;
}

TEST(ScoreKeeper, TotalIsKeptInFullAndTheDisplayCapsAtSixDigits) {
    Level lv(Bottom({"r......."}));
    lv.Run(1);
    auto* score = ScoreManager::_instance.get();
    auto* ui = InGameUIManager::_instance.get();
    // One more than six digits can show, so the kept total and the displayed score have to part
    // here: 1000000 against 999999.
    score->AddScore(1000000);
    EXPECT_EQ(score->TotalScore, 1000000);
    EXPECT_EQ(ui->shownScore(), 999999);
    score->ReloadScore();
    EXPECT_EQ(score->TotalScore, 0);
    EXPECT_EQ(ui->shownScore(), 0);
}

TEST(BonusPopup, DigitsAndDecorationFollowTheCount) {
    engine::Engine e;
    auto& root = e.CreateObject("bonus");
    auto& b = root.AddComponent<Bonus>();
    const char* names[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"};
    // Bonus has ten separate sprite fields and no array, so this list of pointers lets one loop
    // fill them in digit order.
    engine::SpriteId* slots[] = {&b.Number0, &b.Number1, &b.Number2, &b.Number3, &b.Number4,
                                 &b.Number5, &b.Number6, &b.Number7, &b.Number8, &b.Number9};
    for (int i = 0; i < 10; ++i) *slots[i] = names[i];
    auto digit = [&](const char* n) {
        auto& o = e.CreateObject(n, &root);
        // The starting sprite is none of the digit names, so a digit seen later must have been set
        // by the popup.
        o.AddComponent<engine::SpriteRenderer>("none");
        return &o;
    };
    b._firstBonusNumber = digit("tens");
    b._secondBonusNumber = digit("units");
    b._1Effect = digit("e1");
    b._2Effect = digit("e2");
    b._3Effect = digit("e3");
    struct Case {
        int bonus;
        const char* tens;
        const char* units;
        bool e1, e2, e3;
    };
    // The cases share one popup and must run in this order: the last one expects the third
    // decoration that 12 left switched on. For 12 the tens digit is 1 and the units digit 2;
    // counts below 10 show a leading 0.
    const Case cases[] = {{2, "n0", "n2", true, false, false}, {5, "n0", "n5", false, true, false},
                          {7, "n0", "n7", false, false, true}, {12, "n1", "n2", false, false, true},
                          {1, "n0", "n1", false, false, true}};  // below 2 leaves the decorations as they were
    for (const Case& c : cases) {
        b.SetBonusNumbers(c.bonus);
        EXPECT_EQ(b._firstBonusNumber->GetComponent<engine::SpriteRenderer>()->sprite, c.tens) << c.bonus;
        EXPECT_EQ(b._secondBonusNumber->GetComponent<engine::SpriteRenderer>()->sprite, c.units) << c.bonus;
        EXPECT_EQ(b._1Effect->activeSelf(), c.e1) << c.bonus;
        EXPECT_EQ(b._2Effect->activeSelf(), c.e2) << c.bonus;
        EXPECT_EQ(b._3Effect->activeSelf(), c.e3) << c.bonus;
    }
    b.SetNumber(b._firstBonusNumber, "x");  // not a digit: unchanged
    // n0 is what the last case, a count of 1, left in the tens place.
    EXPECT_EQ(b._firstBonusNumber->GetComponent<engine::SpriteRenderer>()->sprite, "n0");
}
