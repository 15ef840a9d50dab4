/*
 * Builds the menu's widgets out of engine objects and components. Screen and Dialog lay down a
 * full-size root with a backdrop and hand back a panel, and callers then place buttons, switches,
 * sliders and entries on that panel. Each interactive widget is one object holding its image and
 * its control component, with captions and overlays as children. Widgets come back by reference so
 * the caller can go on to set what the kit leaves open. The kit keeps no record of what it made;
 * its one piece of state is the engine reference.
 */
#include "Scenes/StartSceneWidgets.h"

#include "Scenes/WidgetParts.h"

#include "Assets/SpriteAtlas.h"
#include "Assets/SpriteNames.h"
#include "platform/engine/ui/Image.h"

namespace Scenes::menu {

namespace N = Assets::SpriteNames;
using engine::Color;
using engine::GameObject;

// The palette functions each build their colour on the first call and return the same object
// afterwards, so the reference stays valid and no start-up order between files matters.
const Color& Ink() {
    static const Color c = Color::Rgba8(250, 247, 255);
    return c;
}
const Color& SoftInk() {
    static const Color c = Color::Rgba8(200, 190, 230);
    return c;
}
const Color& Gold() {
    static const Color c = Color::Rgba8(255, 214, 102);
    return c;
}
const Color& FieldInk() {
    static const Color c = Color::Rgba8(40, 28, 70);
    return c;
}

namespace {

// Multiplies the teal button art: a calm blue for secondary actions. The
// ones that cannot be undone are the grey art warmed to red, in every state,
// so hovering never turns them into an inviting teal.
Color StyleTint(ButtonStyle style) {
    switch (style) {
        case ButtonStyle::Secondary:
            // Keeps blue full while cutting red to about 0.70 and green to about 0.55, which takes
            // the green out of the teal.
            return Color::Rgba8(178, 140, 255);
        case ButtonStyle::Danger:
            return {1.0f, 0.42f, 0.42f, 1};
        case ButtonStyle::Primary:
            // Falls through to white below, and multiplying by white leaves the art as drawn.
            break;
    }
    return {1, 1, 1, 1};
}

// Steps the caption with the button's height: 84 and up gives 36, 76 gives 30, 60 gives 24, and 59
// or less gives 20.
float CaptionSize(float buttonHeight) {
    if (buttonHeight >= 84) return 36;
    if (buttonHeight >= kButtonHeight) return 30;
    return buttonHeight >= kSmallButtonHeight ? 24 : 20;
}

// Room between a caption and its button's edges, on each side.
constexpr float kCaptionPadding = 16;

constexpr float kTitleSize = 40;        // a screen's title, over the backdrop
constexpr float kDialogTitleSize = 34;  // the same style inside a dialog's smaller panel

}  // namespace

GameObject& Kit::Node(std::string name, GameObject* parent, float x, float y, float w, float h) {
    return ui::MakeNode(e_, std::move(name), parent, x, y, w, h);
}

GameObject& Kit::Stretched(std::string name, GameObject* parent) { return ui::MakeFill(e_, std::move(name), parent); }

ui::Image& Kit::Picture(GameObject& obj, std::string_view sprite, int slice) { return ui::AddPicture(obj, sprite, slice); }

ui::Image& Kit::Sprite(std::string name, GameObject* parent, std::string_view sprite, float x, float y, float w,
                       float h) {
    auto& img = Picture(Node(std::move(name), parent, x, y, w, h), sprite);
    // Decoration must not take the pointer, or a picture laid over a button would swallow its
    // presses.
    img.raycastTarget = false;
    img.preserveAspect = true;
    return img;
}

// Text starts in the light Ink colour; callers that need another, such as titles and entries,
// recolour the returned text.
ui::Text& Kit::Label(std::string name, GameObject* parent, const std::string& text, float x, float y, float w,
                     float h, float size, ui::HorizontalAlign align, bool bold) {
    auto& t = ui::AddText(Node(std::move(name), parent, x, y, w, h), text, size, Ink(), bold);
    t.horizontalAlign = align;
    return t;
}

// Passes no alignment, so Label's default applies and the wrapped lines are centred horizontally.
ui::Text& Kit::Paragraph(std::string name, GameObject* parent, const std::string& text, float x, float y, float w,
                         float h, float size) {
    auto& t = Label(std::move(name), parent, text, x, y, w, h, size);
    t.wrap = true;
    t.verticalAlign = ui::VerticalAlign::Top;
    return t;
}

// Danger buttons keep a single sprite and show hover and press by brightness alone. The other
// styles swap sprites for each state, so their state tints are set to white to keep the swapped
// art from being tinted a second time.
ui::Button& Kit::Button(std::string name, GameObject* parent, const std::string& label, float x, float y, float w,
                        float h, std::function<void()> onClick, ButtonStyle style) {
    GameObject& o = Node(std::move(name), parent, x, y, w, h);
    const bool danger = style == ButtonStyle::Danger;
    auto& img = Picture(o, danger ? N::ButtonDisabled : N::ButtonNormal, Assets::kButtonSlice);
    img.color = StyleTint(style);
    auto& b = o.AddComponent<ui::Button>();
    b.targetGraphic = &img;
    b.tints = {};
    if (danger) {
        b.tints.hovered = {1.25f, 1.25f, 1.25f, 1};
        b.tints.pressed = {0.8f, 0.8f, 0.8f, 1};
    } else {
        b.sprites = {std::string(N::ButtonHovered), std::string(N::ButtonPressed), std::string(N::ButtonDisabled)};
        b.tints.hovered = b.tints.pressed = b.tints.disabled = {1, 1, 1, 1};
    }
    // The face sits above the button's lip: lift the caption off the bottom edge.
    auto& t = Label("Label", &o, label, 0, 0, w, h, CaptionSize(h), ui::HorizontalAlign::Center, true);
    // Replaces the rectangle given to Label. On a button 76 high the caption's box is 69 high,
    // which puts its centre 3.5 above the button's middle.
    t.gameObject().GetComponent<ui::RectTransform>()->Stretch(kCaptionPadding, 0, kCaptionPadding, 7);
    b.onClick.AddListener(std::move(onClick));
    return b;
}

// The starting sprite and the toggle's value both come from `on`, so they agree from the start. No
// `graphic` is assigned, so a later change of value needs its sprite swapped from outside.
ui::Toggle& Kit::Switch(std::string name, GameObject* parent, float x, float y, bool on) {
    GameObject& o = Node(std::move(name), parent, x, y, 96, 48);
    auto& img = Picture(o, on ? N::ToggleOn : N::ToggleOff);
    auto& t = o.AddComponent<ui::Toggle>();
    t.targetGraphic = &img;
    // Set without notifying, because this is the initial state and not a player's change.
    t.SetIsOnWithoutNotify(on);
    return t;
}

// Two faces are stacked: the grey one is always there, and the lit one over it is the toggle's
// `graphic`, which follows its value. The starting value is not set here.
ui::Toggle& Kit::Choice(std::string name, GameObject* parent, const std::string& label, float x, float y, float w,
                        float h) {
    GameObject& o = Node(std::move(name), parent, x, y, w, h);
    auto& bg = Picture(o, N::ButtonDisabled, Assets::kButtonSlice);
    GameObject& lit = Stretched("On", &o);
    auto& litImg = Picture(lit, N::ButtonNormal, Assets::kButtonSlice);
    // The lit face covers the whole button, so it lets the pointer through to the grey face, which
    // is the toggle's target.
    litImg.raycastTarget = false;
    auto& caption = Label("Label", &o, label, 0, 0, w, h, 24, ui::HorizontalAlign::Center, true);
    caption.gameObject().GetComponent<ui::RectTransform>()->Stretch(4, 0, 4, 7);
    auto& t = o.AddComponent<ui::Toggle>();
    t.targetGraphic = &bg;
    t.graphic = &litImg;
    return t;
}

// Sets the range and the stepping but no value; the caller gives the slider its position.
ui::Slider& Kit::Slider(std::string name, GameObject* parent, float x, float y, float w, float minValue,
                        float maxValue, bool wholeNumbers) {
    auto& s = SpriteSlider(e_, std::move(name), parent, x, y, w, 4);
    s.SetRange(minValue, maxValue);
    s.SetWholeNumbers(wholeNumbers);
    return s;
}

ui::InputField& Kit::Field(std::string name, GameObject* parent, const std::string& hint, float x, float y, float w,
                           bool password) {
    GameObject& o = Node(std::move(name), parent, x, y, w, kFieldHeight);
    auto& bg = Picture(o, N::InputField, Assets::kInputFieldSlice);
    auto& f = o.AddComponent<ui::InputField>();
    f.targetGraphic = &bg;
    f.focusedSprite = std::string(N::InputFieldFocused);
    // The zero size is only a placeholder, as the stretch on the next line sets the real
    // rectangle: 20 in from the sides and 4 from top and bottom, 56 high in an entry of 64.
    auto& text = Label("Text", &o, "", 0, 0, 0, 0, 26, ui::HorizontalAlign::Left);
    text.gameObject().GetComponent<ui::RectTransform>()->Stretch(20, 4, 20, 4);
    text.color = FieldInk();
    // Without clipping, an address longer than the entry would run out over its edges.
    text.clipToRect = true;
    auto& ph = Label("Placeholder", &o, hint, 0, 0, 0, 0, 24, ui::HorizontalAlign::Left);
    // Same insets as the typed text, so the hint and the first typed letter start at the same left
    // edge.
    ph.gameObject().GetComponent<ui::RectTransform>()->Stretch(20, 4, 20, 4);
    ph.color = Color::Rgba8(130, 120, 160);
    f.textComponent = &text;
    f.placeholder = &ph;
    f.contentType = password ? ui::ContentType::Password : ui::ContentType::Standard;
    return f;  // the screen sets each entry's limit by what it takes
}

ui::Image& Kit::Backdrop(GameObject& root) {
    // The menu's own backdrop, dimmed, and opaque: nothing of the screens
    // under a dialog (their buttons, the logo) shows through or seems to
    // belong to it. It takes the pointer, so nothing behind can be pressed.
    auto& back = Picture(root, N::StartBackdrop);
    back.color = BackdropTint();
    return back;
}

const Color& BackdropTint() {
    // Multiplies the art down to about 0.36 red, 0.31 green and 0.48 blue, so the dimmed picture
    // leans to violet.
    static const Color c = Color::Rgba8(92, 80, 122);
    return c;
}

// `panelTop` and `panelBottom` are both measured from the top of the screen, and the bottom must
// be the larger: 120 and 900 give a panel 780 high and 492 wide. The title belongs to the root and
// spans 44 to 108, so a panel starting above 108 would overlap it.
Frame Kit::Screen(std::string name, GameObject* parent, const std::string& title, float panelTop, float panelBottom) {
    GameObject& root = Stretched(std::move(name), parent);
    Backdrop(root);
    auto& heading = Label("Title", &root, title, 0, 44, kScreenWidth, 64, kTitleSize, ui::HorizontalAlign::Center, true);
    heading.color = Gold();
    GameObject& panel = Node("Panel", &root, kPanelInset, panelTop, kScreenWidth - 2 * kPanelInset, panelBottom - panelTop);
    Picture(panel, N::Panel, Assets::kPanelSlice);
    return {&root, &panel};
}

// The panel is 476 wide and starts 32 from the left; a height of 400 puts its top at 280. A height
// over 960 makes the top negative, and the panel runs off both ends of the screen.
Frame Kit::Dialog(std::string name, GameObject* parent, const std::string& title, float height) {
    GameObject& root = Stretched(std::move(name), parent);
    Backdrop(root);
    const float width = kScreenWidth - 2 * kPanelInset - 16;
    GameObject& panel = Node("Panel", &root, (kScreenWidth - width) / 2, (kScreenHeight - height) / 2, width, height);
    Picture(panel, N::Panel, Assets::kPanelSlice);
    // Unlike a screen's title, this one is a child of the panel and moves with it. It takes up 22
    // to 74 from the panel's top, so content belongs below that.
    auto& heading = Label("Title", &panel, title, 0, 22, width, 52, kDialogTitleSize, ui::HorizontalAlign::Center, true);
    heading.color = Gold();
    return {&root, &panel};
}

}  // namespace Scenes::menu
