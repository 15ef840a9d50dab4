#pragma once
// The player's controls: which keyboard key and which gamepad button does
// each game action. The device layer reads the table on every key or button
// event and holds the action's virtual button in the input (the pill reads
// "MoveLeft", never the left arrow), so a change applies on the next event.
//
// Keys are named as the device layer names them ("Left", "Space", "A",
// "Right Shift"); pad buttons by their short names ("dpleft", "a", "start").
// The table never holds one key or one button for two actions: a binding
// that would is refused with a message, and the table stays as it was.
// Escape and the pad's B and Start are the menus' Back: only Pause may have
// them, and F11 is the full-screen key.
//
// One table is one player; a game for two keeps a table for each. Player
// two's table starts on the letters (A / D move, S drops, W turns), so that
// two players share one keyboard without changing a key; pads are told apart
// by which player holds them, so both tables start on the same buttons.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class GameAction : uint8_t { MoveLeft, MoveRight, SoftDrop, Turn, TurnBack, HardDrop, Pause, Count };
inline constexpr size_t kGameActionCount = static_cast<size_t>(GameAction::Count);

// The virtual button an action holds, and its id in the stored table.
std::string_view ActionButton(GameAction a);
// How the Controls screen names it.
std::string_view ActionLabel(GameAction a);
// A pad button's name as the screen shows it ("dpleft" -> "D-pad left").
std::string PadButtonLabel(std::string_view pad);

class ControlBindings {
public:
    struct Binding {
        std::string key;  // empty: no key
        std::string pad;  // empty: no button
    };

    static ControlBindings Defaults();
    // Player 0's (the table above) or player 1's; any other number reads as 0.
    static ControlBindings Defaults(int player);
    int player() const { return player_; }

    const Binding& Of(GameAction a) const { return table_[static_cast<size_t>(a)]; }
    // The action that has this key (button) now, if any; names compare without case.
    std::optional<GameAction> KeyHolder(std::string_view key) const;
    std::optional<GameAction> PadHolder(std::string_view pad) const;

    // Each returns the reason a binding is refused, empty when it is made.
    std::string BindKey(GameAction a, std::string_view key);
    std::string BindPad(GameAction a, std::string_view pad);
    // Leaves the action without a key (another player's table took it).
    void ClearKey(GameAction a);
    void ResetToDefaults();

    // Grows with every change, so a reader can keep a lookup and rebuild it only then.
    uint32_t version() const { return version_; }

    // The table as a JSON object text for the preference store, and back.
    // A text that is not a whole, valid table is refused with a message and
    // changes nothing; actions it leaves out keep their (this player's) default.
    std::string ToText() const;
    std::string FromText(std::string_view text);

    bool operator==(const ControlBindings& o) const;

private:
    static std::string RefusalFor(GameAction a, std::string_view name, bool pad);
    std::array<Binding, kGameActionCount> table_{};
    uint32_t version_ = 0;
    int player_ = 0;
};

}  // namespace engine
