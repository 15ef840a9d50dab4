#pragma once
// The start screen's Versus dialog: who side two is (the computer at a
// strength, or a second player), each side's virus level and speed, and the
// keys each player has. Start closes it and leaves the choice as a request
// that the app takes between frames (a match runs outside this scene, in
// engines of its own); back from the match, the menu is where it was.
// A signed-in player can also play online: a quick match against a player of
// near rating, or a friend by a room's short code (open one, or type the
// friend's); the wait (VersusWait) takes over until the service pairs them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Controls.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/Toggle.h"

struct VersusChoice {
    enum class Opponent : uint8_t { Easy, Medium, Hard, TwoPlayers };
    static constexpr int kMaxLevel = 20;
    Opponent opponent = Opponent::Medium;
    std::array<int, 2> level{4, 4};  // 0 to kMaxLevel
    std::array<int, 2> speed{2, 2};  // 1 low, 2 medium, 3 high
    bool operator==(const VersusChoice&) const = default;
};

class VersusDialog : public engine::Component {
public:
    static inline engine::Instance<VersusDialog> _instance;

    // --- set by the scene ---
    std::array<engine::Ref<engine::ui::Toggle>, 4> opponents;  // in Opponent's order
    std::array<engine::Ref<engine::ui::Text>, 2> sideTitles, levelTexts, speedTexts;
    engine::Ref<engine::ui::Text> keysText;
    engine::Preferences* preferences = nullptr;  // player two's keys; outlives the scene
    engine::Ref<engine::ui::Text> onlineText;        // the online line: sign in, or why the last search ended
    engine::Ref<engine::ui::InputField> roomField;   // a friend's room code
    engine::Ref<class VersusWait> wait;
    // --- set by the app; null: online versus is not in this build ---
    class VersusMatchmaker* matchmaker = nullptr;

    VersusDialog() {
        needsStart_ = false;
        needsUpdate_ = false;
    }
    void Awake() override;

    void Open();
    void Close();
    // Closes the dialog and leaves the choice for the app.
    void StartMatch();
    void OpponentChanged();
    // Online: a quick match, or a friend's room (the code typed joins it; none typed opens one).
    void QuickMatch();
    void PlayFriend();
    // Back from the wait, with the line to show (empty: none).
    void BackFromWait(const std::string& line);
    // A typed room code as the service spells it (capitals, no spaces); empty when it is not one.
    static std::string RoomCodeOf(const std::string& typed);
    // Steps a side's level or speed by `by`, kept in range.
    void StepLevel(int side, int by);
    void StepSpeed(int side, int by);

    const VersusChoice& choice() const { return choice_; }
    // The match the player asked for, once; empty when none is waiting.
    std::optional<VersusChoice> TakeRequest();
    bool requestWaiting() const { return request_.has_value(); }

    // "Left / Right / Down, Space turns" for a table: move, drop faster and turn.
    static std::string KeysOf(const engine::ControlBindings& bindings);
    // What the choices and the key lines show, from the choice and the tables.
    void Refresh();

private:
    void GoOnline(const std::string& room);
    bool SignedIn() const;

    VersusChoice choice_;
    std::string onlineLine_;
    std::optional<VersusChoice> request_;
};
