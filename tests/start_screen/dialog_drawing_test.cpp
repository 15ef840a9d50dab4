// The menu's screens and dialogs as drawn: each stands on one opaque
// backdrop (nothing of the menu shows under it), the scoreboard's longest
// lists fit its panel, and every text is readable against what lies under it.
#ifdef PF_HAVE_SDL
#include <algorithm>
#include <sstream>
#include <vector>

#include "DrawnScene.h"
#include "Scenes/GameLevelScene.h"
#include "Scenes/OnlineSetup.h"
#include "Scenes/ReviewSetup.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/level_screen/LevelEndFigures.h"
#include "Scripts/online/ScoreElement.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/review/ReviewPromptOverlay.h"

namespace starttest {
namespace {

class DialogDrawingTest : public DrawnSceneTest {
protected:
    // The returning player's menu with every button it can have.
    void FullMenu() {
        Launch();
        ShowMenu();
        ui().ResumeButton->SetActive(true);
        ui().ScoreboardButton->SetActive(true);
        Step();
    }
    void HideAllBut(const engine::GameObject* keep) {
        for (const auto& [name, ref] : ui().Screens())
            if (engine::GameObject* o = ref->get(); o && o != keep && o != ui().StartUI.get()) o->SetActive(false);
    }
    // Shows the screen or dialog with its ancestors, the menu under it, nothing else.
    void ShowOnly(engine::GameObject& screen) {
        HideAllBut(&screen);
        for (engine::GameObject* o = &screen; o; o = o->transform().parent()) o->SetActive(true);
        Step();
    }
    // The screens and dialogs that stand on their own over the menu.
    std::vector<engine::GameObject*> TopLevel() {
        std::vector<engine::GameObject*> out;
        const engine::GameObject* canvas = ui().StartUI->transform().parent();
        for (const auto& [name, ref] : ui().Screens()) {
            engine::GameObject* o = ref->get();
            if (!o || o == ui().StartUI.get() || o == ui().LoadingUI.get()) continue;
            if (o->transform().parent() != canvas || !o->GetComponent<engine::ui::Image>()) continue;
            out.push_back(o);
        }
        return out;
    }
    // Pixels that differ between the frame with the menu under it and without.
    int MenuShowsThrough() {
        const engine::Image over = Frame();
        ui().StartUI->SetActive(false);
        const engine::Image alone = Frame();
        ui().StartUI->SetActive(true);
        int differing = 0;
        for (size_t i = 0; i < over.pixels.size(); ++i) differing += over.pixels[i] != alone.pixels[i];
        return differing;
    }
};

TEST_F(DialogDrawingTest, NoPixelOfTheMenuShowsUnderAnyScreenOrDialog) {
    FullMenu();
    const std::vector<engine::GameObject*> screens = TopLevel();
    ASSERT_GT(screens.size(), 15u);  // every screen and dialog of the menu
    for (engine::GameObject* screen : screens) {
        ShowOnly(*screen);
        EXPECT_EQ(MenuShowsThrough(), 0) << screen->name;
        Keep(Frame(), "dialog_" + screen->name);
        screen->SetActive(false);
    }
    // The two that come on canvases of their own.
    HideAllBut(nullptr);
    Scenes::BuildSocialLoginScreen(e());
    Step();
    EXPECT_EQ(MenuShowsThrough(), 0) << "social sign-in";
    e().Destroy(e().Find("SocialLoginScreen"));
    Step();
    services::ReviewPromptOverlay::Show(e(), Scenes::GameReviewPromptLook(), {});
    Step();
    EXPECT_EQ(MenuShowsThrough(), 0) << "review prompt";
}

struct BoardCase {
    const char* name;
    std::vector<int> numbers;  // 0: a placeholder row
};

class ScoreboardDrawingTest : public DialogDrawingTest, public ::testing::WithParamInterface<BoardCase> {};

// The longest lists the board makes: ten players, a gap, the player's own
// row past the tenth and the closing gap; or a gap and the player's row
// inside the top ten.
TEST_P(ScoreboardDrawingTest, EveryRowSitsInsideThePanelAboveBack) {
    FullMenu();
    ShowOnly(*ui().ScoreboardUI);
    const engine::Image empty = Frame();
    for (int number : GetParam().numbers) {
        engine::GameObject* row = e().Instantiate(*ui().scoreElement, {0, 0, 0}, 0, ui().scoreboardContent.get());
        ASSERT_NE(row, nullptr);
        row->GetComponent<ScoreElement>()->NewScoreElement(number ? "Player " + std::to_string(number) : "...",
                                                           number ? 100000 - number : 0, number, "VirusRed0");
    }
    Step();
    const engine::Image board = Frame();
    Keep(board, std::string("scoreboard_") + GetParam().name);

    const engine::ui::Rect panel = RectOf(*ui().ScoreboardUI->transform().Find("Panel"));
    const engine::ui::Rect back = RectOf(*e().Find("CloseScoreboardUI"));
    const auto& rows = ui().scoreboardContent->transform().children();
    ASSERT_EQ(rows.size(), GetParam().numbers.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i + 1));
        const engine::ui::Rect r = RectOf(*rows[i]);
        EXPECT_GE(r.x, panel.x);
        EXPECT_LE(r.right(), panel.right());
        EXPECT_GE(r.y, panel.y);
        EXPECT_LE(r.bottom(), panel.bottom());
        EXPECT_LT(r.bottom(), back.y);
        // Something of the row is drawn: its name, or the gap's ellipsis.
        int drawn = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x)
                drawn += !(PixelAt(board, x, y) == PixelAt(empty, x, y));
        EXPECT_GT(drawn, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ScoreboardDrawingTest,
                         ::testing::Values(BoardCase{"13_rows", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 57, 0}},
                                           BoardCase{"12_rows", {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 0}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(DialogDrawingTest, APlaceholderRowIsAQuietEllipsisWithoutPhotoOrScore) {
    FullMenu();
    ShowOnly(*ui().ScoreboardUI);
    engine::GameObject* row = e().Instantiate(*ui().scoreElement, {0, 0, 0}, 0, ui().scoreboardContent.get());
    ScoreElement& element = *row->GetComponent<ScoreElement>();
    element.NewScoreElement("...", 0, 0, "VirusRed0");
    EXPECT_FALSE(element.portraitField->activeInHierarchy());
    EXPECT_FALSE(element.HighScoreText->gameObject().activeInHierarchy());
    EXPECT_FALSE(element.numberText->gameObject().activeInHierarchy());
    EXPECT_TRUE(element.placeholderLook->activeInHierarchy());
    // A player's row written into the same copy shows the player again.
    element.NewScoreElement("Ada", 900, 1, "VirusRed0");
    EXPECT_TRUE(element.portraitField->activeInHierarchy());
    EXPECT_TRUE(element.HighScoreText->gameObject().activeInHierarchy());
    EXPECT_FALSE(element.placeholderLook->activeInHierarchy());
}

// ---- contrast ----

bool HasWords(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

struct Unreadable {
    std::string where, text;
    double ratio, needed;
};

class ContrastTest : public DialogDrawingTest {
protected:
    // Every text on screen now (within `root`, when given: a dialog over the
    // play screen, whose veil is there to quiet what lies under it), against
    // what is drawn under its glyphs: the ratio that nine in ten of its glyph
    // pixels reach. Large text (24 units, or bold from 19) needs 3:1, the
    // rest 4.5:1.
    void CheckTexts(const std::string& where, const engine::GameObject* root = nullptr) {
        const engine::Image with = Frame();
        std::string file = "contrast_" + where;
        std::replace_if(file.begin(), file.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        Keep(with, file);
        for (engine::ui::Text* t : e().FindObjectsOfType<engine::ui::Text>()) {
            const engine::Color c = t->DrawnColor();
            if (!HasWords(t->text) || c.a <= 0.01f || (root && !Within(t->gameObject(), *root))) continue;
            const engine::Color saved = t->color;
            t->color.a = 0;
            const engine::Image without = Frame();
            t->color = saved;
            const engine::ui::Rect r = RectOf(t->gameObject());
            const int x0 = std::max(0, static_cast<int>(r.x) - 4), x1 = std::min(539, static_cast<int>(r.right()) + 4);
            const int y0 = std::max(0, static_cast<int>(r.y) - 4), y1 = std::min(959, static_cast<int>(r.bottom()) + 4);
            std::vector<double> ratios;
            int left = 540, right = -1;
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    const Rgb bg = PixelAt(without, x, y);
                    if (PixelAt(with, x, y) == bg) continue;
                    const double a = c.a;
                    const double fr = a * c.r * 255 + (1 - a) * bg.r, fg = a * c.g * 255 + (1 - a) * bg.g,
                                 fb = a * c.b * 255 + (1 - a) * bg.b;
                    ratios.push_back(Contrast(Luminance(fr, fg, fb), Luminance(bg.r, bg.g, bg.b)));
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (ratios.empty()) continue;  // covered by something else
            std::sort(ratios.begin(), ratios.end());
            const double reached = ratios[ratios.size() / 10];
            const bool large = t->fontSize >= 24 || (t->bold && t->fontSize >= 19);
            const double needed = large ? 3.0 : 4.5;
            ++checked;
            // A caption keeps clear of its button's sides.
            if (const engine::GameObject* button = t->transform().parent();
                button && button->GetComponent<engine::ui::Button>()) {
                const engine::ui::Rect b = RectOf(*button);
                if (left < b.x + kCaptionRoom || right > b.right() - kCaptionRoom)
                    cramped.push_back(where + "/" + button->name + " \"" + t->text + "\"");
            }
            if (reached < needed) unreadable.push_back({where + "/" + t->gameObject().name, t->text, reached, needed});
        }
    }
    static bool Within(const engine::GameObject& o, const engine::GameObject& root) {
        for (const engine::GameObject* p = &o; p; p = p->transform().parent())
            if (p == &root) return true;
        return false;
    }
    std::string Report() const {
        std::ostringstream out;
        for (const Unreadable& u : unreadable)
            out << u.where << " \"" << u.text << "\": " << u.ratio << ":1, needs " << u.needed << ":1\n";
        return out.str();
    }
    static constexpr float kCaptionRoom = 8;
    std::vector<Unreadable> unreadable;
    std::vector<std::string> cramped;  // captions that touch their button's edges
    int checked = 0;
};

// Every text of the menu against what lies under it, and every caption
// clear of its button's sides.
TEST_F(ContrastTest, EveryTextOfTheMenuItsScreensAndDialogsIsReadable) {
    FullMenu();
    HideAllBut(nullptr);
    CheckTexts("menu, signed out");
    ui().ButtonsWhenSignedOutUI->SetActive(false);
    ui().UserDataWhenSignedInUI->SetActive(true);
    ui().usernameField->text = "Ada";
    CheckTexts("menu, signed in");
    for (const auto& [name, ref] : ui().Screens()) {
        engine::GameObject* screen = ref->get();
        if (!screen || screen == ui().StartUI.get()) continue;
        ShowOnly(*screen);
        CheckTexts(std::string(name));
        screen->SetActive(false);
    }
    HideAllBut(nullptr);
    Scenes::BuildSocialLoginScreen(e());
    Step();
    CheckTexts("social sign-in");
    e().Destroy(e().Find("SocialLoginScreen"));
    Step();
    services::ReviewPromptOverlay::Show(e(), Scenes::GameReviewPromptLook(), {});
    Step();
    CheckTexts("review prompt");
    EXPECT_GT(checked, 100);  // the check saw the screens' texts, not an empty frame
    EXPECT_TRUE(unreadable.empty()) << Report();
    EXPECT_EQ(cramped, std::vector<std::string>{});
}

TEST_F(ContrastTest, EveryTextOfTheLevelScreenAndItsDialogsIsReadable) {
    FullMenu();
    ui().GetSettingsAndLoadLevel();  // through the curtain, as a player goes
    for (int i = 0; i < 900; ++i) {
        Step();
        const CurtainsController* c = CurtainsController::_instance.get();
        if (e().activeScene() == Scenes::kGameLevel && c && !c->gameObject().activeSelf()) break;
    }
    ASSERT_TRUE(InGameUIManager::_instance);
    InGameUIManager& level = *InGameUIManager::_instance;
    CheckTexts("level");
    for (engine::ObjectRef* dialog : {&level.SettingsUI, &level.LevelCompleteUI, &level.LevelFailedUI}) {
        (*dialog)->SetActive(true);
        // The new-record marks too, which show only now and then.
        if (dialog == &level.LevelFailedUI) level._newRecordObject->SetActive(true);
        if (auto* figures = (*dialog)->GetComponentInChildren<LevelEndFigures>(true); figures && figures->_newRecordMark)
            figures->_newRecordMark->SetActive(true);
        Step();
        CheckTexts((*dialog)->name, dialog->get());
        (*dialog)->SetActive(false);
    }
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(unreadable.empty()) << Report();
    EXPECT_EQ(cramped, std::vector<std::string>{});
}

}  // namespace
}  // namespace starttest
#endif
