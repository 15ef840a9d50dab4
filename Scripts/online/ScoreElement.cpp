/*
 * Fills one scoreboard row and runs its Watch button. NewScoreElement writes the texts and photo,
 * then MarkPending and OfferWatch add to the row. Unset references are skipped, so a template may
 * leave parts out.
 */
#include "Scripts/online/ScoreElement.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"

void ScoreElement::NewScoreElement(const std::string& _username, int32_t _points, int32_t _number,
                                   const engine::SpriteId& _portrait) {
    if (usernameText) usernameText->text = _username;
    if (HighScoreText) HighScoreText->text = std::to_string(_points);
    if (numberText) numberText->text = _number == 0 ? "..." : std::to_string(_number) + ".";
    const bool placeholder = _number == 0;
    if (playerLook && placeholderLook) {
        playerLook->SetActive(!placeholder);
        placeholderLook->SetActive(placeholder);
    }
    if (watchUsernameText) watchUsernameText->text = _username;
    if (watchScoreText) watchScoreText->text = std::to_string(_points);
    if (!portraitField) return;
    if (auto* image = portraitField->GetComponent<engine::ui::Image>()) image->sprite = _portrait;
}

void ScoreElement::MarkPending(int32_t claim) {
    // Appends to what NewScoreElement wrote, so it must come after it and once per fill: 900 with
    // a claim of 1200 reads "900 (1200 pending)".
    if (HighScoreText) HighScoreText->text += " (" + std::to_string(claim) + " pending)";
    if (watchScoreText) watchScoreText->text += " (" + std::to_string(claim) + " pending)";
}

void ScoreElement::OfferWatch(const std::string& uid) {
    // Stored even when the template lacks the two looks, so Watch still works; an empty uid clears
    // an earlier offer.
    watchUid_ = uid;
    if (!plainLook || !watchLook) return;
    plainLook->SetActive(uid.empty());
    watchLook->SetActive(!uid.empty());
}

void ScoreElement::Watch() {
    if (watchUid_.empty()) return;
    if (watchRun) watchRun(watchUid_);
}
