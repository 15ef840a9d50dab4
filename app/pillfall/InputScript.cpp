/*
 * Turns input scripts into per-frame actions and played input back into scripts. Parse reduces the
 * text to a sorted list of runs, the places where the set of held actions changes; SetChanges
 * fills the same list directly. ActionsAt searches that list and Apply feeds the answer to the
 * engine's input. In the other direction, SampleActions reads a frame of input as action bits, and
 * InputRecorder stores them by frame and writes them as lines that Parse accepts.
 */
#include "app/pillfall/InputScript.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <iterator>
#include <vector>

namespace runner {
namespace {

// Dropping '\r' as well lets files with Windows line ends parse alike. The result is a view into
// the caller's text, not a copy.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// The whole text must be one number: "12x" fails because from_chars stops before the end, "0" and
// "-3" fail the lower bound, and an overflowing number sets ec.
bool ParseFrame(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= 1;
}

// Each action is a non-zero bit, so 0 is free to mean an unknown word. Case matters: "Left" is
// unknown.
uint8_t ActionFor(std::string_view s) {
    if (s == "left") return kLeft;
    if (s == "right") return kRight;
    if (s == "down") return kDown;
    if (s == "rotate") return kRotate;
    return 0;
}

// A script names at most this many frames: about two days of play at 60 frames a second.
constexpr int64_t kMaxFrames = 10'000'000;

}  // namespace

// Builds the runs in a local list and stores them only at the end, so a script with an error
// leaves the earlier runs in place. For example, "1-3 left" and "3-5 left" make edges +1 at 1, +1
// at 3, -1 at 4 and -1 at 6; the count goes 1, 2, 1, 0, which gives two runs: left from 1, nothing
// from 6.
std::string InputScript::Parse(std::string_view text) {
    // Each line starts an action at its first frame and ends it after its last. Overlapping lines
    // add up, so each action keeps a count of the lines holding it.
    struct Edge {
        int64_t frame;
        uint8_t action;
        int delta;
    };
    std::vector<Edge> edges;
    int lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty()) continue;
        const std::string where = "input script line " + std::to_string(lineNo) + ": ";
        const size_t space = line.find_first_of(" \t");
        if (space == std::string_view::npos) return where + "expected FRAME ACTION";
        const std::string_view range = line.substr(0, space);
        const std::string_view actionText = Trim(line.substr(space));
        const uint8_t action = ActionFor(actionText);
        if (!action) return where + "unknown action '" + std::string(actionText) + "' (left, right, down, rotate)";
        int64_t first = 0, last = 0;
        // Split at the first dash, so "-5" fails on an empty first part and "1-2-3" on the second
        // part "2-3".
        const size_t dash = range.find('-');
        if (dash == std::string_view::npos) {
            if (!ParseFrame(range, first)) return where + "bad frame '" + std::string(range) + "'";
            last = first;
        } else if (!ParseFrame(range.substr(0, dash), first) || !ParseFrame(range.substr(dash + 1), last)) {
            return where + "bad frame range '" + std::string(range) + "'";
        }
        if (last < first) return where + "the range ends before it starts";
        // Tested before the edges are made, which also keeps last + 1 from overflowing.
        if (last > kMaxFrames) return where + "frame beyond " + std::to_string(kMaxFrames);
        edges.push_back({first, action, +1});
        edges.push_back({last + 1, action, -1});
    }
    // Edges of the same frame may come out in any order, since their deltas are summed before the
    // held actions are worked out.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.frame < b.frame; });
    std::vector<Run> runs;
    int held[4] = {};  // lines holding left, right, down, rotate
    uint8_t actions = 0;
    for (size_t i = 0; i < edges.size();) {
        const int64_t frame = edges[i].frame;
        for (; i < edges.size() && edges[i].frame == frame; ++i) {
            // The action's bit becomes its index in held: kDown is 4, so index 2.
            const int bit = std::countr_zero(static_cast<unsigned>(edges[i].action));
            held[bit] += edges[i].delta;
        }
        uint8_t now = 0;
        for (int bit = 0; bit < 4; ++bit)
            if (held[bit] > 0) now |= static_cast<uint8_t>(1u << bit);
        // Ranges that touch, such as "1-3 left" and "4-6 left", cancel out at frame 4 and add no
        // run there.
        if (now != actions) runs.push_back({frame, now});
        actions = now;
    }
    // Every +1 has its -1, so the last run holds no actions; lastFrame() counts on this when it
    // subtracts one from that run's start.
    runs_ = std::move(runs);
    return {};
}

