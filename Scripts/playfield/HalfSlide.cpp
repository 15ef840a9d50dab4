#include "Scripts/playfield/HalfSlide.h"

#include <algorithm>
#include <cmath>

#include "Scripts/playfield/ClearEffects.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/PillController.h"
#include "Scripts/playfield/VirusController.h"
#include "platform/engine/Engine.h"

namespace {
constexpr float kPi = 3.14159265f;
// More than this many cells behind and the glide would lag the game.
constexpr float kMaxTrail = 1.5f;
}  // namespace

void HalfSlide::Start() {
    lastY_ = transform().position().y;
    if (auto* vc = gameObject().GetComponent<VirusController>())
        if (vc->_gameField) effects_ = vc->_gameField->_clearEffects;
    if (engine::GameObject* pill = transform().parent()) {
        pill_ = pill->GetComponent<PillController>();
        if (pill_.get()) pillObject_ = pill;
    }
    wasActive_ = MovesWithPlayer();
}

bool HalfSlide::MovesWithPlayer() const {
    // A half no longer under the object it came with (most of the field) is
    // told apart without resolving the pill's reference.
    if (transform().parent() != pillObject_) return false;
    const PillController* pc = pill_.get();
    return pc && pc->enabled && transform().parent() == &pc->gameObject();
}

bool HalfSlide::MotionAllowed() const { return effects_ && !effects_->_reduceMotion; }

void HalfSlide::Update() {
    const float y = transform().position().y;
    const float drop = lastY_ - y;
    lastY_ = y;
    // A cascade step is a whole cell down; anything else (the preview moving
    // to the spawn, the lift onto the cell centre at the lock) is not a fall.
    const bool fell = drop > 0.5f && std::fabs(drop - std::round(drop)) < 0.01f;
    const bool active = MovesWithPlayer();
    if (fell && !active && MotionAllowed()) {
        trail_ = std::min(kMaxTrail, trail_ + drop);
        settle_ = -1;
    }
    if (wasActive_ && !active && MotionAllowed()) settle_ = 0;  // the pill has just locked
    wasActive_ = active;
    const float dt = engine().deltaTime();
    if (trail_ > 0) {
        trail_ = std::max(0.0f, trail_ - dt / kStepSeconds);
        if (trail_ == 0) settle_ = 0;
    } else if (settle_ >= 0) {
        settle_ += dt;
        if (settle_ >= kSettleSeconds) settle_ = -1;
    }
    if (!MotionAllowed()) trail_ = 0, settle_ = -1;
    offset_ = trail_ > 0 ? trail_ : settle_ >= 0 ? -kSettleDepth * std::sin(kPi * settle_ / kSettleSeconds) : 0.0f;
    if (offset_ != 0 || placed_) Place(offset_);
}

void HalfSlide::Place(float offset) {
    const engine::Vector3 at = transform().position();
    for (engine::GameObject* look : transform().children()) {
        if (offset == 0) {
            look->transform().localPosition = {0, 0, look->transform().localPosition.z};
        } else {
            const float z = look->transform().position().z;
            look->transform().SetPosition({at.x, at.y + offset, z});
        }
    }
    placed_ = offset != 0;
}
