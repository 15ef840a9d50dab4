// What a clearing and a win look like on top of the game: flashes on the
// cleared cells, the points and the chain over the field, halves gliding
// down a cascade, the counters' cleared looks as soon as the field is clear,
// and the level's figures on the end dialogs. None of it changes the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ScreenFixture.h"
#include "Scripts/level_screen/LevelEndFigures.h"
#include "Scripts/level_screen/VirusCounterLook.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/playfield/ClearEffects.h"
#include "Scripts/playfield/FloatingLabel.h"
#include "Scripts/playfield/HalfSlide.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/playfield/WinCelebration.h"
#include "Scripts/runs/RunManager.h"
#include "runner/LevelState.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace {

// The pill's red half completes a column with two kills (440 points); its
// yellow half then falls three rows and completes the bottom row with one
// more kill (390): a chain of two in one turn, and the field is clear.
ScreenOptions Cascade(bool reduceMotion = false) {
    ScreenOptions o = ScreenOptions::Layout(Bottom({"...R....", "...r....", "...r.yYY"}), "RY");
    if (reduceMotion)
        o.before = [](engine::Engine&, Scenes::GameResources& r) {
            r.preferences->SetInt(PreferenceKeys::kReduceMotion, 1);
        };
    return o;
}

std::vector<engine::GameObject*> Named(engine::Engine& e, const std::string& name) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* o : e.objects())
        if (o->name == name && !o->condemned()) out.push_back(o);
    return out;
}

// The words over the field this frame.
std::set<std::string> Words(engine::Engine& e) {
    std::set<std::string> out;
    for (engine::GameObject* popup : Named(e, "Popup"))
        if (engine::GameObject* word = popup->transform().Find("Word"))
            out.insert(word->GetComponent<engine::ui::Text>()->text);
    return out;
}

struct Watched {
    std::set<std::string> words;          // every word that showed
    std::vector<int> flashesAtScore;      // flashes in the frame each clearing scored
    float highestGlide = 0;               // the most a half's looks trailed above it
    float deepestDip = 0;                 // the most they dipped below it, landing
    bool labelsMoved = false;             // a word rose or popped
    int64_t frames = 0;
};

Watched Watch(ScreenLevel& lv, int64_t bound) {
    Watched w;
    int lastScore = 0;
    std::map<const engine::GameObject*, float> firstTop;
    lv.Run(1);  // the in-level screen controller exists from the first frame
    for (; w.frames < bound && !lv.ui().IsLevelCompleteUIShowed(); ++w.frames) {
        lv.Run(1);
        const std::set<std::string> now = Words(*lv.engine);
        w.words.insert(now.begin(), now.end());
        const int score = ScoreManager::_instance->TotalScore;
        if (score != lastScore) w.flashesAtScore.push_back(static_cast<int>(Named(*lv.engine, "ClearFlash").size()));
        lastScore = score;
        for (HalfSlide* s : lv.engine->FindObjectsOfType<HalfSlide>()) {
            w.highestGlide = std::max(w.highestGlide, s->offset());
            w.deepestDip = std::min(w.deepestDip, s->offset());
        }
        for (engine::GameObject* popup : Named(*lv.engine, "Popup")) {
            const float top = popup->GetComponent<engine::ui::RectTransform>()->anchoredPosition.y;
            const auto [it, fresh] = firstTop.emplace(popup, top);
            if (!fresh && it->second != top) w.labelsMoved = true;
        }
    }
    return w;
}

}  // namespace

TEST(ClearEffects, EachClearingFlashesItsCellsAndShowsItsPointsAndAChainSaysWhatItsBadgeCounts) {
    ScreenLevel lv(Cascade());
    lv.Script("1-400 down\n");
    const Watched w = Watch(lv, 60 * 20);
    ASSERT_TRUE(lv.ui().IsLevelCompleteUIShowed());
    // Four cells each time: the column of the red half, then the bottom row.
    EXPECT_EQ(w.flashesAtScore, (std::vector<int>{4, 4}));
    EXPECT_EQ(w.words, (std::set<std::string>{"+440", "+390", "CHAIN", "ALL CLEAR!"}));
    EXPECT_GT(w.highestGlide, 0.5f) << "the falling half's looks never trailed behind it";
    EXPECT_LT(w.deepestDip, -0.05f) << "nothing dipped as it landed";
    EXPECT_GT(w.deepestDip, -0.2f) << "a dip is a small settle, not a fall";
    EXPECT_TRUE(w.labelsMoved);
    // The flashes are short; the words go too (the win's word stays over the dialog's wait).
    EXPECT_TRUE(Named(*lv.engine, "ClearFlash").empty());
    EXPECT_EQ(Words(*lv.engine), std::set<std::string>{});
}

