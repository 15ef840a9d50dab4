#pragma once
// A word over the field that says what just happened ("+300", "CHAIN"):
// it pops in, rises `rise` canvas units over its `seconds` of game time,
// fades through the last third and removes its object. With `still` it
// neither pops nor rises (the reduce-motion choice), it only fades. The
// texts on its object and its direct children (a drop shadow) move as one.
#include <vector>

#include "platform/engine/Component.h"

namespace engine::ui {
class RectTransform;
class Text;
}

class FloatingLabel : public engine::Component {
public:
    float seconds = 0.9f;
    float rise = 40.0f;
    bool still = false;

    void Start() override;
    void Update() override;

private:
    struct Part {
        engine::ui::Text* text;
        float size;
        float alpha;
    };
    void Apply();
    float age_ = 0;
    float baseTop_ = 0;
    engine::ui::RectTransform* rect_ = nullptr;
    std::vector<Part> parts_;
};
