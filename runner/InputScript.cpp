/*
 * Turns script text into runs of action bits, feeds a frame's bits to the engine's input, reads
 * such bits back from it, and writes recorded frames out as script text. Parse makes a start and
 * an end edge for each action line, sorts them by frame and sweeps them into runs_, which
 * ActionsAt searches and Apply passes on to ApplyActions. SampleActions goes the other way, giving
 * bits in the form InputRecorder::Record stores, and Text writes those in the syntax Parse reads.
 * The search needs runs_ in frame order.
 */
#include "runner/InputScript.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <iterator>
#include <vector>

#include "runner/ScriptLines.h"

namespace runner {
namespace {

// The whole text must be one number from 1 up: from_chars stops at the first character it can't
// use, so "12x" fails on the end check, and it reads "0" or a minus sign without error, which the
// last test refuses.
bool ParseFrame(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 1;
}

// 0 can stand for an unknown word because every Action has a bit set.
uint8_t ActionFor(std::string_view s) {
    if (s == "left") return kLeft;
    if (s == "right") return kRight;
    if (s == "down") return kDown;
    if (s == "rotate") return kRotate;
    if (s == "turnback") return kTurnBack;
    if (s == "drop") return kDrop;
    return 0;
}

// A script names at most this many frames: about two days of play at 60 frames a second.
constexpr int64_t kMaxFrames = 10'000'000;

const char* NameOf(uint8_t bit) {
    switch (bit) {
        case kLeft: return "left";
        case kRight: return "right";
        case kDown: return "down";
        case kRotate: return "rotate";
        case kTurnBack: return "turnback";
        default: return "drop";
    }
}

// Splits the actions in two: a press counts once for each frame that has it, while the others are
// held across frames. Text relies on this to decide what it may join into a range.
bool IsPress(uint8_t bit) { return bit == kRotate || bit == kTurnBack || bit == kDrop; }

// "timing DELAY INTERVAL", in the ranges the settings allow.
std::string ParseTiming(std::string_view rest, RepeatTiming& out) {
    // Also the answer for three numbers: the text is split at the first blank only, so "60 120 5"
    // leaves "120 5" as the second part, which isn't read to its end.
    const char* usage = "expected 'timing DELAY INTERVAL' in milliseconds (delay 0 to 500, interval 30 to 300)";
    const size_t space = rest.find_first_of(" \t");
    if (space == std::string_view::npos) return usage;
    int values[2];
    const std::string_view parts[2] = {TrimBlanks(rest.substr(0, space)), TrimBlanks(rest.substr(space))};
    for (int i = 0; i < 2; ++i) {
        auto [p, ec] = std::from_chars(parts[i].data(), parts[i].data() + parts[i].size(), values[i]);
        if (ec != std::errc() || p != parts[i].data() + parts[i].size() || parts[i].empty()) return usage;
    }
    if (values[0] < 0 || values[0] > 500 || values[1] < 30 || values[1] > 300) return usage;
    out = {values[0], values[1]};
    return {};
}

}  // namespace

// Works on locals and stores them only at the end, so a script with an error leaves the object as
// it was. For "3-5 left" and "5-8 left" the edges fall at 3, 5, 6 and 9, the count of left goes 1,
// 2, 1, 0, and the runs are {3, left} and {9, none}.
std::string InputScript::Parse(std::string_view text) {
    RepeatTiming timing;
    bool timingSeen = false;
    // Each line starts an action at its first frame and ends it after its last. Overlapping lines
    // add up, so each action keeps a count of the lines holding it.
    struct Edge {
        int64_t frame;
        uint8_t action;
        int delta;
    };
    std::vector<Edge> edges;
    const auto readLine = [&](std::string_view line, const std::string& where) -> std::string {
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = TrimBlanks(line);
        if (line.empty()) return {};
        const size_t space = line.find_first_of(" \t");
        if (space == std::string_view::npos) return where + "expected FRAME ACTION";
        const std::string_view range = line.substr(0, space);
        // Tested before the frame is parsed, as this line has a word in the frame's place. It may
        // stand anywhere in the script, but only once.
        if (range == "timing") {
            if (timingSeen) return where + "a second timing line";
            if (std::string e = ParseTiming(TrimBlanks(line.substr(space)), timing); !e.empty()) return where + e;
            timingSeen = true;
            return {};
        }
        const std::string_view actionText = TrimBlanks(line.substr(space));
        const uint8_t action = ActionFor(actionText);
        if (!action)
            return where + "unknown action '" + std::string(actionText) + "' (left, right, down, rotate, turnback, drop)";
        int64_t first = 0, last = 0;
        const size_t dash = range.find('-');
        if (dash == std::string_view::npos) {
            if (!ParseFrame(range, first)) return where + "bad frame '" + std::string(range) + "'";
            last = first;
        } else if (!ParseFrame(range.substr(0, dash), first) || !ParseFrame(range.substr(dash + 1), last)) {
            return where + "bad frame range '" + std::string(range) + "'";
        }
        if (last < first) return where + "the range ends before it starts";
        // Also keeps last + 1 below from overflowing, since ParseFrame accepts numbers up to the
        // int64_t limit.
        if (last > kMaxFrames) return where + "frame beyond " + std::to_string(kMaxFrames);
        edges.push_back({first, action, +1});
        // The end edge is the first frame without the action, so the last frame named still has
        // it.
        edges.push_back({last + 1, action, -1});
        return {};
    };
    if (std::string error = ForEachScriptLine(text, "input script", readLine); !error.empty()) return error;
    // The order of edges within one frame doesn't matter: the sweep adds them all up before it
    // looks at the counts.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.frame < b.frame; });
    std::vector<Run> runs;
    int held[kActionKinds] = {};  // lines holding each action
    uint8_t actions = 0, used = 0;
    for (size_t i = 0; i < edges.size();) {
        const int64_t frame = edges[i].frame;
        for (; i < edges.size() && edges[i].frame == frame; ++i) {
            // Turns the action's single bit into its index in held: kDown is 4, so index 2.
            const int bit = std::countr_zero(static_cast<unsigned>(edges[i].action));
            held[bit] += edges[i].delta;
        }
        uint8_t now = 0;
        for (int bit = 0; bit < kActionKinds; ++bit)
            if (held[bit] > 0) now |= static_cast<uint8_t>(1u << bit);
        used |= now;
        // A run is stored only where the set of actions changes. Each start has a later end, so
        // the last run holds nothing, and lastFrame counts back one frame from it.
        if (now != actions) runs.push_back({frame, now});
        actions = now;
    }
    runs_ = std::move(runs);
    timing_ = timing;
    used_ = used;
    return {};
}

// Changes must come in frame order, since ActionsAt does a binary search. Entries that repeat the
// actions before them are dropped, as is a leading entry with none. timing_ and used_ keep their
// values.
void InputScript::SetChanges(const std::vector<std::pair<int64_t, uint8_t>>& changes) {
    runs_.clear();
    uint8_t actions = 0;
    for (const auto& [frame, now] : changes) {
        if (now == actions) continue;
        runs_.push_back({frame, now});
        actions = now;
    }
}

uint8_t InputScript::ActionsAt(int64_t frame) const {
    // The run the frame is in: the last one that starts at or before it.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), frame,
                               [](int64_t f, const Run& run) { return f < run.first; });
    // With runs {3, left} and {9, none}, frame 2 comes before the first run and gives 0, frames 3
    // to 8 give left, and 9 gives none. An empty script also ends up at begin().
    return it == runs_.begin() ? 0 : std::prev(it)->actions;
}

