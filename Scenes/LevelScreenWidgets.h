#pragma once
// Small makers for the level screen's widgets and 2D sprites, so the layout
// code reads as a list of places and sizes (canvas units: 540 x 960, origin
// top-left, y down; world units: 40 canvas units each).
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

namespace Scenes {

struct Palette {
    static engine::Color Ink() { return engine::Color::Rgba8(245, 246, 252); }
    static engine::Color Muted() { return engine::Color::Rgba8(170, 182, 220); }
    static engine::Color Gold() { return engine::Color::Rgba8(255, 214, 92); }
    static engine::Color Alarm() { return engine::Color::Rgba8(255, 120, 120); }
    static engine::Color Calm() { return engine::Color::Rgba8(120, 230, 150); }
    static engine::Color Dim() { return {0.02f, 0.03f, 0.08f, 0.62f}; }
};

class ScreenBuilder {
public:
    explicit ScreenBuilder(engine::Engine& e) : e_(e) {}

    engine::GameObject& Canvas(const std::string& name, int sortingOrder);
    // A widget node with its top-left corner at (x, y) of its parent.
    engine::GameObject& Node(const std::string& name, engine::GameObject* parent, float x, float y, float w, float h);
    // A node that fills its parent.
    engine::GameObject& Fill(const std::string& name, engine::GameObject* parent);
    engine::ui::Image& Picture(engine::GameObject& o, std::string_view sprite, int slice = 0);
    engine::ui::Text& Label(const std::string& name, engine::GameObject* parent, const std::string& text, float x,
                            float y, float w, float h, float size, engine::Color color = Palette::Ink(),
                            bool bold = true);
    engine::ui::Button& TextButton(const std::string& name, engine::GameObject* parent, const std::string& label,
                                   float x, float y, float w, float h, float fontSize);
    // An on/off switch whose own image the game swaps; no check mark.
    engine::ui::Toggle& Switch(const std::string& name, engine::GameObject* parent, float x, float y, float w, float h);
    engine::ui::Slider& VolumeSlider(const std::string& name, engine::GameObject* parent, float x, float y, float w);
    // A full-screen dimmed layer that keeps clicks off what lies under it, with a centred panel.
    struct DialogParts {
        engine::GameObject* root;   // shown and hidden as the dialog
        engine::GameObject* panel;  // where the content goes
    };
    DialogParts Dialog(const std::string& name, engine::GameObject* parent, float panelTop, float panelHeight);

    // A 2D sprite at a world position (x, y, depth), size in world units.
    engine::SpriteRenderer& Sprite(const std::string& name, engine::GameObject* parent, std::string_view sprite,
                                   engine::Vector3 localPosition, float w, float h);

    static constexpr float kPanelWidth = 440;

private:
    engine::Engine& e_;
};

}  // namespace Scenes
