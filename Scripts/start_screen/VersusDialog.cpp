/*
 * Turns the dialog's toggles, steppers and buttons into one of two outcomes: a local match left in
 * request_ for TakeRequest to hand out, or an online search passed to the wait. Handlers change
 * choice_ or onlineLine_ and then call Refresh, which redraws toggles and texts from that state.
 * Both online buttons meet in GoOnline, which hides the dialog when a search can start;
 * BackFromWait shows it again with the reason the search ended.
 */
#include "Scripts/start_screen/VersusDialog.h"

#include <algorithm>
#include <string_view>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/playfield/ControlPreferences.h"
#include "Scripts/start_screen/VersusMatchmaker.h"
#include "Scripts/start_screen/VersusWait.h"

namespace {

constexpr const char* kSpeedNames[] = {"Low", "Medium", "High"};

void Click() {
    if (AudioManager::_instance) AudioManager::_instance->PlaySound("ButtonClick");
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The letters and digits of a room's code: none that reads as another (no I, L, O, 0 or 1).
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr size_t kCodeChars = 6;
constexpr const char* kSignInLine = "Sign in (Account) to play online.";

}  // namespace

void VersusDialog::Awake() { _instance = this; }

void VersusDialog::Open() {
    Click();
    onlineLine_.clear();
    gameObject().SetActive(true);
    Refresh();
}

void VersusDialog::Close() {
    Click();
    gameObject().SetActive(false);
}

void VersusDialog::StartMatch() {
    Click();
    // A copy, so later changes to choice_ do not touch a match already asked for.
    request_ = choice_;
    gameObject().SetActive(false);
}

// Swapping with an empty optional clears request_ as it is read, so one press of Start gives one
// match however often this is called.
std::optional<VersusChoice> VersusDialog::TakeRequest() {
    std::optional<VersusChoice> out;
    out.swap(request_);
    return out;
}

bool VersusDialog::SignedIn() const {
    const CloudManager* online = CloudManager::_instance.get();
    return online && online->SignedIn();
}

// "abc-d23" gives "ABCD23"; "abc1de" gives an empty string because 1 is not in the alphabet, and
// so does a code of five characters.
std::string VersusDialog::RoomCodeOf(const std::string& typed) {
    std::string code;
    for (const char c : typed) {
        if (c == ' ' || c == '-') continue;
        const char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (kCodeAlphabet.find(up) == std::string_view::npos) return {};
        code += up;
    }
    return code.size() == kCodeChars ? code : std::string();
}

void VersusDialog::QuickMatch() { GoOnline(""); }

void VersusDialog::PlayFriend() {
    const std::string typed = roomField ? roomField->text() : std::string();
    // A field of spaces counts as nothing typed and opens a new room. A lone "-" does not: it goes
    // on to RoomCodeOf and gets the error line.
    if (typed.find_first_not_of(" ") == std::string::npos) {
        GoOnline("new");
        return;
    }
    const std::string code = RoomCodeOf(typed);
    if (code.empty()) {
        Click();
        onlineLine_ = "A room's code is six letters and digits, as your friend sees it.";
        Refresh();
        return;
    }
    // A code that passed has six capitals and digits, so it cannot be mistaken for "" or "new",
    // which GoOnline's room also carries.
    GoOnline(code);
}

void VersusDialog::GoOnline(const std::string& room) {
    Click();
    // Checked before the matchmaker, so a signed-out player is told to sign in first, whichever
    // else is missing.
    if (!SignedIn()) {
        onlineLine_ = kSignInLine;
    } else if (!matchmaker || !wait) {
        onlineLine_ = "Online versus is not in this version of the game.";
    } else {
        onlineLine_.clear();
        // The wait has the screen from here; Refresh is skipped because BackFromWait redraws on
        // return.
        gameObject().SetActive(false);
        wait->Open(*matchmaker, room);
        return;
    }
    Refresh();
}

void VersusDialog::BackFromWait(const std::string& line) {
    onlineLine_ = line;
    gameObject().SetActive(true);
    Refresh();
}

void VersusDialog::OpponentChanged() {
    for (size_t i = 0; i < opponents.size(); ++i) {
        // The toggle's index becomes the enum value, so the array must keep Opponent's order. With
        // no toggle on, the old choice stays.
        if (opponents[i] && opponents[i]->isOn()) choice_.opponent = static_cast<VersusChoice::Opponent>(i);
    }
    Refresh();
}

void VersusDialog::StepLevel(int side, int by) {
    Click();
    // The mask keeps the index at 0 or 1. At level 20 a step of +1 stays at 20.
    int& level = choice_.level[static_cast<size_t>(side & 1)];
    level = std::clamp(level + by, 0, VersusChoice::kMaxLevel);
    Refresh();
}

void VersusDialog::StepSpeed(int side, int by) {
    Click();
    int& speed = choice_.speed[static_cast<size_t>(side & 1)];
    speed = std::clamp(speed + by, 1, 3);
    Refresh();
}

std::string VersusDialog::KeysOf(const engine::ControlBindings& b) {
    const auto key = [&](engine::GameAction a) {
        const std::string& k = b.Of(a).key;
        return k.empty() ? std::string("-") : k;
    };
    using engine::GameAction;
    return key(GameAction::MoveLeft) + " / " + key(GameAction::MoveRight) + " / " + key(GameAction::SoftDrop) + ", " +
           key(GameAction::Turn) + " turns";
}

void VersusDialog::Refresh() {
    const bool two = choice_.opponent == VersusChoice::Opponent::TwoPlayers;
    // OpponentChanged ends in Refresh, so a set that notified it would come back here with the
    // toggles half updated.
    for (size_t i = 0; i < opponents.size(); ++i)
        if (opponents[i]) opponents[i]->SetIsOnWithoutNotify(static_cast<size_t>(choice_.opponent) == i);
    for (size_t s = 0; s < 2; ++s) {
        if (levelTexts[s]) levelTexts[s]->text = TwoDigits(choice_.level[s]);
        // Speeds count from 1 and names from 0: speed 2 reads index 1, "Medium".
        if (speedTexts[s]) speedTexts[s]->text = kSpeedNames[std::clamp(choice_.speed[s], 1, 3) - 1];
    }
    if (sideTitles[0]) sideTitles[0]->text = two ? "PLAYER ONE, LEFT" : "YOU, LEFT";
    if (sideTitles[1]) sideTitles[1]->text = two ? "PLAYER TWO, RIGHT" : "COMPUTER, RIGHT";
    if (onlineText) onlineText->text = !onlineLine_.empty() ? onlineLine_ : SignedIn() ? "" : kSignInLine;
    // The key lines come last, since this return skips whatever follows it.
    if (!keysText) return;
    const std::string one = KeysOf(engine().input().bindings());
    if (!two) {
        keysText->text = "You: " + one + ".\nEscape pauses.";
        return;
    }
    const engine::ControlBindings second =
        preferences ? ControlPreferences::LoadSecondPlayer(*preferences) : engine::ControlBindings::Defaults(1);
    keysText->text = "One: " + one + ".\nTwo: " + KeysOf(second) + ".\nFirst pad plays left, second pad right.";
}