TEST(ClearEffects, FlashesSitOnTheClearedCells) {
    ScreenLevel lv(ScreenOptions::Layout(Bottom({"..b..b.."}), "BB"));
    lv.Script("1-400 down\n");
    lv.Run(1);
    GameFieldController& f = *lv.engine->FindWithTag("GameField")->GetComponent<GameFieldController>();
    ASSERT_GT(lv.RunUntil([&] { return !Named(*lv.engine, "ClearFlash").empty(); }, 60 * 10), 0);
    std::set<int> columns;
    for (engine::GameObject* flash : Named(*lv.engine, "ClearFlash")) {
        const engine::Vector3 at = flash->transform().position();
        const int x = static_cast<int>(std::lround(at.x - f.CellCentre(0, 0).x));
        EXPECT_NEAR(at.x, f.CellCentre(x, 0).x, 1e-4f);
        EXPECT_NEAR(at.y, f.CellCentre(x, 0).y, 1e-4f);
        columns.insert(x);
    }
    // The row's two viruses and the pill's halves (the check passes over the
    // second half, whose own check removes it).
    EXPECT_GE(columns.size(), 3u);
    for (int x : columns) EXPECT_TRUE(x >= 2 && x <= 5) << x;
}

// The words and the chain badge of one clearing, each in its own place over
// the line's centre: the badge on the line, "CHAIN" just over the badge, the
// points over the word. Without a badge the points sit just over the line.
TEST(ClearEffects, EachLabelOfAClearingHasAPlaceOfItsOwnOverTheLine) {
    struct Case {
        const char* name;
        const char* row;  // the bottom row; a blue pill lands in columns 3 and 4
        int firstColumn, lastColumn;
        bool badge;
    };
    for (const Case& c : {Case{"two viruses: a chain of two", "..b..b..", 2, 5, true},
                          Case{"halves only: no chain", "..B..B..", 2, 5, false},
                          Case{"at the field's edge", ".....bbB", 3, 7, true}}) {
        SCOPED_TRACE(c.name);
        // The yellow virus keeps the level going: no win word joins in.
        ScreenLevel lv(ScreenOptions::Layout(Bottom({"y.......", c.row}), "BB"));
        lv.Script("1-400 down\n");
        lv.Run(1);
        GameFieldController& f = *lv.engine->FindWithTag("GameField")->GetComponent<GameFieldController>();
        ASSERT_GT(lv.RunUntil([&] { return !Named(*lv.engine, "Popup").empty(); }, 60 * 10), 0);
        lv.Run(1);
        std::map<std::string, engine::ui::Rect> words;
        for (engine::GameObject* popup : Named(*lv.engine, "Popup"))
            if (engine::GameObject* word = popup->transform().Find("Word"))
                words[word->GetComponent<engine::ui::Text>()->text] =
                    popup->GetComponent<engine::ui::RectTransform>()->CanvasRect();
        const engine::Vector2 left = ClearEffects::CanvasPoint(*lv.engine, f.CellCentre(c.firstColumn, 0));
        const engine::Vector2 right = ClearEffects::CanvasPoint(*lv.engine, f.CellCentre(c.lastColumn, 0));
        const float middle = (left.x + right.x) / 2, line = left.y;
        const float cell = line - ClearEffects::CanvasPoint(*lv.engine, f.CellCentre(0, 1)).y;
        const auto centreY = [](const engine::ui::Rect& r) { return r.y + r.height / 2; };
        ASSERT_EQ(words.size(), c.badge ? 2u : 1u);
        ASSERT_TRUE(words.count("CHAIN") == (c.badge ? 1u : 0u));
        const auto points = std::find_if(words.begin(), words.end(), [](const auto& w) { return w.first[0] == '+'; });
        ASSERT_NE(points, words.end());
        for (const auto& [text, r] : words) {
            // Centred on the line, unless the canvas's edge keeps it in.
            if (r.x > 0 && r.x + r.width < engine::ui::Canvas::kWidth) {
                EXPECT_NEAR(r.x + r.width / 2, middle, 1.0f) << text;
            }
            EXPECT_LT(centreY(r), line) << text << " is over the line";
        }
        engine::GameObject* badge = f._newBonus.get();
        EXPECT_EQ(badge != nullptr, c.badge);
        if (!c.badge) {
            EXPECT_LT(line - centreY(points->second), 1.5f * cell) << "just over the line";
            continue;
        }
        // The badge's digits show on the line itself.
        const auto* tens = badge->transform().Find("FirstNumber");
        const auto* units = badge->transform().Find("SecondNumber");
        ASSERT_TRUE(tens && units);
        const engine::Vector2 a = ClearEffects::CanvasPoint(*lv.engine, tens->transform().position());
        const engine::Vector2 b = ClearEffects::CanvasPoint(*lv.engine, units->transform().position());
        EXPECT_NEAR((a.x + b.x) / 2, middle, 1.0f);
        EXPECT_NEAR(a.y, line, 1.0f);
        // Top to bottom, apart: the points, the word, the badge (its largest decoration reaches 1.3 cells up).
        const engine::ui::Rect& chain = words["CHAIN"];
        const float chainText = chain.height / 1.6f;  // the word's size; its box has room round it
        EXPECT_LE(centreY(points->second) + 26 / 2.0f, centreY(chain) - chainText / 2) << "the points are over the word";
        EXPECT_LE(centreY(chain) + chainText / 2, line - 1.0f * cell) << "the word is over the badge";
    }
}

