#pragma once
// The screen around the playfield of "GameLevel", and the curtain.
//
// Where things are (canvas units, 540 x 960, the field's frame spans
// x 94..446, y 164..836):
//   kept canvas "Canvas" (kept for the run of play):
//     top strip    "ScoreNumbersBlock" (tag) with "1Number".."6Number";
//                  the next-pill caption; "MenuButton", "SettingsButton"
//     left column  "VirusLevelBlock" (tag) with "3Number", "4Number";
//                  "SpeedBlock" (tag) with "LowText", "MedText", "HighText"
//     dialogs      "SettingsUI", "LevelCompleteUI" (with "NextLevelButton"),
//                  "LevelFailedUI" (with "RestartButton" and
//                  "LevelFailedScoreBlock": "1Number".."6Number", "NewRecordObject")
//   kept virus pack "VirusPack" (tag, 2D, right column): "RedBig" with
//     "RedFirstNumber", "RedSecondNumber", and the same for the other colours
//   scene canvas "ControlsCanvas": the touch pad "Controls" (tag), bottom strip
//   scene 2D: the backdrop and the next-pill box above the field
//   "CurtainsCanvas" (kept for the app) with the curtain "Curtains" (tag)
#include <string_view>

#include "Scenes/GameResources.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ImageEffect.h"

class InGameUIManager;

namespace Scenes {

// How a freshly built curtain starts.
enum class CurtainStart {
    // Open: it finishes opening on its first frame and hides itself, so it
    // covers nothing (a level started on its own, the app's first scene).
    Open,
    // Closed and shown, at rest until someone calls OpenCurtains.
    Closed,
};

// The curtain's picture: the drapes painted from "_CutOff" and "_Smoothing".
// The curtain image names it; the front end is given it with the atlas
// (GameResources::imageEffects).
inline constexpr std::string_view kCurtainEffect = "Curtain";
engine::ImageEffect CurtainEffect();

// Builds the curtain canvas and its curtain (tag "Curtains"), kept for the
// app's life. Build it once: a second one removes itself.
engine::GameObject& BuildCurtain(engine::Engine& engine, CurtainStart start = CurtainStart::Open);
// Puts a closed curtain at a given cut-off (where a recorded level's curtain stood when the level loaded).
void SetCurtainCutOff(engine::GameObject& curtain, float cutOff);

// Builds the level's screen and ends with the in-level screen controller, so
// that it is created after every object it looks up and before the playfield
// that keeps it. Builds an open curtain when the app has none yet.
InGameUIManager& BuildLevelScreen(engine::Engine& engine, const GameResources& resources);

}  // namespace Scenes
