#pragma once
// The strip along the bottom of a replay's window: "REPLAY", which level of
// the run is showing, and the watcher's buttons (play and pause, the speed,
// the next level, back to the board). It lives in an engine of its own, over
// the level's, so the watcher's clicks and keys land here and never on the
// field, and it works while the level stands still.
//
// It only shows and asks: the window reads what the watcher asked for
// (TakeRequest) once a frame and does it.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/Text.h"

class ReplayBar : public engine::Component {
public:
    enum class Request { None, PlayPause, Speed, NextLevel, Board };

    ReplayBar() { needsStart_ = false; }

    float barHeight = 96;  // canvas units
    engine::ObjectRef bar;
    engine::Ref<engine::ui::Text> levelText;  // "Level 2 of 3", and how it ended once it has
    engine::Ref<engine::ui::Text> playText;   // the play/pause button's caption
    engine::Ref<engine::ui::Text> speedText;  // "1x", "2x", "4x"
    engine::ObjectRef nextButton;

    // The buttons' handlers.
    void PlayPause() { request_ = Request::PlayPause; }
    void Speed() { request_ = Request::Speed; }
    void NextLevel() { request_ = Request::NextLevel; }
    void Board() { request_ = Request::Board; }

    // What the watcher asked for since the last call.
    Request TakeRequest();

    // What the strip shows: `level` (the level's line), the state of play.
    void Show(const std::string& level, bool paused, int speed, bool hasNextLevel);

    // Lays the strip along the bottom of whatever the window shows.
    void Update() override;

private:
    Request request_ = Request::None;
    engine::ui::Rect laidOutFor_;
};
