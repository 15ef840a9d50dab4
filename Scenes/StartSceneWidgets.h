#pragma once
// The start scene's widget kit: how its screens, panels, buttons, switches,
// sliders and entries look and where their parts sit. One look for the
// whole menu, so every screen reads the same on a phone.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace Scenes::menu {

namespace ui = engine::ui;

inline constexpr float kScreenWidth = 540;
inline constexpr float kScreenHeight = 960;
inline constexpr float kButtonHeight = 76;
inline constexpr float kSmallButtonHeight = 60;
inline constexpr float kFieldHeight = 64;
// A screen's panel from the screen's left and right edges.
inline constexpr float kPanelInset = 24;

const engine::Color& Ink();       // body text
const engine::Color& SoftInk();   // hints and secondary text
const engine::Color& Gold();      // titles
const engine::Color& FieldInk();  // text inside the light entries
const engine::Color& BackdropTint();  // the dimmed backdrop under every screen and dialog

enum class ButtonStyle { Primary, Secondary, Danger };

// A screen or dialog: its object (shown and hidden as a whole) and the panel
// its content goes on.
struct Frame {
    engine::GameObject* root = nullptr;
    engine::GameObject* panel = nullptr;
};

class Kit {
public:
    explicit Kit(engine::Engine& engine) : e_(engine) {}

    engine::Engine& engine() { return e_; }

    engine::GameObject& Node(std::string name, engine::GameObject* parent, float x, float y, float w, float h);
    engine::GameObject& Stretched(std::string name, engine::GameObject* parent);
    ui::Image& Picture(engine::GameObject& obj, std::string_view sprite, int slice = 0);
    ui::Image& Sprite(std::string name, engine::GameObject* parent, std::string_view sprite, float x, float y, float w,
                      float h);
    ui::Text& Label(std::string name, engine::GameObject* parent, const std::string& text, float x, float y, float w,
                    float h, float size, ui::HorizontalAlign align = ui::HorizontalAlign::Center, bool bold = false);
    // A wrapped paragraph, top-aligned.
    ui::Text& Paragraph(std::string name, engine::GameObject* parent, const std::string& text, float x, float y,
                        float w, float h, float size = 24);

    ui::Button& Button(std::string name, engine::GameObject* parent, const std::string& label, float x, float y,
                       float w, float h, std::function<void()> onClick, ButtonStyle style = ButtonStyle::Primary);
    // An on/off switch whose own image is the look (the scene hands the
    // controller the two sprites to swap).
    ui::Toggle& Switch(std::string name, engine::GameObject* parent, float x, float y, bool on);
    // A pill-shaped choice, lit while on (the speed choices).
    ui::Toggle& Choice(std::string name, engine::GameObject* parent, const std::string& label, float x, float y,
                       float w, float h);
    ui::Slider& Slider(std::string name, engine::GameObject* parent, float x, float y, float w, float minValue,
                       float maxValue, bool wholeNumbers);
    ui::InputField& Field(std::string name, engine::GameObject* parent, const std::string& hint, float x, float y,
                          float w, bool password);

    // The opaque, dimmed backdrop every screen and dialog stands on.
    ui::Image& Backdrop(engine::GameObject& root);
    // A full screen over the menu: the backdrop, which keeps clicks off
    // what lies behind, a title, and a panel from `panelTop` to `panelBottom`.
    Frame Screen(std::string name, engine::GameObject* parent, const std::string& title, float panelTop,
                 float panelBottom);
    // A dialog: the backdrop and a centred panel of the given height.
    Frame Dialog(std::string name, engine::GameObject* parent, const std::string& title, float height);

private:
    engine::Engine& e_;
};

}  // namespace Scenes::menu
