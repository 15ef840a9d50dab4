#pragma once
// The online side of the start scene: the online controller with the app's
// services, the social network's login button handler with its login
// screen, and the ping probe.
//
// The services come from the settings' cloud endpoint ("embedded" by
// default, "off", or a server's address) and live with the online
// controller, which lives for the whole run: they are made once, on the
// engine's main-thread queue, and go before the engine does.
#include <functional>
#include <memory>
#include <string>

#include "Scenes/GameResources.h"
#include "Scripts/online/ConnectionManager.h"
#include "Scripts/online/SocialManager.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/SocialLoginScreen.h"
#include "platform/engine/Engine.h"
#include "platform/services/CloudServices.h"

namespace Scenes {

// How the app's services are made from the settings.
services::CloudServicesOptions CloudOptionsFor(const engine::Settings& settings, const std::string& dataFolder);

// The controller's configuration from the shared resources; `tune` may
// adjust the service options (tests lower the password-hashing cost).
CloudManager::Config OnlineConfigFor(const GameResources& resources,
                                        std::function<void(services::CloudServicesOptions&)> tune = {});

// The online controller object "CloudManager", configured. A copy made
// when the start scene loads again destroys itself, as singletons do.
CloudManager& CreateOnlineManager(engine::Engine& engine, const GameResources& resources);
CloudManager& CreateOnlineManager(engine::Engine& engine, CloudManager::Config config);

// "SocialManager": its SocialSignIn is the social sign-in button's handler.
SocialManager& CreateSocialLogin(engine::Engine& engine);

// "ConnectionManager", pinging the "pingAddress" setting.
ConnectionManager& CreateConnectionManager(engine::Engine& engine, const GameResources& resources);

// The login screen over everything else; its buttons are "ContinueButton"
// and "CancelButton".
SocialLoginScreen* BuildSocialLoginScreen(engine::Engine& engine);

inline constexpr int kSocialLoginSortingOrder = 210;  // above the curtain and the review prompt

}  // namespace Scenes
