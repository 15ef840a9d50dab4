/*
 * Builds two demo scenes in code: a settings page with the UI widgets, and a playing field with
 * sprites, animations and a movable pill. RegisterDemoScenes stores a build function for each
 * under its name, and loading a scene by that name runs it. Both build functions create the camera
 * and event system, lay out their objects through Builder, then add the control pad and the
 * curtain. In the widget scene the handlers report through one StatusLine component, which they
 * hold by reference. The World button and the Escape key switch between the scenes by name, so a
 * renamed scene must be changed there too.
 */
#include "DemoScenes.h"

#include <cstdio>
#include <string>

#include "Assets/Curtain.h"
#include "Assets/SpriteNames.h"
#include "Scenes/LevelScreen.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/ControlPadAxis.h"
#include "platform/engine/ui/ControlPadButton.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/ToggleGroup.h"
#include "platform/engine/ui/UiBuild.h"

namespace demo {
namespace {

namespace ui = engine::ui;
namespace N = Assets::SpriteNames;
using engine::Color;
using engine::GameObject;

const Color kInk = Color::Rgba8(245, 246, 252);
const Color kMuted = Color::Rgba8(170, 178, 205);
const Color kBackground = Color::Rgba8(20, 24, 43);
const Color kFieldInk = Color::Rgba8(35, 40, 69);

// Writes what the player did, so the handlers can be seen to run.
class StatusLine : public engine::Component {
public:
    // Not owned. It stays null until BuildWidgets has made the label, and Show drops messages
    // until then.
    ui::Text* text = nullptr;
    void Show(const std::string& s) {
        if (text) text->text = s;
    }
};

// Shows what the touch pad, keys and gamepad feed into the engine's input.
class InputProbe : public engine::Component {
public:
    ui::Text* text = nullptr;
    void Update() override {
        const engine::Input& in = engine().input();
        char line[96];
        // %+.0f prints the sign and rounds to a whole number, so an axis at 0.7 reads +1 and one
        // at 0.3 reads +0. snprintf cuts the line off at the buffer's size rather than running
        // past it.
        std::snprintf(line, sizeof line, "Horizontal %+.0f   Vertical %+.0f   Jump %s", in.GetAxis("Horizontal"),
                      in.GetAxis("Vertical"), in.GetButton("Jump") ? "held" : "-");
        if (text) text->text = line;
    }
};

// Moves the demo pill with the same input the game reads.
class PillMover : public engine::Component {
public:
    // Holding a direction repeats the step once more than 0.12 s has gathered since the last one.
    // At 60 frames a second that is every 8th frame, as 7 frames give 0.117 s and 8 give 0.133 s.
    // The timer also runs while nothing is held, so a press after a pause moves the pill at once.
    void Update() override {
        engine::Input& in = engine().input();
        timer_ += engine().deltaTime();
        // The arrow keys win over the axis, and Left wins when both arrows are down. Only the sign
        // of the result is used, so a slightly tilted stick moves the pill as far as a key does:
        // one whole unit.
        const float h = in.GetKey(engine::Key::Left) ? -1.0f : in.GetKey(engine::Key::Right) ? 1.0f : in.GetAxis("Horizontal");
        if (h != 0 && timer_ > 0.12f) {
            transform().localPosition.x += h < 0 ? -1.0f : 1.0f;
            timer_ = 0;
        }
        // GetKeyDown and GetButtonDown react to the press, not the hold, so each press gives one
        // quarter turn, unlike the repeating sideways steps.
        if (in.GetKeyDown(engine::Key::Space) || in.GetButtonDown("Jump")) transform().localRotation -= 90;
    }

private:
    float timer_ = 0;
};

// Escape goes back to the widgets.
class BackOnEscape : public engine::Component {
public:
    void Update() override {
        if (engine().input().GetKeyDown(engine::Key::Escape)) engine().LoadScene("Widgets");
    }
};

// Wraps the engine's node, picture and text helpers and puts them together into finished widgets.
// It keeps only a reference to the engine. The objects it makes belong to the scene, so a Builder
// can be a local of the build function and the returned references stay usable after it is gone.
class Builder {
public:
    explicit Builder(engine::Engine& e) : e_(e) {}

