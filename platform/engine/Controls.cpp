/*
 * Keeps one player's table of keys and pad buttons, with the default names and the rules for
 * changing it. BindKey and BindPad first ask RefusalFor whether the name is allowed at all, then
 * look for another action that holds it, and only then write the table and raise the version.
 * FromText sends stored text through the same two calls on a separate table and replaces this one
 * only at the end, so a refused text leaves no half-made change.
 */
#include "platform/engine/Controls.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

namespace engine {
namespace {

struct ActionInfo {
    std::string_view button;
    std::string_view label;
    std::string_view key;
    std::string_view pad;
};

// Rows are indexed by the value of GameAction, so they must stay in the order of the enum. The
// button names are also the ids in the stored text: after a rename, FromText refuses older tables
// as naming an unknown action.
constexpr std::array<ActionInfo, kGameActionCount> kActions{{
    {"MoveLeft", "Move left", "Left", "dpleft"},
    {"MoveRight", "Move right", "Right", "dpright"},
    {"SoftDrop", "Soft drop", "Down", "dpdown"},
    {"Turn", "Turn", "Space", "a"},
    {"TurnBack", "Turn back", "Z", "x"},
    {"HardDrop", "Hard drop", "Up", "dpup"},
    {"Pause", "Pause", "Escape", "start"},
}};

// Player two's keys, in the order above; the pad buttons are player one's.
constexpr std::array<std::string_view, kGameActionCount> kSecondPlayerKeys{"A", "D", "S", "W", "Q", "E", "Escape"};

std::string_view DefaultKey(int player, size_t action) {
    return player == 1 ? kSecondPlayerKeys[action] : kActions[action].key;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A name from a file the player may have edited: short printable text only.
bool PlausibleName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    // Bytes from 0x80 up fail on either kind of char: as negative numbers below 0x20, or as values
    // above 0x7e.
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kPadLabels{{
    {"a", "A"},
    {"b", "B"},
    {"x", "X"},
    {"y", "Y"},
    {"back", "Back"},
    {"guide", "Guide"},
    {"start", "Start"},
    {"leftstick", "Left stick"},
    {"rightstick", "Right stick"},
    {"leftshoulder", "Left shoulder"},
    {"rightshoulder", "Right shoulder"},
    {"dpup", "D-pad up"},
    {"dpdown", "D-pad down"},
    {"dpleft", "D-pad left"},
    {"dpright", "D-pad right"},
}};

}  // namespace

std::string_view ActionButton(GameAction a) { return kActions[static_cast<size_t>(a)].button; }
std::string_view ActionLabel(GameAction a) { return kActions[static_cast<size_t>(a)].label; }

std::string PadButtonLabel(std::string_view pad) {
    // An exact match, case included; a name outside the list comes back unchanged.
    for (const auto& [name, label] : kPadLabels)
        if (name == pad) return std::string(label);
    return std::string(pad);
}

ControlBindings ControlBindings::Defaults() { return Defaults(0); }

ControlBindings ControlBindings::Defaults(int player) {
    ControlBindings b;
    b.player_ = player == 1 ? 1 : 0;
    for (size_t i = 0; i < kGameActionCount; ++i)
        b.table_[i] = {std::string(DefaultKey(b.player_, i)), std::string(kActions[i].pad)};
    return b;
}

std::optional<GameAction> ControlBindings::KeyHolder(std::string_view key) const {
    // Unbound actions hold an empty name and are skipped, so an empty key has no holder.
    for (size_t i = 0; i < kGameActionCount; ++i)
        if (!table_[i].key.empty() && SameName(table_[i].key, key)) return static_cast<GameAction>(i);
    return std::nullopt;
}

std::optional<GameAction> ControlBindings::PadHolder(std::string_view pad) const {
    for (size_t i = 0; i < kGameActionCount; ++i)
        if (!table_[i].pad.empty() && SameName(table_[i].pad, pad)) return static_cast<GameAction>(i);
    return std::nullopt;
}

// Checks only the name and the action, not who holds the name now. The pad's "start", for example,
// is refused for Turn and accepted for Pause.
std::string ControlBindings::RefusalFor(GameAction a, std::string_view name, bool pad) {
    if (!PlausibleName(name)) return "That is not a key this game knows.";
    if (!pad && SameName(name, "F11")) return "F11 is kept for full screen.";
    const bool back = pad ? SameName(name, "b") || SameName(name, "start") : SameName(name, "Escape");
    if (back && a != GameAction::Pause) return std::string(pad ? PadButtonLabel(name) : name) + " is kept for Back.";
    return {};
}

std::string ControlBindings::BindKey(GameAction a, std::string_view key) {
    if (std::string why = RefusalFor(a, key, false); !why.empty()) return why;
    // Binding an action to the key it already has is allowed; it stores the name as now spelled
    // and still raises the version.
    if (auto holder = KeyHolder(key); holder && *holder != a)
        return std::string(key) + " already does " + std::string(ActionLabel(*holder)) + ".";
    table_[static_cast<size_t>(a)].key = std::string(key);
    ++version_;
    return {};
}

std::string ControlBindings::BindPad(GameAction a, std::string_view pad) {
    if (std::string why = RefusalFor(a, pad, true); !why.empty()) return why;
    if (auto holder = PadHolder(pad); holder && *holder != a)
        return PadButtonLabel(pad) + " already does " + std::string(ActionLabel(*holder)) + ".";
    table_[static_cast<size_t>(a)].pad = std::string(pad);
    ++version_;
    return {};
}

void ControlBindings::ClearKey(GameAction a) {
    table_[static_cast<size_t>(a)].key.clear();
    ++version_;
}

std::string ControlBindings::ToText() const {
    nlohmann::json j = nlohmann::json::object();
    // Writes entries such as "MoveLeft":["Left","dpleft"]. A cleared key is written as an empty
    // string, so it stays cleared after loading.
    for (size_t i = 0; i < kGameActionCount; ++i)
        j[std::string(kActions[i].button)] = {table_[i].key, table_[i].pad};
    return j.dump();
}

std::string ControlBindings::FromText(std::string_view text) {
    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // tests.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "the stored controls are not a JSON object";
    ControlBindings next = Defaults(player_);
    // Defaults is called for the player number; its bindings are emptied so they can't clash with
    // the stored ones. Otherwise a text that gives "Left" to MoveRight would be refused because
    // MoveLeft still held it.
    for (size_t i = 0; i < kGameActionCount; ++i) next.table_[i] = {};
    for (const auto& item : j.items()) {
        const std::string& id = item.key();  // a named reference: lambdas may not capture a structured binding here
        const nlohmann::json& entry = item.value();
        const auto* info = std::find_if(kActions.begin(), kActions.end(), [&](const ActionInfo& x) { return x.button == id; });
        // The id comes from the text and may be any length, so the message shows at most 40
        // characters.
        if (info == kActions.end()) return "the stored controls name an unknown action '" + id.substr(0, 40) + "'";
        if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string())
            return "the stored controls for " + id + " are not [key, button]";
        const auto a = static_cast<GameAction>(info - kActions.begin());
        const std::string key = entry[0].get<std::string>(), pad = entry[1].get<std::string>();
        // Empty means unbound on purpose; BindKey would refuse an empty name.
        if (!key.empty())
            if (std::string why = next.BindKey(a, key); !why.empty()) return "the stored controls for " + id + ": " + why;
        if (!pad.empty())
            if (std::string why = next.BindPad(a, pad); !why.empty()) return "the stored controls for " + id + ": " + why;
    }
    // Actions the text leaves out (a table from before they existed) take
    // their default where nothing else holds it.
    for (size_t i = 0; i < kGameActionCount; ++i) {
        if (!j.contains(std::string(kActions[i].button))) {
            const std::string_view key = DefaultKey(player_, i);
            // If the text leaves out HardDrop but gives "Up" to Turn, HardDrop ends up with no key
            // rather than sharing one.
            if (!next.KeyHolder(key)) next.table_[i].key = std::string(key);
            if (!next.PadHolder(kActions[i].pad)) next.table_[i].pad = std::string(kActions[i].pad);
        }
    }
    // The assignment also copies next's version, which counted only its own bindings from 0. Going
    // on from the old value keeps the number changing for readers that compare it.
    const uint32_t version = version_ + 1;
    *this = next;
    version_ = version;
    return {};
}

void ControlBindings::ResetToDefaults() {
    const uint32_t version = version_ + 1;
    *this = Defaults(player_);
    version_ = version;
}

bool ControlBindings::operator==(const ControlBindings& o) const {
    // Player and version are left out, and names compare exactly here, unlike in KeyHolder.
    for (size_t i = 0; i < kGameActionCount; ++i)
        if (table_[i].key != o.table_[i].key || table_[i].pad != o.table_[i].pad) return false;
    return true;
}

}  // namespace engine
