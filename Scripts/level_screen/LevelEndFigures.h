#pragma once
// The figures block of a level-end dialog: viruses killed, best chain,
// points gained this level and the time, plus the dialog's new-record mark.
#include <string>

#include "Scripts/playfield/ClearEffects.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Text.h"

class LevelEndFigures : public engine::Component {
public:
    LevelEndFigures() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    engine::Ref<engine::ui::Text> _killedText;
    engine::Ref<engine::ui::Text> _chainText;
    engine::Ref<engine::ui::Text> _pointsText;
    engine::Ref<engine::ui::Text> _timeText;
    engine::ObjectRef _newRecordMark;  // none when the dialog has a mark of its own
    // Shown when the level's score cannot reach a verified scoreboard (played offline).
    engine::Ref<engine::ui::Text> _unverifiedText;

    void Show(const LevelFigures& figures, bool newRecord, bool unverified = false);

    // "1:05"; an hour or more "1:02:05".
    static std::string TimeText(float seconds);
};
