#include "Scenes/ReviewSetup.h"

#include <utility>

#include "platform/services/review/DesktopReviewService.h"

namespace Scenes {

RManager& CreateReviewPrompt(engine::Engine& engine, engine::Preferences& preferences, engine::Files& files,
                             const std::string& dataFolder) {
    return CreateReviewPrompt(engine, preferences, services::DesktopReviewService::Factory(files, dataFolder));
}

RManager& CreateReviewPrompt(engine::Engine& engine, engine::Preferences& preferences,
                             services::ReviewServiceFactory createService) {
    if (RManager* kept = engine.FindObjectOfType<RManager>(true)) return *kept;
    engine::GameObject& obj = engine.CreateObject("RManager");
    engine.DontDestroyOnLoad(&obj);
    auto& prompt = obj.AddComponent<RManager>();
    prompt.preferences = &preferences;
    prompt.createReviewService = std::move(createService);
    return prompt;
}

}  // namespace Scenes
