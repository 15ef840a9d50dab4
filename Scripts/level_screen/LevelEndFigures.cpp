/*
 * Fills the level-end texts from a finished level's figures and switches the new-record and
 * unverified marks on or off; a text or mark that is not set is skipped.
 */
#include "Scripts/level_screen/LevelEndFigures.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/GameObject.h"

std::string LevelEndFigures::TimeText(float seconds) {
    // NaN, infinity and negative times count as 0 and show "0:00". Fractions are cut: 75.9 shows
    // "1:15", and 3725 shows "1:02:05".
    const long total = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(seconds) : 0;
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

void LevelEndFigures::Show(const LevelFigures& f, bool newRecord, bool unverified) {
    if (_unverifiedText) _unverifiedText->gameObject().SetActive(unverified);
    if (_killedText) _killedText->text = std::to_string(f.virusesKilled);
    if (_chainText) _chainText->text = std::to_string(f.bestChain);
    if (_pointsText) _pointsText->text = std::to_string(f.points);
    if (_timeText) _timeText->text = TimeText(f.seconds);
    if (engine::GameObject* mark = _newRecordMark.get()) mark->SetActive(newRecord);
}