// The pill's two halves complete a column each in the same frame: two
// clearings a cell apart, one chain badge (the second check reuses the
// first's), one "CHAIN", and no word over another.
TEST(ClearEffects, WordsOfOneFrameDoNotCoverEachOther) {
    ScreenLevel lv(ScreenOptions::Layout(Bottom({"y.......", "...rb...", "...rb...", "...rb..."}), "RB"));
    lv.Script("1-400 down\n");
    lv.Run(1);
    ASSERT_GT(lv.RunUntil([&] { return !Named(*lv.engine, "Popup").empty(); }, 60 * 10), 0);
    struct Shown {
        std::string text;
        float x, y, halfWidth, halfHeight;
    };
    std::vector<Shown> words;
    for (engine::GameObject* popup : Named(*lv.engine, "Popup")) {
        engine::GameObject* word = popup->transform().Find("Word");
        ASSERT_NE(word, nullptr);
        const auto& text = *word->GetComponent<engine::ui::Text>();
        const engine::ui::Rect r = popup->GetComponent<engine::ui::RectTransform>()->CanvasRect();
        // The glyphs' extent: digits and capitals of the bold font are near 0.6 of the size wide.
        words.push_back({text.text, r.x + r.width / 2, r.y + r.height / 2,
                         static_cast<float>(text.text.size()) * text.fontSize * 0.3f, text.fontSize / 2});
    }
    ASSERT_EQ(words.size(), 3u) << "two points and one CHAIN";
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const Shown& w) { return w.text == "CHAIN"; }), 1);
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = i + 1; j < words.size(); ++j) {
            const Shown &a = words[i], &b = words[j];
            const bool apart = std::abs(a.x - b.x) >= a.halfWidth + b.halfWidth || std::abs(a.y - b.y) >= a.halfHeight + b.halfHeight;
            EXPECT_TRUE(apart) << a.text << " and " << b.text << " cover each other";
        }
}

TEST(ClearEffects, ReduceMotionKeepsTheWordsAndFlashesButNothingGlidesOrRises) {
    ScreenLevel lv(Cascade(true));
    lv.Script("1-400 down\n");
    const Watched w = Watch(lv, 60 * 20);
    ASSERT_TRUE(lv.ui().IsLevelCompleteUIShowed());
    EXPECT_EQ(w.flashesAtScore, (std::vector<int>{4, 4}));
    EXPECT_TRUE(w.words.count("CHAIN"));
    EXPECT_EQ(w.highestGlide, 0.0f);
    EXPECT_EQ(w.deepestDip, 0.0f);
    EXPECT_FALSE(w.labelsMoved);
}

