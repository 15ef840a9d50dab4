#include "Scenes/WidgetParts.h"

#include "Assets/SpriteNames.h"
#include "platform/engine/ui/RectTransform.h"

namespace Scenes {

namespace ui = engine::ui;
namespace Names = Assets::SpriteNames;

namespace {
constexpr float kKnobSize = 44;
}  // namespace

engine::GameObject& UiNode(engine::Engine& engine, std::string name, engine::GameObject* parent, float x, float y,
                           float w, float h) {
    engine::GameObject& o = engine.CreateObject(std::move(name), parent);
    o.AddComponent<ui::RectTransform>().SetTopLeft(x, y, w, h);
    return o;
}

engine::GameObject& UiFill(engine::Engine& engine, std::string name, engine::GameObject* parent) {
    engine::GameObject& o = engine.CreateObject(std::move(name), parent);
    o.AddComponent<ui::RectTransform>().Stretch();
    return o;
}

ui::Image& UiPicture(engine::GameObject& obj, std::string_view sprite, int slice) {
    auto& img = obj.AddComponent<ui::Image>(std::string(sprite));
    img.sliceBorder = slice;
    return img;
}

ui::Slider& SpriteSlider(engine::Engine& engine, std::string name, engine::GameObject* parent, float x, float y,
                         float w, float sideInset) {
    engine::GameObject& o = UiNode(engine, std::move(name), parent, x, y, w, 48);
    o.AddComponent<ui::Image>().color = {0, 0, 0, 0};  // the whole row takes the finger, not only the thin track
    engine::GameObject& track = UiFill(engine, "Track", &o);
    track.GetComponent<ui::RectTransform>()->Stretch(sideInset, 12, sideInset, 12);
    UiPicture(track, Names::SliderTrack, Assets::kSliderTrackSlice).raycastTarget = false;
    engine::GameObject& fill = UiNode(engine, "Fill", &track, 0, 0, 0, 0);
    UiPicture(fill, Names::SliderFill, Assets::kSliderTrackSlice).raycastTarget = false;
    // The knob slides along the track less half its own width at each end,
    // so at either end of the range it still sits on the track, not past it.
    engine::GameObject& travel = UiFill(engine, "KnobTravel", &track);
    travel.GetComponent<ui::RectTransform>()->Stretch(kKnobSize / 2, 0, kKnobSize / 2, 0);
    engine::GameObject& knob = UiNode(engine, "Knob", &travel, 0, 0, kKnobSize, kKnobSize);
    auto& knobImg = UiPicture(knob, Names::SliderKnob);
    knobImg.raycastTarget = false;
    auto& s = o.AddComponent<ui::Slider>();
    s.targetGraphic = &knobImg;
    s.fillRect = fill.GetComponent<ui::RectTransform>();
    s.handleRect = knob.GetComponent<ui::RectTransform>();
    return s;
}

}  // namespace Scenes
