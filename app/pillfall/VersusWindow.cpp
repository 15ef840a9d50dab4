#include "app/pillfall/VersusWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "Scenes/VersusScreenBuilder.h"
#include "app/pillfall/VersusControls.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SplitView.h"

namespace runner {
namespace {

// The match's sound button mutes everything the window's device plays, and gives back the level it had.
class MatchSound {
public:
    explicit MatchSound(engine::AudioMixer* heard) : heard_(heard) {}
    void Set(bool on) {
        on_ = on;
        if (!heard_) return;
        engine::AudioMixerGroup& master = heard_->master();
        if (!on) {
            kept_ = master.volumeDb();
            master.SetVolumeDb(kSilentDb);
        } else {
            master.SetVolumeDb(kept_);
        }
    }
    bool on() const { return on_; }

private:
    static constexpr float kSilentDb = -80.0f;
    engine::AudioMixer* heard_;
    float kept_ = 0;
    bool on_ = true;
};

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

// A side's match marks (from the round's second frame on: its first builds the scene they go on).
VersusSideHud* HudOf(VersusMatch& match, int side) {
    engine::Engine& e = match.engineOf(side);
    e.MakeCurrent();
    return e.FindObjectOfType<VersusSideHud>();
}

// A capture's frame: the one asked for, or the second after the match ended
// (the result screen laid out for the window) when the result is wanted.
bool CaptureNow(const VersusPlay& play, int frame, int endedAt) {
    if (!play.screenshotAtEnd) return frame >= std::max(1, play.screenshotFrames);
    if (endedAt >= 0 && frame >= endedAt + 2) return true;
    return play.screenshotFrames > 0 && frame >= play.screenshotFrames;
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

sdl::SplitLayout MatchLayout(int pixelWidth, int pixelHeight) {
    const sdl::Viewport whole =
        sdl::Viewport::Fit(pixelWidth, pixelHeight, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight);
    const auto strip = static_cast<int>(std::ceil(Scenes::kVersusBarHeight * whole.scale));
    return sdl::SplitLayout::Arrange(pixelWidth, pixelHeight, strip, Scenes::kVersusShownHeight);
}

VersusExit PlayVersus(sdl::FrontEnd& fe, const VersusOptions& options,
                      std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources, const VersusPlay& play) {
    sdl::SplitView view(fe);
    // The window's events go to the match's own screen (its Menu, sound and
    // result buttons); each side's keys and pad are read below, and a click
    // lands on neither field.
    engine::Engine overlay;
    const bool twoPlayers = !options.sides[1].cpu;
    VersusScreen& screen = Scenes::BuildVersusScreen(overlay, !twoPlayers);
    VersusControls controls(play.bindings, twoPlayers ? 2 : 1);
    SideTwoSounds sideTwo(play.heard && resources[0] ? resources[0]->mixer.get() : nullptr);
    MatchSound sound(play.heard && resources[0] ? resources[0]->mixer.get() : nullptr);
    VersusOptions first = options;
    first.sides[0].pumpAudio = play.heard == nullptr;  // the device pumps side one's mixer itself
    first.sides[1].soundsInto = sideTwo.group();
    first.dressSide = [names = screen.sides](engine::Engine& side, int s) {
        Scenes::DressVersusSide(side, names[static_cast<size_t>(s & 1)]);
    };
    Recorded current;
    const bool record = !play.recordPath.empty();
    StartMatch(current, first, record, resources);
    bool paused = false;
    uint32_t losses = overlay.focusLosses();  // a player who leaves the window finds the match paused
    const float dt = play.dt > 0 ? play.dt : 1.0f / 60.0f;
    int frame = 0;
    int endedAt = -1;  // the frame the match on screen ended in
    VersusExit exit = VersusExit::Quit;
    Uint64 due = SDL_GetTicks64();
    while (true) {
        if (play.beforeFrame) play.beforeFrame(frame);
        if (!fe.PollEvents(overlay)) break;
        overlay.MakeCurrent();
        overlay.Step(dt);
        const VersusScreen::Request asked = screen.TakeRequest();
        if (asked == VersusScreen::Request::Menu) {
            exit = VersusExit::Menu;
            break;
        }
        if (screen.soundOn() != sound.on()) sound.Set(screen.soundOn());
        VersusMatch& match = *current.match;
        const bool back = controls.KeyPressed(SDLK_ESCAPE) || controls.PadPressed(SDL_CONTROLLER_BUTTON_B) ||
                          controls.PadPressed(SDL_CONTROLLER_BUTTON_START);
        if (match.over()) {
            const bool again = asked == VersusScreen::Request::PlayAgain || controls.KeyPressed(SDLK_r) ||
                               controls.KeyPressed(SDLK_RETURN) || controls.PadPressed(SDL_CONTROLLER_BUTTON_A);
            if (back) {
                exit = VersusExit::Menu;
                break;
            }
            if (again) {
                VersusOptions next = first;
                next.seed = options.seed + 1000 + static_cast<uint64_t>(frame);  // a fresh match, not the same one
                StartMatch(current, next, record, resources);
                screen.HideResult();
                endedAt = -1;
            }
        } else if (back || controls.ActionPressed(engine::GameAction::Pause)) {
            paused = !paused;
            screen.SetPaused(paused);
        }
        if (overlay.focusLosses() != losses) {
            losses = overlay.focusLosses();
            paused = paused || !current.match->over();
            screen.SetPaused(paused);
        }
        VersusMatch& now = *current.match;
        const sdl::Viewport whole = fe.window().CurrentViewport();
        const sdl::SplitLayout layout = MatchLayout(whole.pixelWidth, whole.pixelHeight);
        if (!paused && !now.over()) {
            for (int s = 0; s < 2; ++s) now.engineOf(s).SetViewArea(layout.views[static_cast<size_t>(s)].VisibleCanvas());
            controls.Feed(0, now.engineOf(0).input());
            if (twoPlayers) controls.Feed(1, now.engineOf(1).input());
            sideTwo.Follow();
            now.Step(dt);
            if (play.heard) play.heard->Pump(now.engineOf(0).unscaledDeltaTime());
            if (now.over()) {
                for (int s = 0; s < 2; ++s)
                    if (VersusSideHud* hud = HudOf(now, s)) hud->HideLevelEnds();
                const versus::MatchResult result = now.Result();
                overlay.MakeCurrent();
                screen.ShowResult(result);
                endedAt = frame;
            }
        }
        for (int s = 0; s < 2; ++s)
            if (VersusSideHud* hud = HudOf(now, s)) hud->Show(now.score().wins(s), now.Waiting(s));
        controls.NextFrame();
        // A capture run is watched by no one: it draws only the frame it saves
        // (drawing reads the fields and changes nothing in them) and runs flat out.
        const bool capturing = !play.screenshotPath.empty();
        const bool captureThis = capturing && CaptureNow(play, frame + 1, endedAt);
        if (!capturing || captureThis) {
            if (!view.Draw(now.engineOf(0), now.engineOf(1), &overlay, layout, paused)) fe.Draw(now.engineOf(0));
        }
        ++frame;
        if (captureThis) {
            std::string error;
            const bool saved = fe.SaveScreenshot(play.screenshotPath, &error);
            if (!saved) std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
            exit = saved ? VersusExit::Quit : VersusExit::Failed;
            break;
        }
        if (!capturing) fe.Present();
        if (play.maxFrames > 0 && frame >= play.maxFrames) break;
        if (capturing) continue;
        // Paced to the step (vsync has mostly waited already).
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
