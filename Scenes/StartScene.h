#pragma once
// The start scene "StartScene": the menu and every screen and dialog of the
// start screen controller, the kept controllers of the app (settings holder,
// sound player, online controller, save controller, review prompt) and the
// curtain.
//
// Object names are the script's own: each screen, dialog, entry, text,
// toggle and slider is named after the controller's field that refers to it
// ("StageSettingsUI", "emailLoginField", "VirusLevelBar"); each button after
// the handler it runs ("OpenStageSettingsUI"), with "_2", "_3" where several
// buttons run one handler.
#include <functional>

#include "Scenes/GameResources.h"
#include "platform/engine/Engine.h"
#include "platform/engine/WebPage.h"
#include "platform/services/review/ReviewService.h"

class UIManagerScript;

namespace Scenes {

struct StartSceneHooks {
    // Shows the privacy page; empty: the desktop's browser. Tests pass one
    // that only records the address.
    engine::WebPage::Launcher openWebPage;
    // The store review service; empty: the desktop's own rating prompt.
    services::ReviewServiceFactory reviewService;
    // Makes the online side (controller, social kit, ping probe); empty: the
    // app's own from the settings. Tests make an unconfigured controller,
    // which answers as for a player who is not signed in.
    std::function<void(engine::Engine&, const GameResources&)> createOnline;
};

// How many code points each kind of entry takes.
inline constexpr int kEmailFieldLimit = 254;
inline constexpr int kPasswordFieldLimit = 1024;
inline constexpr int kUserNameFieldLimit = 64;
inline constexpr int kResetCodeFieldLimit = 128;

// Tells a start screen controller where the online controller answers its
// buttons; it is looked up when asked, so it may come later or go first.
void ConnectStartScreen(UIManagerScript& screen);

void BuildStartScene(engine::Engine& engine, const GameResources& resources, const StartSceneHooks& hooks = {});

}  // namespace Scenes
