/*
 * Builds the dialog in which a versus match is set up, and a second dialog that shows the wait for
 * an online opponent. Widgets are placed by fixed coordinates, and pointers to those that change
 * later are stored in VersusDialog and VersusWait, whose methods the buttons call. Many labels are
 * made empty, since their text comes from those two classes. The dialogs are linked both ways: the
 * first holds a pointer to the wait, and the wait reports back through a callback. Both roots end
 * up hidden.
 */
#include "Scenes/VersusDialogBuilder.h"

#include <string>

#include "Scenes/StartSceneWidgets.h"
#include "Scripts/start_screen/VersusWait.h"
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/ToggleGroup.h"

namespace Scenes {

namespace ui = engine::ui;
using engine::GameObject;

namespace {

// The layout is worked out by hand from these numbers, with y growing downwards, so a change to
// one block means checking those below it.
constexpr float kHeight = 940;
constexpr float kWidth = 476;
// The two sides start at 248 and 404. Within a side the level row ends at 90 and the speed row at
// 152, just inside the step of 156.
constexpr float kSideTop = 248, kSideStep = 156;
constexpr float kOnlineTop = 646;
constexpr float kWaitHeight = 440;
constexpr float kStepperH = 56;

// A row "Virus level  [-] 04 [+]": the value between the two buttons.
ui::Text& Stepper(menu::Kit& kit, GameObject& panel, const std::string& id, const std::string& label, float y,
                  std::function<void()> down, std::function<void()> up) {
    // The row's columns are label 30 to 180, minus 184 to 248, value 250 to 382 and plus 384 to
    // 448. With id "Level1" the objects are "Level1Label", "Level1Down", "Level1" and "Level1Up".
    kit.Label(id + "Label", &panel, label, 30, y, 150, kStepperH, 24, ui::HorizontalAlign::Left, true);
    kit.Button(id + "Down", &panel, "\u2212", 184, y, 64, kStepperH, std::move(down), menu::ButtonStyle::Secondary);
    auto& value = kit.Label(id, &panel, "", 250, y, 132, kStepperH, 26, ui::HorizontalAlign::Center, true);
    value.color = menu::Gold();
    kit.Button(id + "Up", &panel, "+", 384, y, 64, kStepperH, std::move(up), menu::ButtonStyle::Secondary);
    return value;
}

}  // namespace

VersusDialog& BuildVersusDialog(engine::Engine& e, GameObject& canvas, engine::Preferences* preferences) {
    menu::Kit kit(e);
    const menu::Frame f = kit.Dialog("VersusUI", &canvas, "Versus", kHeight);
    auto& dialog = f.root->AddComponent<VersusDialog>();
    // Its Awake waits for the first opening; the app looks for requests before that.
    VersusDialog::_instance = &dialog;
    dialog.preferences = preferences;
    GameObject& panel = *f.panel;

    kit.Label("OpponentLabel", &panel, "AGAINST THE COMPUTER", 0, 80, kWidth, 30, 20, ui::HorizontalAlign::Center, true)
        .color = menu::SoftInk();
    // An empty node that just carries the ToggleGroup. The choices themselves are children of the
    // panel and join the group through SetGroup, which makes them exclude one another.
    GameObject& group = kit.Node("OpponentGroup", &panel, 0, 0, 0, 0);
    auto& opponents = group.AddComponent<ui::ToggleGroup>();
    const char* names[] = {"VersusEasy", "VersusMedium", "VersusHard", "VersusTwoPlayers"};
    const char* labels[] = {"Easy", "Medium", "Hard", "Two players"};
    // The first three choices share a row at x = 30, 173 and 316, each 130 wide; the fourth takes
    // a row of its own, 416 wide, so both rows end at 446. The index is also the choice's place in
    // dialog.opponents, so the order of the names matters.
    for (size_t i = 0; i < 4; ++i) {
        const bool wide = i == 3;
        const float x = wide ? 30 : 30 + static_cast<float>(i) * 143;
        auto& t = kit.Choice(names[i], &panel, labels[i], x, wide ? 180 : 114, wide ? 416 : 130, 58);
        t.SetGroup(&opponents);
        t.onValueChanged.AddListener(ui::Bind(dialog, &VersusDialog::OpponentChanged));
        dialog.opponents[i] = &t;
    }

    // Object names count the sides from 1, but the callbacks and arrays use 0 and 1. The lambdas
    // copy `s`, which is gone after the loop, and refer to the dialog, a component that outlives
    // this function.
    for (int s = 0; s < 2; ++s) {
        const float top = kSideTop + kSideStep * static_cast<float>(s);
        const std::string n = std::to_string(s + 1);
        auto& title = kit.Label("Side" + n + "Title", &panel, "", 0, top, kWidth, 30, 20, ui::HorizontalAlign::Center, true);
        title.color = menu::SoftInk();
        dialog.sideTitles[static_cast<size_t>(s)] = &title;
        dialog.levelTexts[static_cast<size_t>(s)] =
            &Stepper(kit, panel, "Level" + n, "Virus level", top + 34, [&dialog, s] { dialog.StepLevel(s, -1); },
                     [&dialog, s] { dialog.StepLevel(s, 1); });
        dialog.speedTexts[static_cast<size_t>(s)] =
            &Stepper(kit, panel, "Speed" + n, "Speed", top + 96, [&dialog, s] { dialog.StepSpeed(s, -1); },
                     [&dialog, s] { dialog.StepSpeed(s, 1); });
    }
    // Starts at 564, below the second side's speed row (404 + 96 + 56 = 556), and ends at 642,
    // just above the online block.
    auto& keys = kit.Paragraph("VersusKeys", &panel, "", 24, 564, kWidth - 48, 78, 18);
    keys.horizontalAlign = ui::HorizontalAlign::Center;
    keys.color = menu::SoftInk();
    dialog.keysText = &keys;

    kit.Label("OnlineLabel", &panel, "ONLINE", 0, kOnlineTop, kWidth, 26, 20, ui::HorizontalAlign::Center, true).color =
        menu::SoftInk();
    kit.Button("VersusQuickMatch", &panel, "Online: quick match", 30, kOnlineTop + 30, 416, 56,
               ui::Bind(dialog, &VersusDialog::QuickMatch), menu::ButtonStyle::Secondary);
    kit.Button("VersusFriend", &panel, "Online: play a friend", 30, kOnlineTop + 94, 262, 56,
               ui::Bind(dialog, &VersusDialog::PlayFriend), menu::ButtonStyle::Secondary);
    // Stands to the right of the friend button, which ends at 292, and fills the row up to 446.
    auto& room = kit.Field("VersusRoomCode", &panel, "Code", 302, kOnlineTop + 90, 144, false);
    room.characterLimit = 8;
    dialog.roomField = &room;
    auto& online = kit.Label("VersusOnlineLine", &panel, "", 10, kOnlineTop + 158, kWidth - 20, 28, 17);
    online.color = menu::SoftInk();
    dialog.onlineText = &online;

    // The wait for an online match: a dialog of its own over the menu.
    const menu::Frame w = kit.Dialog("VersusWaitUI", &canvas, "Online versus", kWaitHeight);
    auto& wait = w.root->AddComponent<VersusWait>();
    // Set by hand for the same reason as the dialog's own instance: this root is switched off
    // below, before it is first shown.
    VersusWait::_instance = &wait;
    wait.titleText = &kit.Label("VersusWaitTitle", w.panel, "", 0, 90, kWidth, 34, 24, ui::HorizontalAlign::Center, true);
    auto& code = kit.Label("VersusWaitCode", w.panel, "", 0, 140, kWidth, 80, 56, ui::HorizontalAlign::Center, true);
    code.color = menu::Gold();
    wait.codeText = &code;
    auto& seconds = kit.Paragraph("VersusWaitSeconds", w.panel, "", 24, 230, kWidth - 48, 70, 20);
    seconds.horizontalAlign = ui::HorizontalAlign::Center;
    seconds.color = menu::SoftInk();
    wait.secondsText = &seconds;
    kit.Button("CancelVersusWait", w.panel, "Cancel", 120, kWaitHeight - menu::kButtonHeight - 30, 236, menu::kButtonHeight,
               ui::Bind(wait, &VersusWait::Cancel), menu::ButtonStyle::Secondary)
        .cancel = true;
    // The way back from the wait: its closing line is handed to the dialog. The dialog is captured
    // by reference, so it must live as long as the wait does.
    wait.onBack = [&dialog](const std::string& line) { dialog.BackFromWait(line); };
    dialog.wait = &wait;
    // Hidden apart from the Versus dialog, because its root hangs from the canvas and does not
    // follow the other root's state.
    w.root->SetActive(false);

    kit.Button("CloseVersusUI", &panel, "Back", 28, kHeight - menu::kButtonHeight - 30, 170, menu::kButtonHeight,
               ui::Bind(dialog, &VersusDialog::Close), menu::ButtonStyle::Secondary)
        .cancel = true;
    kit.Button("StartVersus", &panel, "Start", 214, kHeight - menu::kButtonHeight - 30, 234, menu::kButtonHeight,
               ui::Bind(dialog, &VersusDialog::StartMatch));
    // Comes after every widget pointer above has been stored, as titles and values were created
    // empty, and before the root is hidden.
    dialog.Refresh();
    f.root->SetActive(false);
    return dialog;
}

}  // namespace Scenes
