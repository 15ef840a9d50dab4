/*
 * Lays a strip of replay controls along the bottom of the window, in an engine of its own, and
 * wires it to a ReplayBar component on the canvas. That component receives the strip, its texts
 * and the Next button as references, and its methods are the buttons' handlers. A separate step
 * prepares the level underneath by hiding two of its buttons.
 */
#include "Scenes/ReplayBarBuilder.h"

#include "Scenes/LevelScreenWidgets.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace Scenes {

namespace ui = engine::ui;
using engine::GameObject;

namespace {

constexpr float kBarHeight = 96;
// The buttons end at 38 + 52 = 90, inside the strip's 96; the two labels share the space above
// them.
constexpr float kButtonH = 52, kButtonTop = 38, kGap = 8;
constexpr float kPlayW = 110, kSpeedW = 70, kNextW = 150, kBoardW = 110;

}  // namespace

ReplayBar& BuildReplayBar(engine::Engine& e) {
    // Drawn over the level: a see-through camera keeps what lies under it.
    auto& camera = e.CreateObject("Main Camera").AddComponent<engine::Camera>();
    camera.backgroundColor = {0, 0, 0, 0};
    // The arrows and Return move between the strip's buttons and press them: the field takes no keys.
    e.CreateObject("EventSystem").AddComponent<ui::EventSystem>().navigation = ui::Navigation::Always;
    ScreenBuilder b(e);
    GameObject& canvas = b.Canvas("ReplayCanvas", 10);
    auto& replay = canvas.AddComponent<ReplayBar>();
    replay.barHeight = kBarHeight;
    GameObject& bar = b.Node("ReplayBar", &canvas, 0, ui::Canvas::kHeight - kBarHeight, ui::Canvas::kWidth, kBarHeight);
    bar.AddComponent<ui::Image>().color = engine::Color::Rgba8(30, 26, 58, 235);
    replay.bar = &bar;
    // The buttons' row, centred however wide the window's strip is.
    const float rowW = kPlayW + kSpeedW + kNextW + kBoardW + 3 * kGap;
    GameObject& row = b.Node("ReplayButtons", &bar, 0, 0, rowW, kBarHeight);
    // Replaces the place given by Node: the row hangs by its top middle. Its width is 110 + 70 +
    // 150 + 110 and three gaps of 8, so 464.
    row.GetComponent<ui::RectTransform>()->SetAnchored({0.5f, 0}, {0.5f, 0}, {0, 0}, rowW, kBarHeight);
    b.Label("ReplayLabel", &row, "REPLAY", 0, 2, 120, 34, 24, Palette::Gold()).horizontalAlign = ui::HorizontalAlign::Left;
    replay.levelText = &b.Label("ReplayLevelText", &row, "", 124, 2, rowW - 124, 34, 20, Palette::Ink(), false);
    replay.levelText->horizontalAlign = ui::HorizontalAlign::Right;
    float x = 0;
    // Each call puts its button at x and moves x on, so the calls' order is the order on screen:
    // the buttons start at 0, 118, 196 and 354.
    const auto button = [&](const char* name, const char* caption, float w, void (ReplayBar::*handler)()) -> ui::Button& {
        auto& made = b.TextButton(name, &row, caption, x, kButtonTop, w, kButtonH, 20);
        made.onClick.AddListener(ui::Bind(replay, handler));
        x += w + kGap;
        return made;
    };
    ui::Button& play = button("ReplayPlayButton", "Pause", kPlayW, &ReplayBar::PlayPause);
    play.firstFocus = true;
    // TextButton returns the button alone, so its caption is fetched from the button's children.
    replay.playText = play.gameObject().GetComponentInChildren<ui::Text>(true);
    ui::Button& speed = button("ReplaySpeedButton", "1x", kSpeedW, &ReplayBar::Speed);
    replay.speedText = speed.gameObject().GetComponentInChildren<ui::Text>(true);
    replay.nextButton = &button("ReplayNextButton", "Next level", kNextW, &ReplayBar::NextLevel).gameObject();
    button("ReplayBoardButton", "Board", kBoardW, &ReplayBar::Board).cancel = true;
    return replay;
}

// Makes the level's engine the current one and leaves it so when it returns. A name the level does
// not have is skipped.
void DressReplayLevel(engine::Engine& level) {
    level.MakeCurrent();
    for (const char* name : {"MenuButton", "SettingsButton"})
        if (GameObject* o = level.Find(name)) o->SetActive(false);
}

}  // namespace Scenes
