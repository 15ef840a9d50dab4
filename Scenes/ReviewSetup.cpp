/*
 * Sets up the rating prompt: its look is taken from the game's own art and colours, and its
 * component is made once and then reused. The overload that takes files wraps them and the look
 * into a factory for the desktop service and passes that to the general overload, which does the
 * creating.
 */
#include "Scenes/ReviewSetup.h"

#include <utility>

#include "Assets/SpriteNames.h"
#include "Scenes/StartSceneWidgets.h"
#include "platform/services/review/DesktopReviewService.h"

namespace Scenes {

namespace Names = Assets::SpriteNames;

services::ReviewPromptLook GameReviewPromptLook() {
    services::ReviewPromptLook look;
    look.panel = std::string(Names::Panel);
    look.panelSlice = Assets::kPanelSlice;
    look.button = std::string(Names::ButtonNormal);
    look.buttonStates = {std::string(Names::ButtonHovered), std::string(Names::ButtonPressed),
                         std::string(Names::ButtonDisabled)};
    look.buttonSlice = Assets::kButtonSlice;
    look.buttonInk = engine::Color::Rgba8(250, 247, 255);  // white on the teal, as on every button of the game
    // The backdrop of every dialog of the menu, so the prompt reads as one of them.
    look.backdrop = std::string(Names::StartBackdrop);
    look.backdropTint = menu::BackdropTint();
    look.titleInk = menu::Gold();
    return look;
}

RManager& CreateReviewPrompt(engine::Engine& engine, engine::Preferences& preferences, engine::Files& files,
                             const std::string& dataFolder) {
    return CreateReviewPrompt(engine, preferences,
                              services::DesktopReviewService::Factory(files, dataFolder, GameReviewPromptLook()));
}

RManager& CreateReviewPrompt(engine::Engine& engine, engine::Preferences& preferences,
                             services::ReviewServiceFactory createService) {
    // Finds an inactive one too. When one is kept, the preferences and the factory passed in this
    // time are not used.
    if (RManager* kept = engine.FindObjectOfType<RManager>(true)) return *kept;
    engine::GameObject& obj = engine.CreateObject("RManager");
    // Without this the object would go with its scene, and the search above would find nothing on
    // the next visit.
    engine.DontDestroyOnLoad(&obj);
    auto& prompt = obj.AddComponent<RManager>();
    // Held as a plain pointer, so the store must outlive the component.
    prompt.preferences = &preferences;
    prompt.createReviewService = std::move(createService);

    return prompt;
}

}  // namespace Scenes