void InputScript::Apply(int64_t frame, engine::Input& input) const { ApplyActions(ActionsAt(frame), input); }

// Held actions are written on every call, off as well as on, so one that stops in this frame is
// let go; presses are sent only when their bit is set. Rotate goes in as the "Jump" button, which
// SampleActions also reads.
void ApplyActions(uint8_t a, engine::Input& input) {
    input.SetAction(engine::GameAction::MoveLeft, a & kLeft);
    input.SetAction(engine::GameAction::MoveRight, a & kRight);
    input.SetAction(engine::GameAction::SoftDrop, a & kDown);
    if (a & kRotate) input.PressButton("Jump");
    if (a & kTurnBack) input.PressButton(std::string(engine::ActionButton(engine::GameAction::TurnBack)));
    if (a & kDrop) input.PressButton(std::string(engine::ActionButton(engine::GameAction::HardDrop)));
}

// An action counts from its own binding or from the matching axis or button, so left and right can
// both be set. OnlineField::Step uses it to report the keys a bot has fed in.
uint8_t SampleActions(const engine::Input& input) {
    uint8_t a = 0;
    using engine::GameAction;
    if (input.GetAction(GameAction::MoveLeft) || input.GetAxis("Horizontal") < 0) a |= kLeft;
    if (input.GetAction(GameAction::MoveRight) || input.GetAxis("Horizontal") > 0) a |= kRight;
    if (input.GetAction(GameAction::SoftDrop) || input.GetAxis("Vertical") < 0) a |= kDown;
    if (input.GetActionDown(GameAction::Turn) || input.GetButtonDown("Jump")) a |= kRotate;
    if (input.GetActionDown(GameAction::TurnBack)) a |= kTurnBack;
    if (input.GetActionDown(GameAction::HardDrop)) a |= kDrop;
    return a;
}

void InputRecorder::Record(int64_t frame, uint8_t actions) {
    // Frames without an action aren't stored, so Text sees them as gaps in the frame numbers and
    // ends a range there.
    if (actions) frames_[frame] = actions;
}

// Goes through the frames once for each action, so lines are grouped by action and not by time.
// Left in frames 3, 4, 5 and 9 gives "3-5 left" and "9 left", while rotate in 3 and 4 gives two
// lines.
std::string InputRecorder::Text() const {
    std::string out = "# Pillfall input script: FRAME ACTION or FIRST-LAST ACTION\n";
    // The header has to be a single line, as only its start gets the '#'.
    if (!header_.empty()) out += "# " + header_ + "\n";
    out += "timing " + std::to_string(timing_.delayMs) + " " + std::to_string(timing_.intervalMs) + "\n";
    for (uint8_t bit : {kLeft, kRight, kDown, kRotate, kTurnBack, kDrop}) {
        const char* name = NameOf(bit);
        // -1 means that no range is open; flush then writes nothing.
        int64_t runStart = -1, prev = -1;
        auto flush = [&] {
            if (runStart < 0) return;
            out += runStart == prev ? std::to_string(runStart) : std::to_string(runStart) + "-" + std::to_string(prev);
            out += std::string(" ") + name + "\n";
        };
        for (auto [f, a] : frames_) {
            if (!(a & bit)) continue;
            // Presses are one per frame: never joined, so each stays a press of its own.
            if (!IsPress(bit) && runStart >= 0 && f == prev + 1) {
                prev = f;
                continue;
            }
            flush();
            runStart = prev = f;
        }
        // The last range is still open when the frames run out.
        flush();
    }
    return out;
}

}  // namespace runner
