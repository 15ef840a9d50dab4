#include "Scenes/WidgetParts.h"

#include "Assets/SpriteNames.h"
#include "platform/engine/ui/RectTransform.h"

namespace Scenes {

namespace ui = engine::ui;
namespace Names = Assets::SpriteNames;

namespace {
constexpr float kKnobSize = 44;
}  // namespace

ui::Slider& SpriteSlider(engine::Engine& engine, std::string name, engine::GameObject* parent, float x, float y,
                         float w, float sideInset) {
    engine::GameObject& o = ui::MakeNode(engine, std::move(name), parent, x, y, w, 48);
    o.AddComponent<ui::Image>().color = {0, 0, 0, 0};  // the whole row takes the finger, not only the thin track
    engine::GameObject& track = ui::MakeFill(engine, "Track", &o);
    track.GetComponent<ui::RectTransform>()->Stretch(sideInset, 12, sideInset, 12);
    ui::AddPicture(track, Names::SliderTrack, Assets::kSliderTrackSlice).raycastTarget = false;
    engine::GameObject& fill = ui::MakeNode(engine, "Fill", &track, 0, 0, 0, 0);
    ui::AddPicture(fill, Names::SliderFill, Assets::kSliderTrackSlice).raycastTarget = false;
    // The knob slides along the track less half its own width at each end,
    // so at either end of the range it still sits on the track, not past it.
    engine::GameObject& travel = ui::MakeFill(engine, "KnobTravel", &track);
    travel.GetComponent<ui::RectTransform>()->Stretch(kKnobSize / 2, 0, kKnobSize / 2, 0);
    engine::GameObject& knob = ui::MakeNode(engine, "Knob", &travel, 0, 0, kKnobSize, kKnobSize);
    auto& knobImg = ui::AddPicture(knob, Names::SliderKnob);
    knobImg.raycastTarget = false;
    auto& s = o.AddComponent<ui::Slider>();
    s.targetGraphic = &knobImg;
    s.fillRect = fill.GetComponent<ui::RectTransform>();
    s.handleRect = knob.GetComponent<ui::RectTransform>();
    return s;
}

}  // namespace Scenes
