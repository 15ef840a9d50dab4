/*
 * Steps the caption of the Text found in Start each time the summed frame time passes
 * _amimationSpeed; other captions stay as they are.
 */
#include "Scripts/level_screen/LoadingTextAnimation.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

void LoadingTextAnimation::Start() { _text = gameObject().GetComponent<engine::ui::Text>(); }

void LoadingTextAnimation::Update() {
    _timer += engine().deltaTime();
    if (!(_timer > _amimationSpeed)) return;
    if (_text) {
        if (_text->text == "Loading.")
            _text->text = "Loading..";
        else if (_text->text == "Loading..")
            _text->text = "Loading...";
        else if (_text->text == "Loading...")
            _text->text = "Loading.";
    }
    // Starts again from zero, so the overshoot is dropped.
    _timer = 0;
}
