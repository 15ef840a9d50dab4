#include "app/pillfall/VersusWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/engine/Engine.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SplitView.h"

namespace runner {
namespace {

struct Keys {
    SDL_Scancode left, right, down, turn;
};
// Two players share the keyboard: letters on the left, arrows on the right.
constexpr Keys kLeftHalf{SDL_SCANCODE_A, SDL_SCANCODE_D, SDL_SCANCODE_S, SDL_SCANCODE_W};
constexpr Keys kRightHalf{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_UP};
// Alone against the computer: the usual keys (arrows, Space) or the letters.
constexpr Keys kUsual{SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_SPACE};

// Every key that went down since the last frame, caught as its event arrives:
// a tap shorter than a frame (its press and release both between two frames)
// still counts, as it does in a level.
class Taps {
public:
    Taps() { SDL_AddEventWatch(&Taps::Watch, this); }
    ~Taps() { SDL_DelEventWatch(&Taps::Watch, this); }
    Taps(const Taps&) = delete;
    Taps& operator=(const Taps&) = delete;
    bool Pressed(SDL_Scancode key) const { return key >= 0 && key < SDL_NUM_SCANCODES && down_[key]; }
    void NextFrame() { down_.fill(false); }

private:
    static int Watch(void* self, SDL_Event* event) {
        if (event->type != SDL_KEYDOWN || event->key.repeat) return 0;
        const SDL_Scancode key = event->key.keysym.scancode;
        if (key >= 0 && key < SDL_NUM_SCANCODES) static_cast<Taps*>(self)->down_[static_cast<size_t>(key)] = true;
        return 0;
    }
    std::array<bool, SDL_NUM_SCANCODES> down_{};
};

void Feed(engine::Input& in, const Uint8* state, const Taps& taps, std::initializer_list<Keys> sets) {
    bool left = false, right = false, down = false, turn = false;
    const auto held = [&](SDL_Scancode k) { return state[k] != 0 || taps.Pressed(k); };
    for (const Keys& k : sets) {
        left |= held(k.left);
        right |= held(k.right);
        down |= held(k.down);
        turn |= taps.Pressed(k.turn);
    }
    in.SetKey(engine::Key::Left, left);
    in.SetKey(engine::Key::Right, right);
    in.SetKey(engine::Key::Down, down);
    if (turn) in.PressButton("Jump");
}

// Rounds won as bars under the speed, attacks waiting as a column of their colours under the counters.
std::vector<sdl::SplitView::Mark> MarksOf(const VersusMatch& match, int side, const std::vector<int>& waiting) {
    std::vector<sdl::SplitView::Mark> marks;
    for (int i = 0; i < versus::MatchScore::kWinsNeeded; ++i) {
        const bool won = i < match.score().wins(side);
        marks.push_back({{22.0f + 36.0f * static_cast<float>(i), 380, 30, 14},
                         won ? engine::Color{1, 0.85f, 0.2f, 1} : engine::Color{1, 1, 1, 0.25f}});
    }
    const engine::Color colours[4] = {{1, 1, 1, 1}, {0.95f, 0.25f, 0.25f, 1}, {0.3f, 0.5f, 1, 1}, {1, 0.9f, 0.2f, 1}};
    for (size_t i = 0; i < waiting.size(); ++i)
        marks.push_back({{470, 720.0f - 40.0f * static_cast<float>(i), 30, 30}, colours[waiting[i] & 3]});
    return marks;
}

}  // namespace

VersusExit RunVersusWindow(const VersusOptions& options, std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources,
                           sdl::WindowOptions window, const std::function<engine::AudioDevice*()>& openAudio) {
    // Landscape suits two fields; a size given on the command line wins.
    if (window.width == 0 || window.height == 0) {
        window.width = 1280;
        window.height = 900;
    }
    auto opened = sdl::FrontEnd::Open(window);
    if (!opened.frontEnd) {
        std::fprintf(stderr, "pillfall: %s\n", opened.error.c_str());
        return VersusExit::Failed;
    }
    sdl::FrontEnd& fe = *opened.frontEnd;
    sdl::SplitView view(fe);
    // The window's events go to an engine of their own: the keyboard is read
    // per half below, and a click lands on neither field.
    engine::Engine events;
    engine::AudioDevice* heard = openAudio ? openAudio() : nullptr;
    const bool twoPlayers = !options.sides[1].cpu;
    VersusOptions first = options;
    first.sides[0].pumpAudio = heard == nullptr;  // the device pumps side one's mixer itself
    auto match = std::make_unique<VersusMatch>(first, resources);
    Taps taps;
    bool paused = false;
    const float dt = window.fixedStepSeconds > 0 ? window.fixedStepSeconds : 1.0f / 60.0f;
    int frame = 0;
    Uint64 due = SDL_GetTicks64();
    while (true) {
        if (!fe.PollEvents(events)) return VersusExit::Quit;
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        const bool escape = taps.Pressed(SDL_SCANCODE_ESCAPE);
        if (match->over()) {
            const bool again = taps.Pressed(SDL_SCANCODE_R) || taps.Pressed(SDL_SCANCODE_RETURN);
            if (escape) return VersusExit::Menu;
            if (again) {
                VersusOptions next = first;
                next.seed = options.seed + 1000 + static_cast<uint64_t>(frame);  // a fresh match, not the same one
                match.reset();
                match = std::make_unique<VersusMatch>(next, resources);
            }
        } else if (escape) {
            paused = !paused;
        }
        if (!paused && !match->over()) {
            if (twoPlayers) {
                Feed(match->engineOf(0).input(), keys, taps, {kLeftHalf});
                Feed(match->engineOf(1).input(), keys, taps, {kRightHalf});
            } else {
                Feed(match->engineOf(0).input(), keys, taps, {kUsual, kLeftHalf});
            }
            match->Step(dt);
            if (heard) heard->Pump(match->engineOf(0).unscaledDeltaTime());
        }
        taps.NextFrame();
        const std::array<std::vector<sdl::SplitView::Mark>, 2> marks = {MarksOf(*match, 0, match->Waiting(0)),
                                                                         MarksOf(*match, 1, match->Waiting(1))};
        if (!view.Draw(match->engineOf(0), match->engineOf(1), marks, paused)) fe.Draw(match->engineOf(0));
        ++frame;
        if (!window.screenshotPath.empty() && frame >= std::max(1, window.screenshotFrames)) {
            std::string error;
            const bool saved = fe.SaveScreenshot(window.screenshotPath, &error);
            if (!saved) std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
            return saved ? VersusExit::Quit : VersusExit::Failed;
        }
        fe.Present();
        if (window.maxFrames > 0 && frame >= window.maxFrames) return VersusExit::Quit;
        // Paced to the step (vsync has mostly waited already); a capture run, watched by no one, runs flat out.
        if (!window.screenshotPath.empty()) continue;
        const Uint64 now = SDL_GetTicks64();
        if (now < due) SDL_Delay(static_cast<Uint32>(due - now));
        due = std::max(due, now) + static_cast<Uint64>(dt * 1000.0f);
    }
}

}  // namespace runner
