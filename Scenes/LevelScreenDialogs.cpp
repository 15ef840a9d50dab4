/*
 * Builds the three dialogs that lie over a level: settings, level complete and level failed.
 * BuildDialogs runs one builder for each, and all three write the widgets they make into one
 * DialogWidgets. No handler is attached here: the caller binds the buttons, switches and sliders
 * to the in-level controller from that struct. The two end dialogs share the figures block and the
 * jingle helper. Every dialog is left inactive once it is built.
 */
#include "Scenes/LevelScreenDialogs.h"

#include <string>

#include "Assets/SpriteNames.h"
#include "Scripts/level_screen/LevelEndFigures.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"

namespace Scenes {

namespace ui = engine::ui;
namespace Names = Assets::SpriteNames;
using engine::GameObject;

namespace {

constexpr float kW = ScreenBuilder::kPanelWidth;
constexpr float kButtonX = 40;
// Leaves the same margin on both sides of a button that starts at kButtonX.
constexpr float kButtonW = kW - 2 * kButtonX;

// The jingle a dialog plays as it opens. It goes with the music: the
// controller mutes it while music is switched off.
void AddOwnSound(GameObject& dialog, const GameResources& resources, const char* clipName, float pitch) {
    auto& source = dialog.AddComponent<engine::AudioSource>();
    source.playOnAwake = true;
    source.volume = 0.8f;
    source.pitch = pitch;
    // Null entries are skipped. Without a match the source simply has no clip; if two clips share
    // the name the later one wins, as the loop runs on.
    for (const auto& clip : resources.effects)
        if (clip && clip->name == clipName) source.SetClip(clip);
    // With no mixer, or no group of that name, the output is left unset.
    if (resources.mixer) {
        auto groups = resources.mixer->FindMatchingGroups("Music");
        if (!groups.empty()) source.SetOutput(groups.front());
    }
}

// One title style for every dialog of the game: gold, bold, the same size.
void Title(ScreenBuilder& b, GameObject& panel, const std::string& text) {
    b.Label("Title", &panel, text, 0, 24, kW, 54, 34, Palette::Gold());
}

constexpr float kFigureRow = 38;

// The level's figures, one per row: what it is on the left, how much on the right.
LevelEndFigures& Figures(ScreenBuilder& b, GameObject& panel, float y) {
    GameObject& block = b.Node("LevelFigures", &panel, 50, y, kW - 100, 4 * kFigureRow);
    auto& figures = block.AddComponent<LevelEndFigures>();
    // Each row points at the component's own field, so the loop below can fill it in. The 4 in the
    // block's height counts these rows and has to change with them.
    const std::pair<const char*, engine::Ref<ui::Text>*> rows[] = {{"Viruses killed", &figures._killedText},
                                                                   {"Best chain", &figures._chainText},
                                                                   {"Points this level", &figures._pointsText},
                                                                   {"Time", &figures._timeText}};
    float rowY = 0;
    for (const auto& [caption, field] : rows) {
        b.Label(std::string(caption), &block, caption, 0, rowY, 220, kFigureRow, 22, Palette::Muted(), false)
            .horizontalAlign = ui::HorizontalAlign::Left;
        // The value column starts at 220, where the caption's ends, and takes the rest of the
        // block's width.
        auto& value = b.Label(std::string(caption) + " value", &block, "0", 220, rowY, kW - 100 - 220, kFigureRow, 26);
        value.horizontalAlign = ui::HorizontalAlign::Right;
        *field = &value;
        rowY += kFigureRow;
    }
    // After four rows rowY is 4 * 38 = 152, so this line starts at 148 and reaches 166, a little
    // past the block's own height. Whatever is placed under the figures has to allow for that.
    auto& unverified = b.Label("UnverifiedScore", &block, "Score unverified: played offline", 0, rowY - 4, kW - 100, 18,
                               15, Palette::Muted());
    unverified.gameObject().SetActive(false);
    figures._unverifiedText = &unverified;
    return figures;
}

void BuildSettings(ScreenBuilder& b, GameObject& canvas, DialogWidgets& w) {
    auto parts = b.Dialog("SettingsUI", &canvas, 210, 520);
    GameObject& panel = *parts.panel;
    Title(b, panel, "Settings");
    // The double pointers lead to fields of w, so one loop can build both rows and still hand each
    // widget to its own field.
    struct Row {
        const char* name;
        std::string_view icon;
        float y;
        ui::Toggle** toggle;
        ui::Slider** slider;
    };
    const Row rows[] = {{"Music", Names::MusicOn, 106, &w.music, &w.musicVolume},
                        {"Sound", Names::SoundOn, 186, &w.sounds, &w.soundsVolume}};
    for (const Row& r : rows) {
        // The icon is 56 high and the switch 48, so the 4 added to the switch's y centres it on
        // the icon.
        GameObject& icon = b.Node(std::string(r.name) + "Icon", &panel, 26, r.y, 56, 56);
        b.Picture(icon, r.icon).raycastTarget = false;
        *r.toggle = &b.Switch(std::string(r.name) + "Toggle", &panel, 92, r.y + 4, 96, 48);
        *r.slider = &b.VolumeSlider(std::string(r.name) + "Slider", &panel, 206, r.y + 4, 206);
    }
    w.closeSettings = &b.TextButton("CloseButton", &panel, "Close", kButtonX, 270, kButtonW, 80, 30);
    w.menuButtons.push_back(&b.TextButton("MenuButton", &panel, "Menu", kButtonX, 362, kButtonW, 60, 24));
    w.openControls = &b.TextButton("ControlsButton", &panel, "Controls", kButtonX, 436, kButtonW, 60, 24);
    parts.root->SetActive(false);
}

void BuildComplete(ScreenBuilder& b, GameObject& canvas, const GameResources& resources, DialogWidgets& w) {
    // Children of the root are placed from the canvas's top, children of the panel from the
    // panel's. The next-level button at top + 300 = 500 therefore ends at 584, above the panel's
    // Menu button at 200 + 402 = 602. Moving one means checking the other.
    constexpr float top = 200;
    auto parts = b.Dialog("LevelCompleteUI", &canvas, top, 520);
    GameObject& panel = *parts.panel;
    Title(b, panel, "Level clear!");
    LevelEndFigures& figures = Figures(b, panel, 88);
    auto& mark = b.Label("NewRecordMark", &panel, "New record!", 0, 250, kW, 34, 26, Palette::Gold());
    mark.gameObject().SetActive(false);
    // The mark hangs on the panel outside the figures block, so the component is given it by hand.
    figures._newRecordMark = &mark.gameObject();
    // Found by the controller directly under the dialog, so it is not inside the panel's node.
    w.nextLevel = &b.TextButton("NextLevelButton", parts.root, "Next level", 50 + kButtonX, top + 300, kButtonW, 84, 32);
    w.menuButtons.push_back(&b.TextButton("MenuButton", &panel, "Menu", kButtonX, 402, kButtonW, 64, 24));
    // The last counter has just played this chime at its own pitch; a fifth
    // above, the two ring as one bright chord instead of a blurred echo.
    AddOwnSound(*parts.root, resources, "NoMoreViruses", 1.5f);
    // Switched off last, while the caller's batch still holds back the creation steps, so that the
    // jingle waits for the dialog to be shown.
    parts.root->SetActive(false);
}

void BuildFailed(ScreenBuilder& b, GameObject& canvas, const GameResources& resources, DialogWidgets& w) {
    // Added by hand to the y of the score block and the restart button, which hang on the root;
    // the figures and Menu are placed within the panel.
    constexpr float top = 170;
    auto parts = b.Dialog("LevelFailedUI", &canvas, top, 600);
    GameObject& panel = *parts.panel;
    Title(b, panel, "Game over");
    // The score block and the restart button are looked up as children of the dialog itself.
    GameObject& score = b.Node("LevelFailedScoreBlock", parts.root, 50 + 70, top + 84, 300, 124);
    b.Label("Caption", &score, "SCORE", 0, -4, 300, 28, 18, Palette::Muted());
    for (int i = 0; i < 6; ++i) {
        // Six digits of 34 make 204, and starting at 48 centres them in the block's 300. The names
        // run from 1Number to 6Number.
        GameObject& d = b.Node(std::to_string(i + 1) + "Number", &score, 48 + 34 * static_cast<float>(i), 28, 34, 56);
        b.Picture(d, Names::HudDigit(0)).raycastTarget = false;
    }
    b.Label("NewRecordObject", &score, "New record!", 0, 90, 300, 30, 24, Palette::Gold()).gameObject().SetActive(false);
    // The returned component is not needed: this dialog's record label sits in the score block, so
    // the figures get no mark.
    Figures(b, panel, 218);
    w.restart = &b.TextButton("RestartButton", parts.root, "Restart", 50 + kButtonX, top + 392, kButtonW, 84, 32);
    w.menuButtons.push_back(&b.TextButton("MenuButton", &panel, "Menu", kButtonX, 494, kButtonW, 64, 24));
    AddOwnSound(*parts.root, resources, "VirusHit", 1.0f);  // the viruses giggle
    parts.root->SetActive(false);
}

}  // namespace

DialogWidgets BuildDialogs(ScreenBuilder& b, GameObject& canvas, const GameResources& resources) {
    DialogWidgets w;
    BuildSettings(b, canvas, w);
    BuildComplete(b, canvas, resources, w);
    BuildFailed(b, canvas, resources, w);
    return w;
}

}  // namespace Scenes
