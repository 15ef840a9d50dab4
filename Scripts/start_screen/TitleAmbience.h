#pragma once
// The title screen's slow life behind the menu: pill halves drifting up and
// viruses that blink now and then. It moves in steps a few times a second
// rather than every frame: the window draws only frames that differ from the
// last one, so between steps an idle menu costs no drawing at all. It runs
// only while its object is shown (the main menu) with nothing over it, and
// stands still for a player who asked for less motion.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {
class Preferences;
}

class TitleAmbience : public engine::Component {
public:
    static constexpr int kStepsPerSecond = 8;
    // Preference (integer): 1 keeps the title screen still.
    static constexpr const char* kReduceMotionKey = "ReduceMotion";

    struct Piece {
        engine::Ref<engine::ui::RectTransform> rect;
        engine::Ref<engine::ui::Image> image;
        float x = 0, y = 0;      // top-left at time 0, canvas units
        float rise = 0;          // canvas units a second, upwards
        float sway = 0;          // sideways reach, canvas units
        float swayPeriod = 1;    // seconds
        // A virus blinks: its idle frames played once every `blinkSteps` steps, from `blinkPhase`.
        std::vector<std::string> frames;  // frame 0 the resting look
        int blinkSteps = 0;
        int blinkPhase = 0;
    };
    std::vector<Piece> pieces;
    // The span pieces drift through before they come round again (canvas units, y down).
    float top = -80, bottom = 1040;
    const engine::Preferences* preferences = nullptr;
    // Screens drawn over the menu (how to play, dialogs, the loading cover):
    // while one shows the pieces wait where they are, so nothing under it redraws.
    std::vector<engine::ObjectRef> coveredBy;
    // The names of overlays made later over everything (the rating prompt):
    // looked for only when a step is due, and waited under the same way.
    std::vector<std::string> overlays;

    // Reads the motion preference; places every piece at its first step.
    void Start() override;
    // Moves the pieces only when a new step is due; a frame between steps changes nothing.
    void Update() override;

    // Places every piece as it is at that step (public for tests).
    void ShowStep(long step);
    bool still() const { return still_; }

private:
    bool Covered() const;
    bool OverlayAppeared();

    bool still_ = false;
    engine::ObjectRef overlay_;  // the overlay found showing, while it lives
    long shownStep_ = -1;
    double clock_ = 0;  // seconds this menu has been shown
};
