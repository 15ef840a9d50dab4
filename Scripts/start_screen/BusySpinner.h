#pragma once
// Shows that an online call the player started is still running: a cover
// over the dialog that keeps a second press off its buttons, with a turning
// spinner and a short caption. It appears as the call starts and goes when
// the answer comes (the answer's dialog then shows). It runs on real time:
// the social network's screens stop game time while they are up.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Image.h"

class SocialManager;

class BusySpinner : public engine::Component {
public:
    // --- scene set-up ---
    engine::ObjectRef _cover;               // shown while a call runs
    engine::Ref<engine::ui::Image> _spinner;
    std::vector<engine::SpriteId> _frames;  // one turn
    float _framesPerSecond = 12;
    engine::Ref<SocialManager> _social;
    // The cover's veil, which keeps presses off the dialog; past the longest
    // wait a request can take (the transport gives up after 30 s) it lets
    // them through again, so nothing can hold the player behind it for good.
    engine::Ref<engine::ui::Image> _veil;
    float _blockSeconds = 35;
    // Shown while the social login waits on the browser, which may never come back.
    engine::ObjectRef _cancel;

    void Update() override;
    bool Working() const;
    bool shown() const { return _cover && _cover->activeSelf(); }

private:
    float clock_ = 0;
};
