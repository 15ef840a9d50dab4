#include "Scripts/playfield/LinePresenter.h"

#include <algorithm>
#include <limits>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/playfield/Bonus.h"
#include "Scripts/playfield/ClearEffects.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/VirusController.h"

void LinePresenter::Begin(const engine::Vector3& origin) {
    origin_ = origin;
    minX_ = minY_ = std::numeric_limits<float>::max();
    maxX_ = maxY_ = std::numeric_limits<float>::lowest();
}

void LinePresenter::Leaving(const engine::GameObject& obj, LineClear::Stage stage) {
    const engine::Vector3 at = obj.transform().position();
    if (stage == LineClear::Stage::Row) {
        minX_ = std::min(minX_, at.x);
        maxX_ = std::max(maxX_, at.x);
    } else if (stage == LineClear::Stage::Column) {
        minY_ = std::min(minY_, at.y);
        maxY_ = std::max(maxY_, at.y);
    }
}

void LinePresenter::Removed(GameFieldController& field, engine::GameObject& obj) {
    if (auto* vc = obj.GetComponent<VirusController>()) vc->SpawnKillEffect();
    if (field._clearEffects) field._clearEffects->CellCleared(obj.transform().position());
}

void LinePresenter::Show(GameFieldController& field, Cell origin, const LineClear& clear) {
    if (!clear.line()) return;  // a check without a line is silent
    const int k = clear.chain;
    bool newBadge = false;
    AudioManager* audio = AudioManager::_instance.get();
    // The clear sounds climb with the chain count (the kills so far this turn).
    if (k == 0) {
        if (audio) audio->PlayChainSound("PillsDestroy", 1);
    } else {
        if (clear.kills > 0) {
            if (audio) audio->PlayChainSound("VirusDestroy", k);
            if (audio) audio->PlaySound("VirusHit");
        } else if (audio) {
            audio->PlayChainSound("PillsDestroy", k);
        }
        if (k > 1 && field._bonus) {
            float x = origin_.x, y = origin_.y;
            if (!(clear.row && clear.column)) {
                if (minX_ <= maxX_ && minX_ != maxX_) x = (minX_ + maxX_) / 2;
                if (minY_ <= maxY_ && minY_ != maxY_) y = (minY_ + maxY_) / 2;
            }
            // The two checks of one lock share one popup, which shows the higher count.
            const bool reuse = field._newBonus && (origin == field._currentFirstHalfPillPositionInGrid ||
                                                   origin == field._currentSecondHalfPillPositionInGrid);
            if (!reuse) field._newBonus = field.engine().Instantiate(*field._bonus, {x + 0.5f, y, -2.0f});
            newBadge = !reuse && field._newBonus;
            if (field._newBonus) {
                if (auto* bonus = field._newBonus->GetComponent<Bonus>()) bonus->SetBonusNumbers(k);
                field.engine().Destroy(field._newBonus.get(), 0.9f);
            }
        }
    }
    if (field._clearEffects) {
        // The same centre the bonus popup takes: the middle of the line, or the
        // origin where a row and a column cross.
        float x = origin_.x, y = origin_.y;
        if (!(clear.row && clear.column)) {
            if (minX_ < maxX_) x = (minX_ + maxX_) / 2;
            if (minY_ < maxY_) y = (minY_ + maxY_) / 2;
        }
        // The chain the badge shows: the kills of the turn, once there are two.
        field._clearEffects->LineScored({x, y, origin_.z}, clear.points, clear.kills, k > 1 ? k : 1, newBadge);
    }
}
