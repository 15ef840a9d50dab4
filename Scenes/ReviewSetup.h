#pragma once
// The store-review prompt for the start scene. The component is kept for the
// whole run of the app, so "LaunchCount" counts launches: a return to the
// start screen finds the one already there and counts nothing.
#include <string>

#include "Scripts/review/RManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Preferences.h"
#include "platform/services/review/ReviewPromptOverlay.h"
#include "platform/services/review/ReviewService.h"

namespace Scenes {

// The desktop rating prompt in the game's panel and button art.
services::ReviewPromptLook GameReviewPromptLook();

// Call from the start scene's builder. On the desktop the review service is
// our own rating prompt, drawn with GameReviewPromptLook(), which keeps the
// answer in `dataFolder` through `files`. The preference store and the files
// are the app's and must outlive the engine.
RManager& CreateReviewPrompt(engine::Engine& engine, engine::Preferences& preferences, engine::Files& files,
                             const std::string& dataFolder);

// The same with another review service (tests, another platform's store).
RManager& CreateReviewPrompt(engine::Engine& engine, engine::Preferences& preferences,
                             services::ReviewServiceFactory createService);

}  // namespace Scenes
