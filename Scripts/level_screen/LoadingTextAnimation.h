#pragma once
// The dots of a loading caption: "Loading." -> "Loading.." -> "Loading..." -> "Loading.".
#include "platform/engine/Component.h"
#include "platform/engine/ui/Text.h"

class LoadingTextAnimation : public engine::Component {
public:
    engine::ui::Text* _text = nullptr;
    float _timer = 0;
    float _amimationSpeed = 2;  // seconds between steps

    void Start() override;
    void Update() override;
};
