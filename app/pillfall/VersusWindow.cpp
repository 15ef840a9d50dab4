#include "app/pillfall/VersusWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include "app/pillfall/VersusControls.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SplitView.h"

namespace runner {
namespace {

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

// Side two's effects go into the heard mixer through a group of their own,
// kept a few decibels under the effects' level as the player has set it.
class SideTwoSounds {
public:
    explicit SideTwoSounds(engine::AudioMixer* heard) {
        if (!heard) return;
        const auto sounds = heard->FindMatchingGroups("Sounds");
        sounds_ = sounds.empty() ? nullptr : sounds.front();
        group_ = &heard->AddGroup("SideTwo");
        Follow();
    }
    engine::AudioMixerGroup* group() const { return group_; }
    void Follow() {
        if (group_) group_->SetVolumeDb((sounds_ ? sounds_->volumeDb() : 0.0f) - kSideTwoQuieterDb);
    }

private:
    engine::AudioMixerGroup* sounds_ = nullptr;
    engine::AudioMixerGroup* group_ = nullptr;
};

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// One match with its recorders; a rematch is a new one.
struct Recorded {
    InputRecorder rec[2];
    std::unique_ptr<VersusMatch> match;
    VersusOptions options;
};

void StartMatch(Recorded& r, const VersusOptions& options, bool record,
                const std::array<std::shared_ptr<const Scenes::GameResources>, 2>& resources) {
    r.match.reset();
    r.rec[0] = InputRecorder();
    r.rec[1] = InputRecorder();
    r.options = options;
    for (int s = 0; s < 2; ++s) r.options.sides[s].recorder = record ? &r.rec[s] : nullptr;
    r.match = std::make_unique<VersusMatch>(r.options, resources);
}

}  // namespace

VersusExit PlayVersus(sdl::FrontEnd& fe, const VersusOptions& options,
                      std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources, const VersusPlay& play) {
    sdl::SplitView view(fe);
    // The window's events go to an engine of their own: each side's keys and
    // pad are read below, and a click lands on neither field.
    engine::Engine events;
    const bool twoPlayers = !options.sides[1].cpu;
    VersusControls controls(play.bindings, twoPlayers ? 2 : 1);
    SideTwoSounds sideTwo(play.heard && resources[0] ? resources[0]->mixer.get() : nullptr);
    VersusOptions first = options;
    first.sides[0].pumpAudio = play.heard == nullptr;  // the device pumps side one's mixer itself
    first.sides[1].soundsInto = sideTwo.group();
    Recorded current;
    const bool record = !play.recordPath.empty();
    StartMatch(current, first, record, resources);
    bool paused = false;
    uint32_t losses = events.focusLosses();  // a player who leaves the window finds the match paused
    const float dt = play.dt > 0 ? play.dt : 1.0f / 60.0f;
    int frame = 0;
    VersusExit exit = VersusExit::Quit;
    Uint64 due = SDL_GetTicks64();
    while (true) {
        if (!fe.PollEvents(events)) break;
        VersusMatch& match = *current.match;
        const bool back = controls.KeyPressed(SDLK_ESCAPE) || controls.PadPressed(SDL_CONTROLLER_BUTTON_B) ||
                          controls.PadPressed(SDL_CONTROLLER_BUTTON_START);
        if (match.over()) {
            const bool again = controls.KeyPressed(SDLK_r) || controls.KeyPressed(SDLK_RETURN) ||
                               controls.PadPressed(SDL_CONTROLLER_BUTTON_A);
            if (back) {
                exit = VersusExit::Menu;
                break;
            }
            if (again) {
                VersusOptions next = first;
                next.seed = options.seed + 1000 + static_cast<uint64_t>(frame);  // a fresh match, not the same one
                StartMatch(current, next, record, resources);
            }
        } else if (back || controls.ActionPressed(engine::GameAction::Pause)) {
            paused = !paused;
        }
        if (events.focusLosses() != losses) {
            losses = events.focusLosses();
            paused = paused || !current.match->over();
        }
        VersusMatch& now = *current.match;
        if (!paused && !now.over()) {
            controls.Feed(0, now.engineOf(0).input());
            if (twoPlayers) controls.Feed(1, now.engineOf(1).input());
            sideTwo.Follow();
            now.Step(dt);
            if (play.heard) play.heard->Pump(now.engineOf(0).unscaledDeltaTime());
        }
        controls.NextFrame();
        const std::array<std::vector<sdl::SplitView::Mark>, 2> marks = {MarksOf(now, 0, now.Waiting(0)),
                                                                         MarksOf(now, 1, now.Waiting(1))};
        if (!view.Draw(now.engineOf(0), now.engineOf(1), marks, paused)) fe.Draw(now.engineOf(0));
        ++frame;
        if (!play.screenshotPath.empty() && frame >= std::max(1, play.screenshotFrames)) {
            std::string error;
            const bool saved = fe.SaveScreenshot(play.screenshotPath, &error);
            if (!saved) std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
            exit = saved ? VersusExit::Quit : VersusExit::Failed;
            break;
        }
        fe.Present();
        if (play.maxFrames > 0 && frame >= play.maxFrames) break;
        // Paced to the step (vsync has mostly waited already); a capture run, watched by no one, runs flat out.
        if (!play.screenshotPath.empty()) continue;
        const Uint64 nowTicks = SDL_GetTicks64();
        if (nowTicks < due) SDL_Delay(static_cast<Uint32>(due - nowTicks));
        due = std::max(due, nowTicks) + static_cast<Uint64>(dt * 1000.0f);
    }
    if (record) {
        const std::string text = VersusScriptText(VersusReplayHeader(current.options, current.match->frame()),
                                                  current.rec[0], current.rec[1]);
        if (!WriteText(play.recordPath, text)) {
            std::fprintf(stderr, "pillfall: cannot write '%s'\n", play.recordPath.c_str());
            return VersusExit::Failed;
        }
    }
    return exit;
}

VersusExit RunVersusWindow(const VersusOptions& options, std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources,
                           sdl::WindowOptions window, const std::function<engine::AudioDevice*()>& openAudio,
                           VersusPlay play) {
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
    play.heard = openAudio ? openAudio() : nullptr;
    return PlayVersus(*opened.frontEnd, options, std::move(resources), play);
}

}  // namespace runner
