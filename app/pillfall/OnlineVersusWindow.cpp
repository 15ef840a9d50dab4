/*
 * Runs an online match in the window until it is left, the window closes or a limit is reached.
 * Three kinds of state meet in one loop: the session steps the two fields, an overlay engine holds
 * the match's own screen, and a shared byte carries the player's keys to the session. The fields
 * and the overlay are separate engines, so the right one must be made current before its objects
 * are used. The helpers turn the session's state into figures, marks and text for that screen.
 */
#include "app/pillfall/OnlineVersusWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Scenes/VersusScreenBuilder.h"
#include "Scripts/versus/VersusSideHud.h"
#include "app/pillfall/VersusControls.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SplitView.h"
#include "runner/InputScript.h"

namespace runner {
namespace {

// A field's figures as its state gives them (a field not played has none).
versus::SideFigures FiguresOf(const nlohmann::ordered_json& state) {
    versus::SideFigures f;
    // A missing or non-integer entry reads as 0, so a state without these keys gives a row of
    // zeros.
    const auto num = [&](const char* key) {
        const auto it = state.find(key);
        return it != state.end() && it->is_number_integer() ? it->get<int>() : 0;
    };
    f.score = num("score");
    f.virusesCleared = num("virusesCleared");
    f.halvesSent = num("halvesSent");
    f.halvesReceived = num("halvesReceived");
    return f;
}

// The result with the player's side first, as the fields stand on screen.
versus::MatchResult ResultOf(OnlineSession& session) {
    versus::MatchResult r;
    const OnlineVersusResult& out = session.result();
    // A side not yet given is negative and is taken as 0, which keeps the index valid.
    const int own = std::max(out.side, 0);
    if (OnlinePlay* play = session.play()) {
        r.wins = {play->score().wins(own), play->score().wins(1 - own)};
        r.rounds = play->score().rounds();
        r.sides = {FiguresOf(play->own().State()), FiguresOf(play->opponent().State())};
    }
    // Turns the match's side number into a screen position: with the player on side 1, winner 1
    // becomes 0 and winner 0 becomes 1. Without a winner the field keeps its default.
    if (out.finished && out.winner >= 0) r.winner = out.winner == own ? 0 : 1;
    return r;
}

// A field's match marks (its side's tag and rounds won), added once its level screen is built;
// each round's field is a new one.
VersusSideHud* HudOf(engine::Engine& field, const VersusSideName& name) {
    // This field stays the current engine after the call, so a caller that goes on to the overlay
    // must switch back.
    field.MakeCurrent();
    if (VersusSideHud* hud = field.FindObjectOfType<VersusSideHud>()) return hud;
    if (!field.Find("MenuButton")) return nullptr;  // not built yet
    return &Scenes::DressVersusSide(field, name);
}

constexpr int kMostFramesADraw = 8;

}  // namespace

// Both ratings are rounded before they are subtracted, so the change agrees with the whole
// numbers: 1499.6 to 1512.4 gives "Rating 1512 (+12)". A loss brings its own minus sign. Without a
// rating after the match the line is empty, and without one before it no change is given.
std::string RatingLine(double before, double after) {
    if (after <= 0) return {};
    const long now = std::lround(after);
    if (before <= 0) return "Rating " + std::to_string(now);
    const long change = now - std::lround(before);
    return "Rating " + std::to_string(now) + " (" + (change > 0 ? "+" : "") + std::to_string(change) + ")";
}

// Each pass handles events and the way out, samples the keys, steps the match, updates the result
// and marks, draws, then sleeps. The exit is Quit unless the player goes back to the menu or a
// screenshot fails, and every way out of the loop calls Leave first.
VersusExit PlayOnlineVersus(sdl::FrontEnd& fe, OnlineSession& session, const OnlineWindowPlay& play) {
    sdl::SplitView view(fe);
    engine::Engine overlay;
    VersusScreen& screen = Scenes::BuildVersusScreen(overlay, true);
    const std::string opponent = session.opponentName().empty() ? "Opponent" : session.opponentName();
    screen.sides[1] = VersusSideName{"RIVAL", opponent, opponent + " wins"};
    if (screen.playAgainButton) screen.playAgainButton->gameObject().SetActive(false);  // a new match is a new search
    VersusControls controls(play.bindings, 1);
    engine::Input scratch;  // the player's frame of input, read back as the field's keys
    // At least 1, because the step length and the waiting time divide by it.
    const double fps = std::max(play.fps, 1.0);
    const Uint64 started = SDL_GetTicks64();
    int frame = 0;
    bool shown = false;
    int shownFrames = 0;
    int64_t stepped = 0;  // the match's frames played here
    VersusExit exit = VersusExit::Quit;
    while (true) {
        if (!fe.PollEvents(overlay)) {
            session.Leave();
            break;
        }
        // The previous pass may have left a field's engine current.
        overlay.MakeCurrent();
        overlay.Step(static_cast<float>(1.0 / fps));
        const bool back = screen.TakeRequest() == VersusScreen::Request::Menu || controls.KeyPressed(SDLK_ESCAPE) ||
                          controls.PadPressed(SDL_CONTROLLER_BUTTON_B) ||
                          controls.PadPressed(SDL_CONTROLLER_BUTTON_START);
        if (back) {
            session.Leave();  // a match under way is forfeited
            exit = VersusExit::Menu;
            break;
        }
        if (play.keys) {
            // Sampled before the match steps, so this pass's frames already see the new keys.
            controls.Feed(0, scratch);
            *play.keys = SampleActions(scratch);
            scratch.EndFrame();
        }
        // The match's clock is the wall's: a window that draws slower than the pace plays the frames it is
        // behind before drawing again (a few at most, so the window still answers).
        const Uint64 elapsed = SDL_GetTicks64() - started;
        // The frames that should have been played by now: 250 ms at 60 frames a second make 15.
        const auto due = static_cast<int64_t>(static_cast<double>(elapsed) * fps / 1000.0);
        // Plays at least one frame, then more until caught up. With 10 played and 15 due it plays
        // 5; with none played and 15 due it stops at 8 and leaves the rest to later passes.
        for (int n = 0; n < kMostFramesADraw && (n == 0 || stepped < due); ++n) {
            session.Frame();
            ++stepped;
        }
        OnlinePlay* match = session.play();
        const bool over = session.phase() == OnlineSession::Phase::Over || session.phase() == OnlineSession::Phase::Failed;
        // The loop goes on drawing after the end, so this flag keeps the result from being filled
        // in again on each pass.
        if (over && !shown) {
            shown = true;
            // The result screen stands for the fields' own end-of-level panels.
            if (match) {
                if (VersusSideHud* hud = HudOf(match->own().engine(), screen.sides[0])) hud->HideLevelEnds();
                if (VersusSideHud* hud = HudOf(match->opponent().engine(), screen.sides[1])) hud->HideLevelEnds();
            }
            // HudOf made the fields current, and the result belongs to the overlay.
            overlay.MakeCurrent();
            screen.ShowResult(ResultOf(session));
            std::string line = screen.roundsText ? screen.roundsText->text : std::string();
            const std::string& reason = session.result().reason;
            if (session.phase() == OnlineSession::Phase::Failed) {
                if (screen.winnerText) screen.winnerText->text = "Match lost to the network";
                // The network error takes the place of the rounds text; no rating is added in this
                // case.
                line = session.result().error;
            } else if (reason.rfind("forfeit", 0) == 0) {
                line = reason;  // "forfeit: ..." says which rule the losing side broke
            }
            if (session.phase() != OnlineSession::Phase::Failed)
                if (const std::string rating = RatingLine(session.ratingBefore(), session.ratingAfter()); !rating.empty())
                    line += "\n" + rating;
            if (screen.roundsText) screen.roundsText->text = line;
        }
        if (match) {
            const int own = std::max(session.result().side, 0);
            static const std::vector<int> kNone;
            // Repeated each pass because a new round has a new field, whose marks must be added
            // and set again. A field still being built gives null and is tried on the next pass.
            if (VersusSideHud* hud = HudOf(match->own().engine(), screen.sides[0])) hud->Show(match->score().wins(own), kNone);
            if (VersusSideHud* hud = HudOf(match->opponent().engine(), screen.sides[1]))
                hud->Show(match->score().wins(1 - own), kNone);
        }
        controls.NextFrame();
        const sdl::Viewport whole = fe.window().CurrentViewport();
        // Worked out from the present window size, so the split follows a resize.
        const sdl::SplitLayout layout = MatchLayout(whole.pixelWidth, whole.pixelHeight);
        if (match) {
            match->own().engine().SetViewArea(layout.views[0].VisibleCanvas());
            match->opponent().engine().SetViewArea(layout.views[1].VisibleCanvas());
            // If the split view cannot be drawn, the player's own field is shown alone.
            if (!view.Draw(match->own().engine(), match->opponent().engine(), &overlay, layout, false))
                fe.Draw(match->own().engine());
        } else {
            // Until the session has a match there are no fields, only the overlay.
            fe.Draw(overlay);
        }
        if (play.afterDraw) play.afterDraw(fe, frame, shown);
        ++frame;
        // Taken at the set frame, or on the second pass with the result shown if that comes
        // sooner. The count grows only while the result is up, because && stops before the
        // increment otherwise.
        if (!play.screenshotPath.empty() && (frame >= play.screenshotFrames || (shown && ++shownFrames >= 2))) {
            std::string error;
            if (!fe.SaveScreenshot(play.screenshotPath, &error)) {
                std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
                exit = VersusExit::Failed;
            }
            session.Leave();
            break;
        }
        fe.Present();
        // Zero or less means no limit.
        if (play.maxFrames > 0 && frame >= play.maxFrames) {
            session.Leave();
            break;
        }
        // Reckoned from the start and the total played, so rounding does not add up: at 60 frames
        // a second frame 1 ends at 17 ms and frame 3 at 50 ms. When the match is behind there is
        // no sleep, and the next pass catches up.
        const auto next = started + static_cast<Uint64>(std::llround(static_cast<double>(stepped) * 1000.0 / fps));
        const Uint64 now = SDL_GetTicks64();
        if (now < next) SDL_Delay(static_cast<Uint32>(next - now));
    }
    return exit;
}

}  // namespace runner
