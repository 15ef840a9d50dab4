/*
 * Runs one online search: Open starts it, Update polls it each frame, and it ends in a match, a
 * failure or Cancel. A match hides the wait and sets matched_, which TakeMatch hands out once. The
 * other endings go through Back, which forgets the matchmaker and reports to onBack.
 */
#include "Scripts/start_screen/VersusWait.h"

#include "Scripts/audio/AudioManager.h"

namespace {

void Click() {
    if (AudioManager::_instance) AudioManager::_instance->PlaySound("ButtonClick");
}

}  // namespace

void VersusWait::Awake() { _instance = this; }

void VersusWait::Open(VersusMatchmaker& matchmaker, const std::string& room) {
    matchmaker_ = &matchmaker;
    room_ = room;
    waited_ = 0;
    shownSeconds_ = -1;
    // A match found earlier but not taken must not count for this search.
    matched_ = false;
    gameObject().SetActive(true);
    matchmaker.Begin(room);
    Show(matchmaker.Poll());
}

void VersusWait::Update() {
    if (!matchmaker_) return;
    waited_ += engine().unscaledDeltaTime();
    const VersusMatchmaker::Status status = matchmaker_->Poll();
    if (status.state == VersusMatchmaker::State::Matched) {
        matched_ = true;
        gameObject().SetActive(false);
        return;
    }
    // Idle during a wait means the search is no longer running, so it ends the wait as Failed
    // does.
    if (status.state == VersusMatchmaker::State::Failed || status.state == VersusMatchmaker::State::Idle) {
        Back(status.error.empty() ? "The service ended the search." : status.error);
        return;
    }
    Show(status);
}

void VersusWait::Show(const VersusMatchmaker::Status& status) {
    const bool friendRoom = !room_.empty();
    const bool own = room_ == "new";
    if (titleText) {
        titleText->text = !friendRoom ? "Looking for an opponent"
                          : own       ? (status.code.empty() ? "Opening a room" : "Your room's code")
                                      : "Joining room";
    }
    if (codeText) codeText->text = own ? status.code : friendRoom ? room_ : "";
    const int seconds = static_cast<int>(waited_);
    // The text is rebuilt only when the whole second changes; Connecting passes so that its own
    // line is shown at once.
    if (seconds == shownSeconds_ && status.state != VersusMatchmaker::State::Connecting) return;
    shownSeconds_ = seconds;
    if (!secondsText) return;
    if (status.state == VersusMatchmaker::State::Connecting) {
        secondsText->text = "Connecting to the service...";
        // No real count equals -1, so the first poll after connecting writes the seconds even
        // within the same second.
        shownSeconds_ = -1;
        return;
    }
    const std::string waitedText = "Waited " + std::to_string(seconds) + " s";
    secondsText->text = own ? "Tell your friend the code.\n" + waitedText : waitedText;
}

void VersusWait::Cancel() {
    Click();
    // Must come before Back, which clears matchmaker_.
    if (matchmaker_) matchmaker_->Cancel();
    Back("");
}

void VersusWait::Back(const std::string& line) {
    matchmaker_ = nullptr;
    gameObject().SetActive(false);
    // Called last, with the state already cleared, so the callback may open a new search without
    // this method undoing it.
    if (onBack) onBack(line);
}

bool VersusWait::TakeMatch() {
    const bool out = matched_;
    matched_ = false;
    return out;
}
