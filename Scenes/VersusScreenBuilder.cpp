/*
 * Builds the interface of a versus match in two parts. BuildVersusScreen fills one engine with a
 * transparent camera, an event system and a canvas holding the bar, the pause label and the result
 * panel, and stores the changing widgets in VersusScreen. DressVersusSide works on another engine,
 * where a level screen already stands: it hides that level's own buttons, adds the side's marks
 * and stores them in VersusSideHud. It is to be called once for each side, after the side's level
 * has been built. Texts and marks are created blank, and the two classes fill them in.
 */
#include "Scenes/VersusScreenBuilder.h"

#include <string>

#include "Assets/SpriteNames.h"
#include "Scenes/LevelScreenWidgets.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/level_screen/WideLayout.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"

namespace Scenes {

namespace ui = engine::ui;
namespace Names = Assets::SpriteNames;
using engine::GameObject;

namespace {

constexpr float kBarButtonW = 94, kBarButtonH = 54;
constexpr float kPanelTop = 230, kPanelHeight = 500;
// One head row and four figure rows of 46 take 230 units, so the table runs from 136 to 366 in the
// panel, clear of the buttons at 410.
constexpr float kTableTop = 136, kRowStep = 46;
constexpr float kLabelW = 164, kValueW = 118;
// Where the level puts its groups (a wide half moves them out with the groups).
constexpr float kLeftGroupCentre = 47;     // level and speed
// These centres are not used to place the widgets but go to WideLayout, so they must match the
// centres the level uses for its own groups.
constexpr float kRightGroupCentre = 470;   // the buttons
constexpr float kCountersCentre = 485;     // the virus counters
constexpr float kRoundsTop = 372;          // under the speed
// The waiting marks are 30 high and 40 apart, which leaves gaps of 10; the lowest one has its top
// at 720.
constexpr float kWaitingBottom = 720, kWaitingStep = 40, kWaitingSize = 30;

engine::Color Won() { return Palette::Gold(); }
// White at a quarter of full opacity, so a round not yet won shows as a faint mark beside the gold
// ones.
engine::Color Open() { return {1, 1, 1, 0.25f}; }

void BuildBar(ScreenBuilder& b, GameObject& canvas, VersusScreen& screen) {
    GameObject& bar = b.Node("VersusBar", &canvas, 0, 0, ui::Canvas::kWidth, kVersusBarHeight);
    bar.AddComponent<ui::Image>().color = engine::Color::Rgba8(30, 26, 58);
    screen.bar = &bar;
    screen.barHeight = kVersusBarHeight;
    auto& menu = b.TextButton("VersusMenuButton", &bar, "Menu", 0, 0, kBarButtonW, kBarButtonH, 20);
    // Replaces the 0, 0 position given above: the button is tied to the bar by anchors with an
    // offset of 5, so it keeps its place when the bar is laid out at another width. The sound
    // button mirrors it.
    menu.gameObject().GetComponent<ui::RectTransform>()->SetAnchored({0.5f, 0.5f}, {1, 0.5f}, {-5, 0}, kBarButtonW,
                                                                     kBarButtonH);
    menu.onClick.AddListener(ui::Bind(screen, &VersusScreen::Menu));
    auto& sound = b.TextButton("VersusSoundButton", &bar, "", 0, 0, kBarButtonW, kBarButtonH, 20);
    sound.gameObject().GetComponent<ui::RectTransform>()->SetAnchored({0.5f, 0.5f}, {0, 0.5f}, {5, 0}, kBarButtonW,
                                                                      kBarButtonH);
    sound.onClick.AddListener(ui::Bind(screen, &VersusScreen::ToggleSound));
    // Centred across the button: 27 + 40 + 27 = 94. The picture is not a raycast target, so a
    // press on it reaches the button underneath.
    GameObject& icon = b.Node("Icon", &sound.gameObject(), 27, 5, 40, 40);
    auto& picture = b.Picture(icon, Names::SoundOn);
    picture.raycastTarget = false;
    screen.soundIcon = &picture;
    // Both sprite names are handed over, so that the screen can swap the icon without knowing the
    // asset names.
    screen.soundOnSprite = std::string(Names::SoundOn);
    screen.soundOffSprite = std::string(Names::SoundOff);
}

// Builds the panel shown at the end of a match, with its table of figures per side, and leaves it
// hidden. Title, rounds, side names and figures are empty labels kept in the screen.
void BuildResult(ScreenBuilder& b, GameObject& canvas, VersusScreen& screen) {
    const ScreenBuilder::DialogParts d = b.Dialog("VersusResultUI", &canvas, kPanelTop, kPanelHeight);
    screen.resultUI = d.root;
    GameObject& panel = *d.panel;
    const float w = ScreenBuilder::kPanelWidth;
    screen.winnerText = &b.Label("VersusWinner", &panel, "", 0, 24, w, 52, 36, Palette::Gold());
    screen.roundsText = &b.Label("VersusRounds", &panel, "", 0, 82, w, 34, 24, Palette::Ink());

    GameObject& table = b.Node("VersusTable", &panel, 20, kTableTop, w - 40, kRowStep * 5);
    // The order of the rows is the second index of screen.figures, so names, captions and the code
    // that fills the figures must keep the same order.
    const char* rows[VersusScreen::kRows] = {"RoundsWon", "Score", "VirusesCleared", "HalvesSent"};
    const char* captions[VersusScreen::kRows] = {"Rounds won", "Score", "Viruses cleared", "Halves sent"};
    for (size_t s = 0; s < 2; ++s) {
        const float x = kLabelW + kValueW * static_cast<float>(s);
        const std::string n = std::to_string(s + 1);
        screen.sideNames[s] = &b.Label("Side" + n + "Name", &table, "", x, 0, kValueW, kRowStep, 22, Palette::Muted());
    }
    for (size_t row = 0; row < VersusScreen::kRows; ++row) {
        // Row 0 of the table belongs to the side names, so the figures start one step down, at 46.
        const float y = kRowStep * static_cast<float>(row + 1);
        b.Label(std::string(rows[row]) + "Caption", &table, captions[row], 0, y, kLabelW, kRowStep, 20, Palette::Muted(),
                false)
            .horizontalAlign = ui::HorizontalAlign::Left;
        // The columns start at x = 164 and 282, the same as the names above them. Here the side is
        // the first index and the row the second; the object names end in the side counted from 1,
        // as in "Score2".
        for (size_t s = 0; s < 2; ++s) {
            const float x = kLabelW + kValueW * static_cast<float>(s);
            screen.figures[s][row] =
                &b.Label(std::string(rows[row]) + std::to_string(s + 1), &table, "", x, y, kValueW, kRowStep, 24);
        }
    }
    const float buttonsY = kPanelHeight - 64 - 26;
    auto& again = b.TextButton("PlayAgainButton", &panel, "Play again", 24, buttonsY, 220, 64, 24);
    again.onClick.AddListener(ui::Bind(screen, &VersusScreen::PlayAgain));
    screen.playAgainButton = &again;
    // The width leaves 24 units free at the right, equal to the margin left of "Play again", with
    // a gap of 16 between the two buttons.
    auto& menu = b.TextButton("ResultMenuButton", &panel, "Menu", 260, buttonsY, w - 284, 64, 24);
    menu.onClick.AddListener(ui::Bind(screen, &VersusScreen::Menu));
    d.root->SetActive(false);
}

}  // namespace

// Index 0 is the person at the keys when the opponent is the computer. The first string of each
// entry is the short tag that DressVersusSide writes beside the field.
std::array<VersusSideName, 2> VersusSideNames(bool againstComputer) {
    if (againstComputer) return {VersusSideName{"YOU", "You", "You win!"}, VersusSideName{"CPU", "CPU", "CPU wins"}};
    return {VersusSideName{"P1", "Player 1", "Player 1 wins!"}, VersusSideName{"P2", "Player 2", "Player 2 wins!"}};
}

VersusScreen& BuildVersusScreen(engine::Engine& e, bool againstComputer) {
    // Drawn over both fields: a see-through camera keeps what lies under it.
    auto& camera = e.CreateObject("Main Camera").AddComponent<engine::Camera>();
    camera.backgroundColor = {0, 0, 0, 0};
    auto& events = e.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
    // A match is played on keys and pads, which would otherwise also move the selection among
    // these buttons. The screen gets a pointer to the event system below.
    events.navigation = ui::Navigation::Off;
    ScreenBuilder b(e);
    GameObject& canvas = b.Canvas("VersusCanvas", 10);
    auto& screen = canvas.AddComponent<VersusScreen>();
    screen.sides = VersusSideNames(againstComputer);
    screen.events = &events;
    BuildBar(b, canvas, screen);
    auto& paused = b.Label("VersusPaused", &canvas, "Paused", 0, 430, ui::Canvas::kWidth, 100, 56, Palette::Gold());
    // Made hidden; the screen receives the object itself, since it is shown and hidden as a whole.
    paused.gameObject().SetActive(false);
    screen.pausedUI = &paused.gameObject();
    BuildResult(b, canvas, screen);
    return screen;
}

// Expects a level screen but copes without one. The side's engine is made current first and
// nothing here switches back, so a caller that goes on with another engine has to make that one
// current itself.
VersusSideHud& DressVersusSide(engine::Engine& side, const VersusSideName& name) {
    side.MakeCurrent();
    ScreenBuilder b(side);
    GameObject* menu = side.Find("MenuButton");
    GameObject* sound = side.Find("SettingsButton");
    GameObject* canvas = menu ? menu->transform().parent() : nullptr;
    // The marks go on the canvas that holds the level's Menu button. Without that button, or if it
    // has no parent, they get a canvas of their own.
    if (!canvas) canvas = &b.Canvas("VersusSideCanvas", 0);
    // The match's one Menu and sound buttons stand over both fields.
    if (menu) menu->SetActive(false);
    if (sound) sound->SetActive(false);
    auto& hud = canvas->AddComponent<VersusSideHud>();
    WideLayout* wide = canvas->GetComponent<WideLayout>();
    // Registers a widget to move outwards with the level's groups on a wide half, -1 to the left
    // and +1 to the right. On a canvas without a WideLayout it does nothing and the widget keeps
    // its fixed place.
    const auto follow = [wide](GameObject& o, int toSide, float centre) {
        if (wide) wide->items.push_back({&o, toSide, centre, false});
    };

    hud.sideLabel = &b.Label("SideLabel", canvas, name.tag, 328, 22, 198, 54, 34, Palette::Gold());
    // Passes the centre of the button group, 470, and not the label's own, 427, so the label moves
    // as a member of that group.
    follow(hud.sideLabel->gameObject(), +1, kRightGroupCentre);

    GameObject& rounds = b.Node("RoundsBlock", canvas, 8, kRoundsTop, 78, 48);
    follow(rounds, -1, kLeftGroupCentre);
    b.Label("RoundsCaption", &rounds, "ROUNDS", 0, 0, 78, 22, 17, Palette::Muted());
    for (size_t i = 0; i < hud.roundMarks.size(); ++i) {
        // Two marks of 30 stand at x = 6 and 42, which leaves 6 units free at both ends of the
        // 78-wide block.
        GameObject& mark = b.Node("RoundMark" + std::to_string(i + 1), &rounds, 6 + 36 * static_cast<float>(i), 28, 30, 14);
        hud.roundMarks[i] = &mark.AddComponent<ui::Image>();
        hud.roundMarks[i]->raycastTarget = false;
    }
    hud.wonColour = Won();
    hud.openColour = Open();

    // The place of the topmost mark: with twelve marks it is 720 - 40 * 11 = 280, and the node
    // below becomes 470 high.
    const float top = kWaitingBottom - kWaitingStep * static_cast<float>(VersusSideHud::kMaxWaiting - 1);
    GameObject& waiting = b.Node("WaitingMarks", canvas, kCountersCentre - kWaitingSize / 2, top, kWaitingSize,
                                 kWaitingBottom + kWaitingSize - top);
    follow(waiting, +1, kCountersCentre);
    for (size_t i = 0; i < hud.waitingMarks.size(); ++i) {
        // Marks are stacked from the bottom up. Positions are relative to the node, so the first
        // is at 440 (720 on the canvas) and the twelfth at 0 (280 on the canvas).
        GameObject& mark = b.Node("Waiting" + std::to_string(i + 1), &waiting, 0,
                                  kWaitingBottom - top - kWaitingStep * static_cast<float>(i), kWaitingSize, kWaitingSize);
        hud.waitingMarks[i] = &mark.AddComponent<ui::Image>();
        hud.waitingMarks[i]->raycastTarget = false;
        mark.SetActive(false);
    }
    hud.halfColours = {engine::Color{1, 1, 1, 1},          engine::Color{0.95f, 0.25f, 0.25f, 1},
                       engine::Color{0.3f, 0.5f, 1, 1},      engine::Color{1, 0.9f, 0.2f, 1},
                       engine::Color{0.35f, 0.85f, 0.4f, 1}, engine::Color{0.75f, 0.4f, 0.95f, 1},
                       engine::Color{1, 0.6f, 0.2f, 1}};
    // Without a level UI manager levelEnds keeps its default, so the hud must cope with that.
    if (const InGameUIManager* level = InGameUIManager::_instance.get())
        hud.levelEnds = {level->LevelCompleteUI, level->LevelFailedUI};
    // Brings the marks to their starting state, with no rounds won and nothing waiting. It has to
    // follow the filling of the marks and colours.
    hud.Show(0, {});
    return hud;
}

}  // namespace Scenes