// The changes must already be in frame order, because ActionsAt does a binary search. A change
// that repeats the current actions is dropped.
void InputScript::SetChanges(const std::vector<std::pair<int64_t, uint8_t>>& changes) {
    runs_.clear();
    uint8_t actions = 0;
    for (const auto& [frame, now] : changes) {
        if (now == actions) continue;
        runs_.push_back({frame, now});
        actions = now;
    }
}

// With runs at 1 (left) and 4 (none), frame 3 finds the first run and gives left, while frame 4
// gives 0.
uint8_t InputScript::ActionsAt(int64_t frame) const {
    // The run the frame is in: the last one that starts at or before it.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), frame,
                               [](int64_t f, const Run& run) { return f < run.first; });
    return it == runs_.begin() ? 0 : std::prev(it)->actions;
}

// The direction keys are set both down and up, so a key is released once its range ends. Rotate is
// pressed anew in each frame that has it: "5-7 rotate" makes three presses.
void InputScript::Apply(int64_t frame, engine::Input& input) const {
    const uint8_t a = ActionsAt(frame);
    input.SetKey(engine::Key::Left, a & kLeft);
    input.SetKey(engine::Key::Right, a & kRight);
    input.SetKey(engine::Key::Down, a & kDown);
    if (a & kRotate) input.PressButton("Jump");
}

// Directions are read as held, rotate only in the frame it goes down. A key and an axis can
// disagree, in which case left and right are both set.
uint8_t SampleActions(const engine::Input& input) {
    uint8_t a = 0;
    if (input.GetKey(engine::Key::Left) || input.GetAxis("Horizontal") < 0) a |= kLeft;
    if (input.GetKey(engine::Key::Right) || input.GetAxis("Horizontal") > 0) a |= kRight;
    if (input.GetKey(engine::Key::Down) || input.GetAxis("Vertical") < 0) a |= kDown;
    if (input.GetKeyDown(engine::Key::Space) || input.GetButtonDown("Jump")) a |= kRotate;
    return a;
}

// Frames without actions take no entry, which Text() reads as a gap.
void InputRecorder::Record(int64_t frame, uint8_t actions) {
    if (actions) frames_[frame] = actions;
}

// Makes one pass over the frames for each action, relying on the map's order to see neighbouring
// frames together. Left in frames 3, 4, 5 and 9 becomes "3-5 left" and "9 left". Lines are grouped
// by action, not by time, which Parse allows.
std::string InputRecorder::Text() const {
    std::string out = "# Pillfall input script: FRAME ACTION or FIRST-LAST ACTION\n";
    if (!header_.empty()) out += "# " + header_ + "\n";
    for (uint8_t bit : {kLeft, kRight, kDown, kRotate}) {
        const char* name = bit == kLeft ? "left" : bit == kRight ? "right" : bit == kDown ? "down" : "rotate";
        int64_t runStart = -1, prev = -1;
        auto flush = [&] {
            if (runStart < 0) return;
            out += runStart == prev ? std::to_string(runStart) : std::to_string(runStart) + "-" + std::to_string(prev);
            out += std::string(" ") + name + "\n";
        };
        for (auto [f, a] : frames_) {
            if (!(a & bit)) continue;
            // Presses are one per frame: never joined, so each stays a press of its own.
            if (bit != kRotate && runStart >= 0 && f == prev + 1) {
                prev = f;
                continue;
            }
            flush();
            runStart = prev = f;
        }
        // The loop writes a range only when the next one starts, so the last one is written here.
        flush();
    }
    return out;
}

}  // namespace runner