TEST(ClearEffects, MotionOrNotThePlayIsTheSame) {
    const auto play = [](bool reduce) {
        ScreenLevel lv(Cascade(reduce));
        lv.Script("1-400 down\n");
        lv.Run(60 * 12);
        return runner::LevelStateJson(*lv.engine).dump();
    };
    EXPECT_EQ(play(false), play(true));
}

TEST(WinCelebration, TheCountersLookClearedAtOnceWhileTheLevelStillWaitsForTheirAnimation) {
    ScreenLevel lv(Cascade());
    lv.Script("1-400 down\n");
    ASSERT_GT(lv.RunUntil([&] { return lv.engine->CountWithTag("Virus") == 0; }, 60 * 10), 0);
    lv.Run(2);
    EXPECT_FALSE(lv.ui().IsLevelCompleteUIShowed());
    // The parameters the level end waits on still run their 3 s...
    EXPECT_EQ(lv.ui().counterLook(1), "hit");
    // ...while the icons already show the cleared look, and sparks rise.
    for (VirusCounterLook* look : lv.engine->FindObjectsOfType<VirusCounterLook>()) {
        EXPECT_TRUE(look->won);
        const auto* anim = look->gameObject().GetComponent<engine::Animator>();
        EXPECT_TRUE(anim->clip.empty());
        EXPECT_EQ(look->gameObject().GetComponent<engine::SpriteRenderer>()->sprite, look->clearedSprite);
    }
    lv.Run(30);
    EXPECT_FALSE(Named(*lv.engine, "WinSpark").empty());
    EXPECT_TRUE(Words(*lv.engine).count("ALL CLEAR!"));
}

TEST(WinCelebration, TheNextLevelStartsWithoutTheLastOnesWin) {
    ScreenLevel lv(Cascade());
    lv.Script("1-400 down\n");
    ASSERT_GT(lv.RunUntil([&] { return lv.ui().IsLevelCompleteUIShowed(); }, 60 * 10), 0);
    lv.Tap(lv.ui()._NextLevelButton.get());
    ASSERT_GT(lv.RunUntil([&] { return lv.ui().counterLook(1) == "idle"; }, 60 * 10), 0);
    lv.Run(2);
    for (VirusCounterLook* look : lv.engine->FindObjectsOfType<VirusCounterLook>()) EXPECT_FALSE(look->won);
    EXPECT_FALSE(lv.engine->FindObjectOfType<WinCelebration>()->celebrating());
}

TEST(LevelEndFigures, TheCompleteDialogShowsTheLevelsFiguresAndANewRecord) {
    struct Case {
        const char* name;
        int bestBefore;
        bool record;
    };
    for (const Case& c : {Case{"beaten", 500, true}, Case{"matched", 830, false}}) {
        SCOPED_TRACE(c.name);
        ScreenLevel lv(Cascade());
        lv.Script("1-400 down\n");
        lv.Run(1);
        SaveManager::_instance->guestHighScore = c.bestBefore;  // played signed out
        const int64_t frames = lv.RunUntil([&] { return lv.ui().IsLevelCompleteUIShowed(); }, 60 * 10);
        ASSERT_GT(frames, 0);
        auto* figures = lv.ui().LevelCompleteUI->GetComponentInChildren<LevelEndFigures>(true);
        ASSERT_NE(figures, nullptr);
        EXPECT_EQ(figures->_killedText->text, "3");
        EXPECT_EQ(figures->_chainText->text, "3");  // the chain badge's last count: three viruses in the turn
        EXPECT_EQ(figures->_pointsText->text, "830");
        const LevelFigures shown = lv.engine->FindObjectOfType<ClearEffects>()->Figures();
        EXPECT_GT(shown.seconds, 3.0f);  // the 3 s of the counters' animation are in it
        EXPECT_EQ(figures->_timeText->text, LevelEndFigures::TimeText(shown.seconds));
        EXPECT_EQ(figures->_newRecordMark->activeSelf(), c.record);
    }
}

