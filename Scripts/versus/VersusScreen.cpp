/*
 * Shows the match's state and holds what the player asked for, leaving the action to the caller.
 * Buttons set request_, which TakeRequest hands out once. ShowResult fills the table, opens it and
 * gives it the key focus; HideResult undoes that for play. The result object's own active flag
 * tells whether Play again counts.
 */
#include "Scripts/versus/VersusScreen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/RectTransform.h"

// There is one slot: a later press replaces one not yet taken.
void VersusScreen::Menu() { request_ = Request::Menu; }

void VersusScreen::PlayAgain() {
    if (IsResultShowed()) request_ = Request::PlayAgain;
}

void VersusScreen::ToggleSound() { SetSoundOn(!soundOn_); }

void VersusScreen::SetSoundOn(bool on) {
    soundOn_ = on;
    if (soundIcon) soundIcon->sprite = on ? soundOnSprite : soundOffSprite;
}

VersusScreen::Request VersusScreen::TakeRequest() {
    const Request r = request_;
    request_ = Request::None;
    return r;
}

void VersusScreen::SetPaused(bool paused) {
    // Comparing first means repeated calls with the same state touch nothing.
    if (engine::GameObject* o = pausedUI.get(); o && o->activeSelf() != paused) o->SetActive(paused);
}

std::string VersusScreen::TitleFor(const versus::MatchResult& result) const {
    // The winner is checked before it is used as an index, since -1 stands for a draw.
    if (result.winner == 0 || result.winner == 1) return sides[static_cast<size_t>(result.winner)].winTitle;
    return "A draw";
}

void VersusScreen::ShowResult(const versus::MatchResult& result) {
    if (winnerText) winnerText->text = TitleFor(result);
    if (roundsText) {
        std::string rounds = "Rounds " + std::to_string(result.wins[0]) + " - " + std::to_string(result.wins[1]);
        // The rounds include drawn ones: 4 rounds at 2 - 1 leave 1, shown as "Rounds 2 - 1, 1
        // drawn".
        const int drawn = result.rounds - result.wins[0] - result.wins[1];
        if (drawn > 0) rounds += drawn == 1 ? ", 1 drawn" : ", " + std::to_string(drawn) + " drawn";
        roundsText->text = rounds;
    }
    for (size_t s = 0; s < 2; ++s) {
        if (sideNames[s]) sideNames[s]->text = sides[s].name;
        const versus::SideFigures& f = result.sides[s];
        // The order must follow the Row enum, because figures is indexed by the same row number.
        const int values[kRows] = {result.wins[s], f.score, f.virusesCleared, f.halvesSent};
        for (size_t row = 0; row < kRows; ++row) {
            if (figures[s][row]) figures[s][row]->text = std::to_string(values[row]);
        }
    }
    if (engine::GameObject* ui = resultUI.get()) ui->SetActive(true);
    // The keys and the pad work the result as any dialog: Play again first.
    if (events) {
        events->navigation = engine::ui::Navigation::Always;
        if (playAgainButton) events->SetFocused(playAgainButton);
    }
}

void VersusScreen::HideResult() {
    if (engine::GameObject* ui = resultUI.get()) ui->SetActive(false);
    // During play the arrows and Return are the players': no focus to steal them.
    if (events) {
        events->SetFocused(nullptr);
        events->navigation = engine::ui::Navigation::Off;
    }
    // Drops a press not yet taken, so it cannot act on the match that follows.
    request_ = Request::None;
}

bool VersusScreen::IsResultShowed() const {
    const engine::GameObject* ui = resultUI.get();
    return ui && ui->activeSelf();
}

void VersusScreen::Update() {
    const engine::ui::Rect& view = engine().viewArea();
    // Only a changed view lays the strip out again; a new barHeight alone does not.
    if (view == laidOutFor_) return;
    laidOutFor_ = view;
    if (engine::GameObject* strip = bar.get()) {
        if (auto* rect = strip->GetComponent<engine::ui::RectTransform>())
            rect->SetTopLeft(view.x, view.y, view.width, barHeight);
    }
}