    GameObject& Node(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
        return ui::MakeNode(e_, name, parent, x, y, w, h);
    }
    ui::Image& Picture(GameObject& o, std::string_view sprite, int slice = 0) { return ui::AddPicture(o, sprite, slice); }
    ui::Text& Label(GameObject* parent, const std::string& s, float x, float y, float w, float h, float size,
                    ui::HorizontalAlign align = ui::HorizontalAlign::Left, bool bold = false, Color color = kInk) {
        auto& t = ui::AddText(Node("Label", parent, x, y, w, h), s, size, color, bold);
        t.horizontalAlign = align;
        return t;
    }
    // The label text also names the object, so "Play" gives "PlayButton". The button shows its
    // state by swapping sprites on the picture assigned as targetGraphic.
    ui::Button& MakeButton(GameObject* parent, const std::string& label, float x, float y, float w, float h) {
        GameObject& o = Node(label + "Button", parent, x, y, w, h);
        auto& img = Picture(o, N::ButtonNormal, Assets::kButtonSlice);
        auto& b = o.AddComponent<ui::Button>();
        b.targetGraphic = &img;
        b.sprites = {std::string(N::ButtonHovered), std::string(N::ButtonPressed), std::string(N::ButtonDisabled)};
        b.tints = {};
        // White tints leave the colours of the hovered, pressed and disabled sprites as drawn.
        // With other tints the state would be shown twice, by sprite and by colour.
        b.tints.hovered = b.tints.pressed = b.tints.disabled = {1, 1, 1, 1};
        auto& t = Label(&o, label, 0, -3, w, h, 26, ui::HorizontalAlign::Center, true);
        // Stretch ties the label to the button's own rectangle with an inset of 6 on one side,
        // which sets the text off centre by 3 points.
        t.gameObject().GetComponent<ui::RectTransform>()->Stretch(0, 0, 0, 6);
        return b;
    }
    ui::Toggle& MakeCheckbox(GameObject* parent, float x, float y, bool on) {
        GameObject& o = Node("Toggle", parent, x, y, 48, 48);
        auto& bg = Picture(o, N::ToggleOff);
        GameObject& mark = Node("Checkmark", &o, 0, 0, 48, 48);
        mark.GetComponent<ui::RectTransform>()->Stretch();
        auto& markImg = Picture(mark, N::ToggleOn);
        // The mark lies over the whole box, so it must not take the pointer; the background
        // picture below it is the one to be hit.
        markImg.raycastTarget = false;
        auto& t = o.AddComponent<ui::Toggle>();
        t.targetGraphic = &bg;
        t.graphic = &markImg;
        t.SetIsOnWithoutNotify(on);
        return t;
    }
    // Nests fill and knob inside the track, and the track inside a row 44 points high. The slider
    // gets the rectangles of fill and knob to place them by value, which is why both start without
    // a meaningful position.
    ui::Slider& MakeSlider(GameObject* parent, float x, float y, float w, float value) {
        GameObject& o = Node("Slider", parent, x, y, w, 44);
        auto& hit = o.AddComponent<ui::Image>();  // the whole row takes the pointer
        // Fully transparent, but still a pointer target. The visible parts below switch theirs
        // off, so a press anywhere in the row reaches the slider and not one of its pictures.
        hit.color = {0, 0, 0, 0};
        GameObject& track = Node("Track", &o, 0, 0, 0, 0);
        // Insets of 12 above and below leave a track 20 points high in the 44 point row, so the
        // touch area is larger than the bar that is seen.
        track.GetComponent<ui::RectTransform>()->Stretch(0, 12, 0, 12);
        Picture(track, N::SliderTrack, Assets::kSliderTrackSlice).raycastTarget = false;
        GameObject& fill = Node("Fill", &track, 0, 0, 0, 0);
        Picture(fill, N::SliderFill, Assets::kSliderTrackSlice).raycastTarget = false;
        GameObject& knob = Node("Knob", &track, 0, 0, 40, 40);
        auto& knobImg = Picture(knob, N::SliderKnob);
        knobImg.raycastTarget = false;
        auto& s = o.AddComponent<ui::Slider>();
        s.targetGraphic = &knobImg;
        s.fillRect = fill.GetComponent<ui::RectTransform>();
        s.handleRect = knob.GetComponent<ui::RectTransform>();
        // The lower end is just above zero, so code that reads the value should not wait for an
        // exact 0.
        s.SetRange(0.0001f, 1);
        s.SetValueWithoutNotify(value);
        return s;
    }
    // The hint serves as placeholder text and as part of the object's name. Text and placeholder
    // are two labels with the same insets, so typed text starts exactly where the hint stood;
    // change both together.
    ui::InputField& MakeField(GameObject* parent, const std::string& hint, float x, float y, float w, bool password) {
        GameObject& o = Node(hint + "Field", parent, x, y, w, 60);
        auto& bg = Picture(o, N::InputField, Assets::kInputFieldSlice);
        auto& f = o.AddComponent<ui::InputField>();
        f.targetGraphic = &bg;
        f.focusedSprite = std::string(N::InputFieldFocused);
        auto& text = Label(&o, "", 0, 0, 0, 0, 26, ui::HorizontalAlign::Left, false, kFieldInk);
        text.gameObject().GetComponent<ui::RectTransform>()->Stretch(18, 4, 18, 4);
        auto& ph = Label(&o, hint, 0, 0, 0, 0, 26, ui::HorizontalAlign::Left, false, kMuted);
        ph.gameObject().GetComponent<ui::RectTransform>()->Stretch(18, 4, 18, 4);
        f.textComponent = &text;
        f.placeholder = &ph;
        f.contentType = password ? ui::ContentType::Password : ui::ContentType::Standard;
        f.characterLimit = 40;
        return f;
    }
    GameObject& MakeCanvas(const std::string& name, int order) {
        GameObject& o = e_.CreateObject(name);
        o.AddComponent<ui::Canvas>().sortingOrder = order;
        return o;
    }

private:
    engine::Engine& e_;
};

void AddCamera(engine::Engine& e, float halfHeight) {
    auto& cam = e.CreateObject("Main Camera").AddComponent<engine::Camera>();
    // The size is half the visible height: 12 shows 24 units, the height of the World backdrop.
    // Its width of 13.5 follows from the 540 by 960 layout, as 24 * 540 / 960 = 13.5.
    cam.orthographicSize = halfHeight;
    cam.backgroundColor = kBackground;
    cam.gameObject().transform().localPosition = {0, 0, 10};
}

void AddCurtain(engine::Engine& e, Builder& b, const DemoSettings& settings) {
    // Order 100 against 0 for the scenes' own canvases puts the curtain above the widgets. A new
    // canvas that the curtain should cover needs an order below 100.
    GameObject& canvas = b.MakeCanvas("CurtainCanvas", 100);
    GameObject& curtain = e.CreateObject("Curtain", &canvas);
    curtain.SetTag("Curtains");
    // CreateObject doesn't go through Node, so the RectTransform has to be added by hand here.
    // Stretch then makes the curtain fill its canvas.
    curtain.AddComponent<ui::RectTransform>().Stretch();
    auto& img = curtain.AddComponent<ui::Image>();
    // The effect is found by name, so the curtain depends on the window having been given
    // CurtainEffect(), as DemoMain does.
    img.shader = std::string(Scenes::kCurtainEffect);
    img.material.SetFloat("_CutOff", settings.curtainCutOff);
    img.material.SetFloat("_Smoothing", Assets::kDefaultCurtainSmoothing);
    // From a cut-off of 1.1 on the curtain object is switched off altogether: `--curtain 2` leaves
    // it inactive, while `--curtain 0.5` keeps it in the scene.
    curtain.SetActive(settings.curtainCutOff < 1.1f);
}

void AddControlPad(engine::Engine& e, Builder& b, GameObject& canvas, float top) {
    GameObject& pad = b.Node("Controls", &canvas, 0, top, 540, 130);
    pad.SetTag("Controls");
    struct Key {
        std::string_view sprite;
        float x;
        int kind;  // 0 axis, 1 button
        const char* axis;
        float value;
    };
    // The three axis keys are 110 wide with gaps of 16, and the last key stands 20 further on. It
    // ends at 406 + 110 = 516, which leaves 24 at the right, the same margin as on the left. The
    // value of the button entry is not read.
    const Key keys[] = {{N::PadLeft, 24, 0, "Horizontal", -1},
                        {N::PadDown, 150, 0, "Vertical", -1},
                        {N::PadRight, 276, 0, "Horizontal", 1},
                        {N::PadRotate, 406, 1, "Jump", 0}};
    for (const Key& k : keys) {
        GameObject& o = b.Node(std::string(k.sprite), &pad, k.x, 10, 110, 110);
        auto& img = b.Picture(o, k.sprite);
        ui::Selectable* s = nullptr;
        if (k.kind == 0)
            s = &o.AddComponent<ui::ControlPadAxis>(k.axis, k.value);
        else
            s = &o.AddComponent<ui::ControlPadButton>(k.axis);
        // Both kinds derive from Selectable, so the picture that shows the pressed state can be
        // set in one place after the branch.
        s->targetGraphic = &img;
    }
    (void)e;
}

// Places everything by hand on a 540 by 960 layout. Widgets come first and their handlers later,
// so the starting values set in between can't reach a handler.
void BuildWidgets(engine::Engine& e, const DemoSettings& settings) {
    Builder b(e);
    AddCamera(e, 12);
    e.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
    GameObject& canvas = b.MakeCanvas("Canvas", 0);
    GameObject& backdrop = b.Node("Backdrop", &canvas, 0, 0, 540, 960);
    b.Picture(backdrop, N::StartBackdrop).raycastTarget = false;
    b.Label(&canvas, "Settings", 0, 28, 540, 56, 40, ui::HorizontalAlign::Center, true);

    GameObject& panel = b.Node("Panel", &canvas, 24, 104, 492, 590);
    b.Picture(panel, N::Panel, Assets::kPanelSlice);
    // Made before its label exists, because the speed toggles below already capture it. The label
    // is linked further down, before the scene runs.
    auto& status = e.CreateObject("Status").AddComponent<StatusLine>();

    b.Label(&panel, "Music", 28, 30, 120, 48, 26, ui::HorizontalAlign::Left, true);
    auto& music = b.MakeCheckbox(&panel, 140, 30, true);
    auto& musicVol = b.MakeSlider(&panel, 210, 32, 254, 0.8f);
    b.Label(&panel, "Sound", 28, 100, 120, 48, 26, ui::HorizontalAlign::Left, true);
    auto& sound = b.MakeCheckbox(&panel, 140, 100, false);
    auto& soundVol = b.MakeSlider(&panel, 210, 102, 254, 0.35f);
    soundVol.interactable = false;

    b.Label(&panel, "Speed", 28, 172, 110, 52, 26, ui::HorizontalAlign::Left, true);
    GameObject& groupObj = b.Node("SpeedGroup", &panel, 0, 0, 0, 0);
    auto& group = groupObj.AddComponent<ui::ToggleGroup>();
    const char* speeds[] = {"Low", "Med", "High"};
    for (int i = 0; i < 3; ++i) {
        // The toggles stand at x 140, 250 and 360, each 100 wide with a gap of 10.
        GameObject& o = b.Node(std::string(speeds[i]) + "Toggle", &panel, 140 + static_cast<float>(i) * 110, 172, 100, 52);
        auto& bg = b.Picture(o, N::ButtonDisabled, Assets::kButtonSlice);
        GameObject& on = b.Node("On", &o, 0, 0, 0, 0);
        on.GetComponent<ui::RectTransform>()->Stretch();
        auto& onImg = b.Picture(on, N::ButtonNormal, Assets::kButtonSlice);
        onImg.raycastTarget = false;
        b.Label(&o, speeds[i], 0, 0, 100, 46, 22, ui::HorizontalAlign::Center, true);
        auto& t = o.AddComponent<ui::Toggle>();
        t.targetGraphic = &bg;
        t.graphic = &onImg;
        // The toggle joins the group before its state is set, so the group knows all its members'
        // states from the start. Only index 1, "Med", begins switched on.
        t.SetGroup(&group);
        t.SetIsOnWithoutNotify(i == 1);
        // `speeds` is captured by value because the array is a local of this function; the copied
        // pointers lead to string literals, which stay valid. `status` is a reference, so the
        // Status object must stay as long as the toggles do.
        t.onValueChanged.AddListener([&status, i, speeds](bool isOn) {
            // A change of speed turns one toggle off and another on. Ignoring the off event keeps
            // the line on the newly chosen speed.
            if (isOn) status.Show(std::string("Speed: ") + speeds[i]);
        });
    }

    auto& email = b.MakeField(&panel, "E-mail", 28, 256, 436, false);
    auto& password = b.MakeField(&panel, "Password", 28, 332, 436, true);
    password.SetTextWithoutNotify("hunter22");

    auto& play = b.MakeButton(&panel, "Play", 28, 420, 208, 72);
    auto& locked = b.MakeButton(&panel, "Locked", 256, 420, 208, 72);
    locked.interactable = false;
    auto& world = b.MakeButton(&panel, "World", 28, 504, 436, 64);

    auto& statusText = b.Label(&canvas, "Tap, type or slide something", 24, 704, 492, 36, 22,
                               ui::HorizontalAlign::Center, false, kMuted);
    status.text = &statusText;
    auto& probeText = b.Label(&canvas, "", 24, 738, 492, 30, 20, ui::HorizontalAlign::Center, false, kMuted);
    e.CreateObject("Probe").AddComponent<InputProbe>().text = &probeText;

    play.onClick.AddListener([&status] { status.Show("Play clicked"); });
    world.onClick.AddListener([&e] { e.LoadScene("World"); });
    music.onValueChanged.AddListener([&status](bool on) { status.Show(on ? "Music on" : "Music off"); });
    sound.onValueChanged.AddListener([&status](bool on) { status.Show(on ? "Sound on" : "Sound off"); });
    musicVol.onValueChanged.AddListener([&status](float v) {
        char line[48];
        std::snprintf(line, sizeof line, "Music volume %.2f", static_cast<double>(v));
        status.Show(line);
    });
    // The e-mail field reports when editing ends, the password field at each change. The password
    // handler leaves its argument unnamed, so the typed text never reaches the status line.
    email.onEndEdit.AddListener([&status](const std::string& s) { status.Show("E-mail: " + s); });
    password.onValueChanged.AddListener([&status](const std::string&) { status.Show("Password changed"); });

    AddControlPad(e, b, canvas, 790);
    AddCurtain(e, b, settings);
    if (settings.focusField) {
        // The sample has 38 characters, within the field's limit of 40. It is set without
        // notifying, before the field takes the focus, so editing starts with the text in place.
        email.SetTextWithoutNotify("player.one@example.org and a long tail");
        email.ActivateInputField();
    }
}

void BuildWorld(engine::Engine& e, const DemoSettings& settings) {
    Builder b(e);
    AddCamera(e, 12);
    e.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
    // Creates one sprite object of the given size in world units. With a parent, `pos` is relative
    // to it, as for the two halves of the pill.
    auto sprite = [&e](const std::string& name, std::string_view s, engine::Vector3 pos, float w, float h,
                       GameObject* parent = nullptr) -> engine::SpriteRenderer& {
        GameObject& o = e.CreateObject(name, parent);
        o.transform().localPosition = pos;
        auto& sr = o.AddComponent<engine::SpriteRenderer>(std::string(s));
        sr.width = w;
        sr.height = h;
        return sr;
    };
    sprite("Backdrop", N::LevelBackdrop, {0, 0, 5}, 13.5f, 24);
    // The field is 8 by 16 cells of one unit around (0, 1), so it covers x -4 to 4 and y -7 to 9.
    // The frame is 0.8 larger each way, a border of 0.4 on every side.
    sprite("Field", N::FieldBackground, {0, 1, 2}, 8, 16);
    sprite("Frame", N::FieldFrame, {0, 1, 1}, 8.8f, 16.8f);
    // Viruses of all six colours at cell centres, each at its own speed.
    for (int c = 1; c <= 6; ++c) {
        // The column is c - 1 and the row repeats every three colours: colour 1 lands at (-3.5,
        // -4.5), colour 3 at (-1.5, -5.5) and colour 6 at (1.5, -5.5).
        auto& v = sprite("Virus", "", {-3.5f + static_cast<float>(c - 1), -5.5f + static_cast<float>(c % 3), 0}, 1, 1);
        auto& anim = v.gameObject().AddComponent<engine::Animator>("Virus" + std::string(Assets::ColourName(c)));
        anim.frameCount = Assets::kVirusFrames;
        anim.framesPerSecond = Assets::kVirusFramesPerSecond;
        // Speed runs from 0.88 for colour 1 to 1.28 for colour 6, and the phase from 0.1 to 0.6,
        // so the viruses don't move in step.
        anim.speed = 0.8f + 0.08f * static_cast<float>(c);
        anim.phase = 0.1f * static_cast<float>(c);
    }
    // A pill of two joined halves, turned a quarter; a lone half; a burst.
    GameObject& pill = e.CreateObject("Pill");
    pill.transform().localPosition = {0.5f, 5.5f, -1};
    // The mover sits on the parent, so both halves shift and turn together around the point
    // between them.
    pill.AddComponent<PillMover>();
    sprite("HalfA", Assets::SpriteNames::HalfJoined(1), {-0.5f, 0, 0}, 1, 1, &pill);
    // Both halves use the same kind of joined sprite. Turning the right one by 180 degrees brings
    // its joined side to face the left one; the next pill below does the same.
    sprite("HalfB", Assets::SpriteNames::HalfJoined(2), {0.5f, 0, 0}, 1, 1, &pill).gameObject().transform().localRotation = 180;
    sprite("Lone", Assets::SpriteNames::HalfLone(3), {2.5f, -6.5f, 0}, 1, 1);
    auto& burst = sprite("Burst", "", {-1.5f, -2.5f, -1}, 1.8f, 1.8f);
    auto& burstAnim = burst.gameObject().AddComponent<engine::Animator>("KillPurple");
    burstAnim.frameCount = Assets::kKillEffectFrames;
    burstAnim.framesPerSecond = Assets::kKillEffectFramesPerSecond;
    // Preview box and the next pill above the field.
    sprite("Preview", N::PreviewBox, {0, 10.3f, 0.5f}, 2.6f, 1.4f);
    sprite("NextA", Assets::SpriteNames::HalfJoined(3), {-0.5f, 10.3f, 0}, 1, 1);
    sprite("NextB", Assets::SpriteNames::HalfJoined(1), {0.5f, 10.3f, 0}, 1, 1).gameObject().transform().localRotation = 180;

    GameObject& canvas = b.MakeCanvas("Canvas", 0);
    b.Label(&canvas, "SCORE\n004250", 16, 10, 160, 70, 24, ui::HorizontalAlign::Left, true);
    b.Label(&canvas, "LEVEL\n05", 364, 10, 160, 70, 24, ui::HorizontalAlign::Right, true);
    AddControlPad(e, b, canvas, 800);
    e.CreateObject("Back").AddComponent<BackOnEscape>();
    AddCurtain(e, b, settings);
}

}  // namespace

// The lambdas copy the settings, because the parameter is gone by the time a scene is loaded.
// Going back and forth between the scenes rebuilds each with the same curtain and focus settings.
void RegisterDemoScenes(engine::Engine& engine, DemoSettings settings) {
    engine.RegisterScene("Widgets", [settings](engine::Engine& e) { BuildWidgets(e, settings); });
    engine.RegisterScene("World", [settings](engine::Engine& e) { BuildWorld(e, settings); });
}

}  // namespace demo
