#pragma once
// The match's own screen, over both fields: one strip along the window's
// top with the match's Menu and sound buttons (the sides' own level buttons
// are hidden: one set for the window), and the result screen when the match
// is over: who won, the rounds, each side's figures, Play again and Menu.
//
// It only shows and asks: the window reads what the player asked for
// (TakeRequest, soundOn) once a frame and does it.
#include <array>
#include <string>

#include "Scripts/versus/MatchResult.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

namespace engine::ui {
class EventSystem;
}

// How each side is named: on its field ("P1"), in the result's table
// ("Player 1") and as the result's title when it wins.
struct VersusSideName {
    std::string tag, name, winTitle;
};

class VersusScreen : public engine::Component {
public:
    enum class Request { None, Menu, PlayAgain };
    // The result table's rows, top to bottom.
    enum Row { RoundsWon, Score, VirusesCleared, HalvesSent, kRows };

    VersusScreen() { needsStart_ = false; }

    std::array<VersusSideName, 2> sides;
    float barHeight = 64;  // canvas units
    engine::ObjectRef bar;
    engine::ObjectRef resultUI;
    engine::ObjectRef pausedUI;  // over both fields while the match is paused
    engine::ui::Text* winnerText = nullptr;
    engine::ui::Text* roundsText = nullptr;
    std::array<engine::ui::Text*, 2> sideNames{};
    std::array<std::array<engine::ui::Text*, kRows>, 2> figures{};
    engine::ui::Button* playAgainButton = nullptr;
    engine::ui::Image* soundIcon = nullptr;
    engine::SpriteId soundOnSprite, soundOffSprite;
    // The screen's own: the result turns its key navigation on, play turns it off.
    engine::ui::EventSystem* events = nullptr;

    // Handlers of the strip's and the result's buttons.
    void Menu();
    void PlayAgain();
    void ToggleSound();

    // What the player asked for since the last call (Play again only while the result shows).
    Request TakeRequest();
    bool soundOn() const { return soundOn_; }
    void SetSoundOn(bool on);

    void SetPaused(bool paused);
    void ShowResult(const versus::MatchResult& result);
    void HideResult();
    bool IsResultShowed() const;

    // The title for a result: the winner's, or the draw's.
    std::string TitleFor(const versus::MatchResult& result) const;

    // Every frame: lays the strip along the top of the window when its shape changed.
    void Update() override;

private:
    Request request_ = Request::None;
    bool soundOn_ = true;
    engine::ui::Rect laidOutFor_{};
};
