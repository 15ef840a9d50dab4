#include "runner/UiScript.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "runner/ScriptLines.h"

namespace runner {
namespace {

// Splits off the first word.
std::string_view Word(std::string_view& rest) {
    rest = TrimBlanks(rest);
    const size_t end = rest.find_first_of(" \t");
    std::string_view w = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return w;
}

constexpr int64_t kMaxFrame = 10'000'000;
// Longer than any key's device name.
constexpr size_t kMaxKeyName = 32;

// The engine's own keys by the device name the window gives them.
std::optional<engine::Key> EngineKey(std::string_view name) {
    using engine::Key;
    static constexpr std::pair<std::string_view, Key> kKeys[] = {
        {"Left", Key::Left},     {"Right", Key::Right},         {"Up", Key::Up},
        {"Down", Key::Down},     {"Space", Key::Space},         {"Escape", Key::Escape},
        {"Return", Key::Return}, {"Backspace", Key::Backspace}, {"Delete", Key::Delete},
        {"Tab", Key::Tab},       {"Home", Key::Home},           {"End", Key::End},
        {"Left Shift", Key::Shift}, {"Right Shift", Key::Shift},
    };
    for (const auto& [n, k] : kKeys)
        if (n == name) return k;
    return std::nullopt;
}

// Whether a person could put the pointer on the widget: some point of its
// rect where the widget itself takes the pointer, not a dialog's backdrop, a
// modal panel or the curtain drawn over it. A few points across the rect, so
// a widget partly covered is still reached where it shows.
bool Reachable(const std::vector<engine::ui::UiNode>& nodes, const engine::ui::UiNode& node,
               const engine::ui::Selectable& widget) {
    constexpr int kSteps = 5;
    const engine::ui::Rect& r = node.rect;
    if (r.width <= 0 || r.height <= 0) return false;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
            const float x = r.x + r.width * (static_cast<float>(i) + 0.5f) / kSteps;
            const float y = r.y + r.height * (static_cast<float>(j) + 0.5f) / kSteps;
            if (engine::ui::EventSystem::Raycast(nodes, x, y).selectable == &widget) return true;
        }
    }
    return false;
}

// The first widget of that name and kind that shows, takes input and is within the player's reach.
template <class W>
W* ReachableWidget(const std::vector<engine::ui::UiNode>& nodes, const std::string& name) {
    for (const engine::ui::UiNode& node : nodes) {
        if (node.object->name != name) continue;
        W* w = node.object->GetComponent<W>();
        if (w && w->interactable && Reachable(nodes, node, *w)) return w;
    }
    return nullptr;
}

}  // namespace

std::string UiScript::Parse(std::string_view text) {
    std::map<int64_t, std::vector<Entry>> frames;
    const auto readLine = [&](std::string_view line, const std::string& where) -> std::string {
        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == '#') return {};
        std::string_view rest = line;
        const std::string_view frameText = Word(rest);
        int64_t frame = 0;
        auto [p, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
        if (ec != std::errc() || p != frameText.data() + frameText.size() || frame < 1 || frame > kMaxFrame)
            return where + "bad frame '" + std::string(frameText) + "'";
        const std::string_view verb = Word(rest);
        Entry e{Entry::Kind::Click, {}, {}, 0};
        if (verb == "click") {
            e.kind = Entry::Kind::Click;
        } else if (verb == "type") {
            e.kind = Entry::Kind::Type;
        } else if (verb == "toggle") {
            e.kind = Entry::Kind::Toggle;
        } else if (verb == "slide") {
            e.kind = Entry::Kind::Slide;
        } else if (verb == "key") {
            e.kind = Entry::Kind::Key;
        } else {
            return where + "unknown action '" + std::string(verb) + "' (click, type, toggle, slide, key)";
        }
        // A '#' ends the line, except in typed text, where it may be part of a password.
        if (e.kind != Entry::Kind::Type)
            if (const size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
        if (e.kind == Entry::Kind::Key) {
            // A key's name may have a space in it ("Left Shift"): the rest of the line.
            const std::string_view key = TrimBlanks(rest);
            if (key.empty()) return where + "expected a key name";
            if (key.size() > kMaxKeyName) return where + "key name too long";
            for (const char ch : key)
                if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) return where + "bad character in the key name";
            e.name = std::string(key);
            frames[frame].push_back(std::move(e));
            return {};
        }
        e.name = std::string(Word(rest));
        if (e.name.empty()) return where + "expected an object name";
        if (e.kind == Entry::Kind::Type) {
            // The text is the rest of the line after one separating space (it may be empty).
            if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
            if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
            e.text = std::string(rest);
        } else if (e.kind == Entry::Kind::Slide) {
            const std::string valueText(Word(rest));
            char* endp = nullptr;
            e.value = std::strtof(valueText.c_str(), &endp);
            if (valueText.empty() || *endp != '\0' || !std::isfinite(e.value))
                return where + "bad slider value '" + valueText + "'";
        }
        if (e.kind != Entry::Kind::Type && !TrimBlanks(rest).empty())
            return where + "unexpected '" + std::string(TrimBlanks(rest)) + "' after the name";
        frames[frame].push_back(std::move(e));
        return {};
    };
    if (std::string error = ForEachScriptLine(text, "ui script", readLine); !error.empty()) return error;
    frames_ = std::move(frames);
    return {};
}

int UiScript::Apply(int64_t frame, engine::Engine& engine) const {
    auto it = frames_.find(frame);
    if (it == frames_.end()) return 0;
    int done = 0;
    for (const Entry& e : it->second) {
        // Walked again for every entry: the one before may have opened or closed a dialog.
        const std::vector<engine::ui::UiNode> nodes = engine::ui::WalkCanvases(engine);
        switch (e.kind) {
            case Entry::Kind::Click:
                if (auto* b = ReachableWidget<engine::ui::Button>(nodes, e.name)) {
                    b->OnPointerClick();
                    ++done;
                } else if (auto* t = ReachableWidget<engine::ui::Toggle>(nodes, e.name)) {
                    t->OnPointerClick();
                    ++done;
                }
                break;
            case Entry::Kind::Toggle:
                if (auto* t = ReachableWidget<engine::ui::Toggle>(nodes, e.name)) {
                    t->OnPointerClick();
                    ++done;
                }
                break;
            case Entry::Kind::Type:
                if (auto* f = ReachableWidget<engine::ui::InputField>(nodes, e.name)) {
                    f->SetText(e.text);
                    ++done;
                }
                break;
            case Entry::Kind::Slide:
                if (auto* s = ReachableWidget<engine::ui::Slider>(nodes, e.name)) {
                    s->SetValue(e.value);
                    ++done;
                }
                break;
            case Entry::Kind::Key: {
                // As the window feeds a key: the press by name for a screen waiting
                // for one, then the engine's own key down and up (the release
                // reaches the frame after the press).
                engine::Input& in = engine.input();
                in.SetLastDevice(engine::Input::Device::Keyboard);
                in.NoteKeyPress(e.name);
                if (const std::optional<engine::Key> k = EngineKey(e.name)) {
                    in.SetKey(*k, true);
                    in.SetKey(*k, false);
                }
                ++done;
                break;
            }
        }
    }
    return done;
}

}  // namespace runner
