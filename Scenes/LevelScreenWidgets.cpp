/*
 * Turns names, places and sizes into engine objects with their components, so that layout code
 * only has to list what goes where. The larger makers are put together from the small ones: a text
 * button is a node with a picture and a label, a dialog is a filling layer with a panel node
 * inside. Each call creates its objects at once in the builder's engine; the builder keeps nothing
 * between calls but the reference to that engine, which must outlive it.
 */
#include "Scenes/LevelScreenWidgets.h"

#include "Scenes/WidgetParts.h"

#include "Assets/SpriteNames.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace Scenes {

namespace ui = engine::ui;
namespace Names = Assets::SpriteNames;
using engine::GameObject;

GameObject& ScreenBuilder::Canvas(const std::string& name, int sortingOrder) {
    GameObject& o = e_.CreateObject(name);
    o.AddComponent<ui::Canvas>().sortingOrder = sortingOrder;
    return o;
}

GameObject& ScreenBuilder::Node(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    return ui::MakeNode(e_, name, parent, x, y, w, h);
}

GameObject& ScreenBuilder::Fill(const std::string& name, GameObject* parent) { return ui::MakeFill(e_, name, parent); }

ui::Image& ScreenBuilder::Picture(GameObject& o, std::string_view sprite, int slice) {
    return ui::AddPicture(o, sprite, slice);
}

ui::Text& ScreenBuilder::Label(const std::string& name, GameObject* parent, const std::string& text, float x, float y,
                               float w, float h, float size, engine::Color color, bool bold) {
    return ui::AddText(Node(name, parent, x, y, w, h), text, size, color, bold);
}

ui::Button& ScreenBuilder::TextButton(const std::string& name, GameObject* parent, const std::string& label, float x,
                                      float y, float w, float h, float fontSize) {
    GameObject& o = Node(name, parent, x, y, w, h);
    auto& img = Picture(o, Names::ButtonNormal, Assets::kButtonSlice);
    auto& b = o.AddComponent<ui::Button>();
    b.targetGraphic = &img;
    // The names fill the hovered, pressed and disabled sprites in that order.
    b.sprites = {std::string(Names::ButtonHovered), std::string(Names::ButtonPressed),
                 std::string(Names::ButtonDisabled)};
    b.tints = {};
    // Plain white leaves the state sprites in their own colours: the picture tells the state, not
    // a tint.
    b.tints.hovered = b.tints.pressed = b.tints.disabled = {1, 1, 1, 1};
    // The button art has a lip at the bottom; the caption sits on the face, clear of the sides.
    auto& t = Label("Label", &o, label, 0, 0, w, h, fontSize);
    // Replaces the place Label gave with margins that follow the button's size: a button of 110 by
    // 52 leaves its caption 86 by 46.
    t.gameObject().GetComponent<ui::RectTransform>()->Stretch(12, 0, 12, 6);
    return b;
}

ui::Toggle& ScreenBuilder::Switch(const std::string& name, GameObject* parent, float x, float y, float w, float h) {
    GameObject& o = Node(name, parent, x, y, w, h);
    auto& img = Picture(o, Names::ToggleOn);
    auto& t = o.AddComponent<ui::Toggle>();
    t.targetGraphic = &img;
    // Matches the ToggleOn picture set above, without raising a change event.
    t.SetIsOnWithoutNotify(true);
    return t;
}

ui::Slider& ScreenBuilder::VolumeSlider(const std::string& name, GameObject* parent, float x, float y, float w) {
    auto& s = SpriteSlider(e_, name, parent, x, y, w, 0);
    // The low end is 0.0001 and not 0, so a reader of the value must not wait for an exact zero.
    s.SetRange(0.0001f, 1);
    s.SetValueWithoutNotify(1);
    return s;
}

ScreenBuilder::DialogParts ScreenBuilder::Dialog(const std::string& name, GameObject* parent, float panelTop, float panelHeight) {
    GameObject& dialog = Fill(name, parent);
    dialog.AddComponent<ui::Image>().color = Palette::Dim();
    // Centred across the canvas: (540 - 440) / 2 leaves 50 units on either side. The height of its
    // top is the caller's choice.
    GameObject& panel = Node("Panel", &dialog, (ui::Canvas::kWidth - kPanelWidth) / 2, panelTop, kPanelWidth,
                             panelHeight);
    Picture(panel, Names::Panel, Assets::kPanelSlice);
    return {&dialog, &panel};
}

engine::SpriteRenderer& ScreenBuilder::Sprite(const std::string& name, GameObject* parent, std::string_view sprite,
                                              engine::Vector3 localPosition, float w, float h) {
    GameObject& o = e_.CreateObject(name, parent);
    o.transform().localPosition = localPosition;
    auto& r = o.AddComponent<engine::SpriteRenderer>(std::string(sprite));
    r.width = w;
    r.height = h;
    return r;
}

}  // namespace Scenes
