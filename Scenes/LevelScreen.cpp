#include "Scenes/LevelScreen.h"

#include <string>
#include <vector>

#include "Assets/Curtain.h"
#include "Assets/SpriteNames.h"
#include "Scenes/ControlsScreenBuilder.h"
#include "Scenes/LevelScreenDialogs.h"
#include "Scenes/GameLevelScene.h"
#include "Scenes/LevelScreenWidgets.h"
#include "Scripts/level_screen/CanvasDontDestroyOnLoad.h"
#include "Scripts/level_screen/CurtainsCanvasDontDestroyOnLoad.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/level_screen/PauseKey.h"
#include "Scripts/level_screen/PortraitLayout.h"
#include "Scripts/level_screen/TouchPadVisibility.h"
#include "Scripts/level_screen/VirusCounterLook.h"
#include "Scripts/level_screen/WideLayout.h"
#include "Scripts/level_screen/VirusPackDontDestroyOnLoad.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/ControlPadAxis.h"
#include "platform/engine/ui/ControlPadButton.h"
#include "platform/engine/ui/RectTransform.h"

namespace Scenes {

namespace ui = engine::ui;
namespace Names = Assets::SpriteNames;
using engine::GameObject;

namespace {

// A closing or an opening takes a little over a second: long enough to read
// as a curtain, short enough not to keep a player waiting between levels.
constexpr float kCurtainSpeed = 1.2f;
constexpr float kOpenCutOff = 1.2f;

// The 2D layout: the counters stand in a column right of the field's frame.
constexpr float kCounterIconX = 4.95f;
constexpr float kCounterTopY = 6.95f;
constexpr float kCounterStep = 1.8f;
constexpr float kCounterIconSize = 0.9f;
constexpr float kCounterDigitW = 0.5f;
constexpr float kCounterDigitH = 0.82f;
// The middle of the HUD's right-hand group (buttons, the virus caption and
// counters), which a wide window moves out beside the canvas.
constexpr float kRightHudCentre = 470;
constexpr float kCountersCentre = 490;
// The next pill waits centred above the field (the playfield puts it there).
constexpr engine::Vector3 kPreviewAt{0, 9.4f, 0.5f};
constexpr float kPreviewW = 2.8f, kPreviewH = 1.8f;
constexpr float kBackdropW = 13.5f, kBackdropH = 24, kSeamOverlap = 0.05f;

// In a tall window: the level and speed left and right of the next pill,
// the counters in a grid of three under the field, under their caption.
constexpr float kBesideNextLevelX = 62, kBesideNextSpeedX = 392;
constexpr float kCounterColumnStep = 120;
constexpr float kCounterRowTop = 50, kCounterRowStep = 44;
// An icon's centre lies left of its counter's middle (the two digits are on its right).
constexpr float kCounterIconLead = 23;

PortraitLayout::Metrics PortraitMetrics() {
    PortraitLayout::Metrics m;
    m.fieldHalfHeight = (static_cast<float>(kFieldHeight) +
                         2.0f * static_cast<float>(Assets::kFieldFrameBorder) / static_cast<float>(Assets::kPixelsPerCell)) /
                        2;
    m.nextTop = kPreviewAt.y + kPreviewH / 2;
    m.topBand = 88;
    m.nextCaption = 32;
    m.gapUnderField = 8;
    m.underField = 118;
    return m;
}

void BuildWorld(ScreenBuilder& b) {
    b.Sprite("Backdrop", nullptr, Names::LevelBackdrop, {0, 0.5f, 9}, kBackdropW, kBackdropH);
    // Mirrored copies beside it fill a wide window (a 21:9 one shows a little over four widths),
    // and above and below it a tall one (a phone held upright). They overlap it a little: edges
    // that meet at a fraction of a pixel leave a hairline of the clear colour.
    for (int k : {-2, -1, 1, 2}) {
        auto& side = b.Sprite("BackdropSide", nullptr, Names::LevelBackdrop,
                              {(kBackdropW - kSeamOverlap) * static_cast<float>(k), 0.5f, 9}, kBackdropW, kBackdropH);
        if (k % 2 != 0) side.gameObject().transform().localScale.x = -1;
    }
    for (int k : {-1, 1}) {
        auto& end = b.Sprite("BackdropEnd", nullptr, Names::LevelBackdrop,
                             {0, 0.5f + (kBackdropH - kSeamOverlap) * static_cast<float>(k), 9}, kBackdropW, kBackdropH);
        end.gameObject().transform().localScale.y = -1;
    }
    b.Sprite("PreviewBox", nullptr, Names::PreviewBox, kPreviewAt, kPreviewW, kPreviewH);
}

void BuildCounter(ScreenBuilder& b, GameObject& pack, int colour, float y) {
    const std::string name(Assets::ColourName(colour));
    auto& icon = b.Sprite(name + "Big", &pack, Names::Virus(colour, 0), {kCounterIconX, y, 0}, kCounterIconSize,
                          kCounterIconSize);
    auto& anim = icon.gameObject().AddComponent<engine::Animator>("Virus" + name);
    anim.frameCount = Assets::kVirusFrames;
    anim.framesPerSecond = Assets::kVirusFramesPerSecond;
    anim.phase = 0.17f * static_cast<float>(colour);  // the six do not bob in step
    anim.SetBool("IsInHitState", false);
    anim.SetBool("IsAllKilled", false);
    auto& look = icon.gameObject().AddComponent<VirusCounterLook>();
    look.idleClip = "Virus" + name;
    look.hitClip = "Virus" + name + "Hit";
    look.clearedSprite = Names::VirusCleared(colour);
    const float first = kCounterIconSize / 2 + 0.07f + kCounterDigitW / 2;
    b.Sprite(name + "FirstNumber", &icon.gameObject(), Names::HudDigit(0), {first, 0, 0}, kCounterDigitW,
             kCounterDigitH);
    b.Sprite(name + "SecondNumber", &icon.gameObject(), Names::HudDigit(0), {first + kCounterDigitW, 0, 0},
             kCounterDigitW, kCounterDigitH);
}

void BuildVirusPack(engine::Engine& e, ScreenBuilder& b) {
    GameObject& pack = e.CreateObject("VirusPack");
    pack.SetTag("VirusPack");
    pack.AddComponent<VirusPackDontDestroyOnLoad>();
    // The counters go with the buttons in a wide window (see BuildHud).
    pack.AddComponent<WideLayout>().items.push_back({&pack, +1, kCountersCentre, true});
    auto& tall = pack.AddComponent<PortraitLayout>();
    tall.metrics = PortraitMetrics();
    // Colour code order: red, blue, yellow, then the three of the six-colour option.
    for (int colour = 1; colour <= 6; ++colour) {
        const float y = kCounterTopY - kCounterStep * static_cast<float>(colour - 1);
        BuildCounter(b, pack, colour, y);
        const int column = (colour - 1) % 3, row = (colour - 1) / 3;
        const engine::Vector2 centre{ui::Canvas::kWidth / 2 + kCounterColumnStep * static_cast<float>(column - 1) -
                                         kCounterIconLead,
                                     kCounterRowTop + kCounterRowStep * static_cast<float>(row)};
        GameObject* icon = pack.transform().Find(std::string(Assets::ColourName(colour)) + "Big");
        tall.items.push_back({icon, PortraitLayout::Place::UnderField, {kCounterIconX, y}, centre, true});
    }
}

void DigitRow(ScreenBuilder& b, GameObject& parent, int first, int count, float x, float y, float w, float h) {
    for (int i = 0; i < count; ++i) {
        GameObject& d = b.Node(std::to_string(first + i) + "Number", &parent, x + w * static_cast<float>(i), y, w, h);
        b.Picture(d, Names::HudDigit(0)).raycastTarget = false;
    }
}

struct HudButtons {
    ui::Button* menu;
    ui::Button* settings;
};

HudButtons BuildHud(ScreenBuilder& b, GameObject& canvas) {
    auto& wide = canvas.AddComponent<WideLayout>();
    const auto side = [&wide](GameObject& o, int toSide, float centreX) { wide.items.push_back({&o, toSide, centreX, false}); };
    auto& tall = canvas.AddComponent<PortraitLayout>();
    tall.metrics = PortraitMetrics();
    tall.drivesCamera = true;
    using Place = PortraitLayout::Place;
    const auto tallAt = [&tall](GameObject& o, Place place, engine::Vector2 built, engine::Vector2 target = {}) {
        tall.items.push_back({&o, place, built, target, false});
    };
    // The captions' rects are taller than their letters: room for a phone to draw them larger.
    GameObject& scoreCaption = b.Label("ScoreCaption", &canvas, "SCORE", 18, 8, 168, 30, 18, Palette::Muted()).gameObject();
    side(scoreCaption, -1, 102);
    tallAt(scoreCaption, Place::Top, {18, 8});
    GameObject& score = b.Node("ScoreNumbersBlock", &canvas, 18, 38, 168, 46);
    side(score, -1, 102);
    tallAt(score, Place::Top, {18, 38});
    score.SetTag("ScoreNumbersBlock");
    DigitRow(b, score, 1, 6, 0, 0, 28, 46);
    GameObject& next = b.Label("NextCaption", &canvas, "NEXT", 220, 58, 100, 30, 16, Palette::Muted()).gameObject();
    tallAt(next, Place::BesideNext, {220, 58}, {220, 0});

    HudButtons buttons{};
    buttons.menu = &b.TextButton("MenuButton", &canvas, "Menu", 328, 22, 94, 54, 22);
    buttons.settings = &b.TextButton("SettingsButton", &canvas, "", 432, 22, 94, 54, 20);
    side(buttons.menu->gameObject(), +1, kRightHudCentre);
    side(buttons.settings->gameObject(), +1, kRightHudCentre);
    tallAt(buttons.menu->gameObject(), Place::Top, {328, 22});
    tallAt(buttons.settings->gameObject(), Place::Top, {432, 22});
    GameObject& gear = b.Node("Icon", &buttons.settings->gameObject(), 27, 5, 40, 40);
    b.Picture(gear, Names::SoundOn).raycastTarget = false;

    GameObject& level = b.Node("VirusLevelBlock", &canvas, 4, 196, 86, 76);
    level.SetTag("VirusLevelBlock");
    side(level, -1, 47);
    tallAt(level, Place::BesideNext, {4, 196}, {kBesideNextLevelX, 10});
    b.Label("Caption", &level, "LEVEL", -4, 0, 94, 28, 17, Palette::Muted());
    DigitRow(b, level, 3, 2, 15, 28, 28, 46);

    GameObject& speed = b.Node("SpeedBlock", &canvas, 4, 300, 86, 62);
    speed.SetTag("SpeedBlock");
    side(speed, -1, 47);
    tallAt(speed, Place::BesideNext, {4, 300}, {kBesideNextSpeedX, 18});
    b.Label("Caption", &speed, "SPEED", -4, 0, 94, 28, 17, Palette::Muted());
    b.Label("LowText", &speed, "LOW", 0, 28, 86, 34, 22, Palette::Calm());
    b.Label("MedText", &speed, "MED", 0, 28, 86, 34, 22, Palette::Gold()).gameObject().SetActive(false);
    b.Label("HighText", &speed, "HIGH", 0, 28, 86, 34, 22, Palette::Alarm()).gameObject().SetActive(false);

    GameObject& virus = b.Label("VirusCaption", &canvas, "VIRUS", 446, 166, 94, 28, 17, Palette::Muted()).gameObject();
    side(virus, +1, kRightHudCentre + 23);
    tallAt(virus, Place::UnderField, {446, 166}, {ui::Canvas::kWidth / 2 - 47, 0});
    return buttons;
}

void BuildControls(ScreenBuilder& b) {
    // Not kept: every load brings its own pad, which the controller finds again.
    GameObject& canvas = b.Canvas("ControlsCanvas", -1);
    canvas.AddComponent<TouchPadVisibility>().padCanvas = canvas.GetComponent<ui::Canvas>();
    GameObject& pad = b.Node("Controls", &canvas, 0, 842, 540, 118);
    pad.SetTag("Controls");
    // A tall window has it at its bottom edge.
    auto& tall = canvas.AddComponent<PortraitLayout>();
    tall.metrics = PortraitMetrics();
    tall.items.push_back({&pad, PortraitLayout::Place::Bottom, {0, 842}, {}, false});
    struct Key {
        std::string_view sprite;
        float x;
        const char* input;
        float value;  // 0: a button
    };
    const Key keys[] = {{Names::PadLeft, 14, "Horizontal", -1},
                        {Names::PadDown, 126, "Vertical", -1},
                        {Names::PadRight, 238, "Horizontal", 1},
                        {Names::PadRotate, 418, "Jump", 0}};
    for (const Key& k : keys) {
        GameObject& o = b.Node(std::string(k.sprite), &pad, k.x, 6, 106, 106);
        auto& img = b.Picture(o, k.sprite);
        ui::Selectable* s = nullptr;
        if (k.value != 0)
            s = &o.AddComponent<ui::ControlPadAxis>(k.input, k.value);
        else
            s = &o.AddComponent<ui::ControlPadButton>(k.input);
        s->targetGraphic = &img;
    }
}

void SetDigits(InGameUIManager& m) {
    engine::SpriteId* slots[] = {&m.Number0, &m.Number1, &m.Number2, &m.Number3, &m.Number4,
                                 &m.Number5, &m.Number6, &m.Number7, &m.Number8, &m.Number9};
    for (int d = 0; d < 10; ++d) *slots[d] = Names::HudDigit(d);
}

void Wire(InGameUIManager& m, const HudButtons& hud, const DialogWidgets& w) {
    using M = InGameUIManager;
    hud.menu->onClick.AddListener(ui::Bind(m, &M::BackToMenu));
    hud.settings->onClick.AddListener(ui::Bind(m, &M::ShowSettingsUI));
    for (ui::Button* menu : w.menuButtons) menu->onClick.AddListener(ui::Bind(m, &M::BackToMenu));
    w.nextLevel->onClick.AddListener(ui::Bind(m, &M::LoadNextLevel));
    w.restart->onClick.AddListener(ui::Bind(m, &M::ReLoadLevel));
    w.closeSettings->onClick.AddListener(ui::Bind(m, &M::CloseSettingsUI));
    w.music->onValueChanged.AddListener(ui::Bind(m, &M::ChangeMusicSetting));
    w.sounds->onValueChanged.AddListener(ui::Bind(m, &M::ChangeSoundSetting));
    w.musicVolume->onValueChanged.AddListener(ui::Bind(m, &M::MusicVolumeChange));
    w.soundsVolume->onValueChanged.AddListener(ui::Bind(m, &M::SoundsVolumeChange));
    m._musicEnabler = &w.music->gameObject();
    m._soundsEnabler = &w.sounds->gameObject();
    m._musicVolSlider = &w.musicVolume->gameObject();
    m._SoundsVolSlider = &w.soundsVolume->gameObject();
    m._musicSoundsOnSprite = std::string(Names::ToggleOn);
    m._musicSoundsOffSprite = std::string(Names::ToggleOff);
}

}  // namespace

engine::ImageEffect CurtainEffect() {
    return {std::string(kCurtainEffect), {"_CutOff", "_Smoothing"}, [](engine::Image& target, const engine::Material& m) {
                Assets::DrawCurtain(target, m.GetFloat("_CutOff"), m.GetFloat("_Smoothing"));
            }};
}

GameObject& BuildCurtain(engine::Engine& engine, CurtainStart start) {
    engine::Engine::Batch batch(engine);
    ScreenBuilder b(engine);
    GameObject& canvas = b.Canvas("CurtainsCanvas", 100);
    canvas.AddComponent<CurtainsCanvasDontDestroyOnLoad>();
    GameObject& curtain = b.Fill("Curtains", &canvas);
    curtain.SetTag("Curtains");
    auto& img = curtain.AddComponent<ui::Image>();
    img.shader = std::string(kCurtainEffect);
    img.material.SetFloat("_Smoothing", Assets::kDefaultCurtainSmoothing);
    auto& c = curtain.AddComponent<CurtainsController>();
    c._transitionSpeed = kCurtainSpeed;
    c.levelScreen = []() -> engine::Component* { return InGameUIManager::_instance.get(); };
    if (start == CurtainStart::Closed) {
        c._StartCutOff = -(CurtainsController::kClosedAt + 0.1f) - Assets::kDefaultCurtainSmoothing;
    } else {
        c._StartCutOff = kOpenCutOff;
        c._open = true;
        c._start = true;
    }
    img.material.SetFloat("_CutOff", c._StartCutOff);
    return curtain;
}

void SetCurtainCutOff(GameObject& curtain, float cutOff) {
    auto* c = curtain.GetComponent<CurtainsController>();
    auto* img = curtain.GetComponent<ui::Image>();
    if (!c || !img) return;
    c->_StartCutOff = cutOff;
    img->material.SetFloat("_CutOff", cutOff);
}

InGameUIManager& BuildLevelScreen(engine::Engine& engine, const GameResources& resources) {
    // Everything below is found by the controller as it is created: no
    // creation step may run before the whole screen exists.
    engine::Engine::Batch batch(engine);
    ScreenBuilder b(engine);
    if (!CurtainsController::_instance) BuildCurtain(engine, CurtainStart::Open);
    BuildWorld(b);
    BuildVirusPack(engine, b);

    GameObject& canvas = b.Canvas("Canvas", 0);
    canvas.AddComponent<CanvasDontDestroyOnLoad>();
    const HudButtons hud = BuildHud(b, canvas);
    const DialogWidgets dialogs = BuildDialogs(b, canvas, resources);
    ControlsScreen& controls = BuildControlsScreen(engine, canvas, resources.preferences.get());
    BuildControls(b);

    auto& m = engine.CreateObject("InGameUIManager").AddComponent<InGameUIManager>();
    engine.CreateObject("PauseKey").AddComponent<PauseKey>();
    SetDigits(m);
    m.preferences = resources.preferences;
    Wire(m, hud, dialogs);
    // The pause panel gives way to the Controls screen and comes back after it.
    // Both live on the kept canvas: they find the panel through the kept
    // controller when they run, not through this scene's objects.
    const auto showPanel = [](bool shown) {
        if (InGameUIManager* ui = InGameUIManager::_instance.get())
            if (engine::GameObject* panel = ui->SettingsUI.get()) panel->SetActive(shown);
    };
    dialogs.openControls->onClick.AddListener([showPanel, screen = engine::Ref<ControlsScreen>(&controls)] {
        showPanel(false);
        if (ControlsScreen* c = screen.get()) c->Open();
    });
    controls.onClosed = [showPanel] { showPanel(true); };
    return m;
}

}  // namespace Scenes