TEST(LevelEndFigures, TheFailedDialogShowsThemToo) {
    // A pill stuck at the spawn: no clearing, the level ends at the next spawn.
    ScreenLevel lv(ScreenOptions::Layout(Bottom({"r......."}), "RB,RB"));
    lv.Run(1);
    GameFieldController& f = *lv.engine->FindWithTag("GameField")->GetComponent<GameFieldController>();
    ASSERT_GT(lv.RunUntil([&] { return f._currentPill != nullptr; }, 60), 0);
    lv.Run(60 * 3);
    lv.engine->SetTimeScale(0);
    lv.ui().ShowLevelFailedUI();
    auto* figures = lv.ui().LevelFailedUI->GetComponentInChildren<LevelEndFigures>(true);
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->_killedText->text, "0");
    EXPECT_EQ(figures->_chainText->text, "0");
    EXPECT_EQ(figures->_pointsText->text, "0");
    const LevelFigures shown = lv.engine->FindObjectOfType<ClearEffects>()->Figures();
    EXPECT_NEAR(shown.seconds, 3.0f, 0.2f);
    EXPECT_EQ(figures->_timeText->text, LevelEndFigures::TimeText(shown.seconds));
}

TEST(LevelEndFigures, ARunsLevelPlayedOfflineSaysItsScoreIsUnverified) {
    for (const bool run : {false, true}) {
        SCOPED_TRACE(run ? "a run offline" : "a level on its own");
        ScreenLevel lv(ScreenOptions::Layout(Bottom({"r......."}), "RB,RB"));
        if (run) {
            // No service to give the seed: the run is played on a local one.
            auto& runs = lv.engine->CreateObject("RunManager").AddComponent<RunManager>();
            runs.NewRun();
            ASSERT_TRUE(runs.TakeLevelSeed());
        }
        lv.Run(60);
        lv.engine->SetTimeScale(0);
        lv.ui().ShowLevelFailedUI();
        auto* figures = lv.ui().LevelFailedUI->GetComponentInChildren<LevelEndFigures>(true);
        ASSERT_NE(figures, nullptr);
        ASSERT_TRUE(figures->_unverifiedText);
        EXPECT_EQ(figures->_unverifiedText->gameObject().activeSelf(), run);
    }
}

TEST(LevelEndFigures, TheTimeCountsNeitherTheCurtainNorThePause) {
    ScreenLevel lv(ScreenOptions::Layout(Bottom({"r......."}), "RB,RB").Covered());
    lv.Run(1);
    ASSERT_GT(lv.RunUntil([&] { return !lv.engine->FindWithTag("Curtains"); }, 60 * 5), 30);
    const double opened = lv.engine->timePrecise();
    lv.Run(60 * 2);
    lv.ui().ShowSettingsUI();  // paused for a while
    lv.Run(60 * 2);
    lv.ui().CloseSettingsUI();
    lv.Run(60);
    const float played = lv.engine->FindObjectOfType<ClearEffects>()->Figures().seconds;
    EXPECT_NEAR(played, lv.engine->timePrecise() - opened, 0.05);
    EXPECT_NEAR(played, 3.0f, 0.05f);
}

TEST(LevelEndFigures, TimeReadsAsMinutesAndSeconds) {
    const std::pair<float, const char*> cases[] = {{0, "0:00"},       {59.9f, "0:59"},   {65, "1:05"},
                                                   {3725, "1:02:05"}, {-3, "0:00"},      {NAN, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(LevelEndFigures::TimeText(seconds), text) << seconds;
}

TEST(LevelEndFigures, PointsThisLevelAreTheScoreGainedEvenWhenAHalfScoresWithoutALine) {
    // The blue pill completes the row; the row's check passes over the pill's
    // second half and that half's own check, finding no line left, removes it
    // and scores it: points without a line of their own.
    ScreenLevel lv(ScreenOptions::Layout(Bottom({"..b..b.."}), "BB"));
    lv.Script("1-400 down\n");
    lv.Run(1);
    const int before = ScoreManager::_instance->TotalScore;
    ASSERT_GT(lv.RunUntil([&] { return lv.ui().IsLevelCompleteUIShowed(); }, 60 * 10), 0);
    const int gained = ScoreManager::_instance->TotalScore - before;
    ASSERT_GT(gained, 0);
    auto* figures = lv.ui().LevelCompleteUI->GetComponentInChildren<LevelEndFigures>(true);
    ASSERT_NE(figures, nullptr);
    EXPECT_EQ(figures->_pointsText->text, std::to_string(gained));
}
