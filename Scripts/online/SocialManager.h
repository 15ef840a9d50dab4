#pragma once
// The social network's kit as the game uses it: initialised when the scene
// loads, the login button, the login result, and the pause while the kit's
// login screen covers the game. The sign-in to our own service with the
// kit's access token is the online controller's (SocialLogin).
//
// Lives with its scene; it is not kept across loads. It reaches the kit
// through the online controller's services, so it has none while there is
// no online controller or its start-up failed.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/services/SocialKit.h"

class SocialLoginScreen;

class SocialManager : public engine::Component {
public:
    SocialManager() { needsUpdate_ = false; }

    // Builds the login screen in the current scene; set by the scene. Empty:
    // the login goes ahead without one.
    std::function<SocialLoginScreen*(engine::Engine&)> showLoginScreen;

    // Creation: initialise the kit, or report an activation when it already is.
    void Awake() override;

    void InitCallback();
    // The kit's screens: game time stops while they hide the game.
    void OnHideGame(bool isGameShown);
    void SocialSignIn();
    // The same login, for the signed-in player: its sign-in is added to their
    // account instead of signing in (the account settings' Link button).
    // Its messages go to the account settings' dialogs.
    void SocialLink();
    void AuthCallResult(const services::SocialLoginResult& result);

    // The kit's own login is under way (before the online controller's sign-in takes over).
    bool LoginRunning() const { return engine().IsRoutineRunning(login_); }
    // The kit's login waits on the browser: the player may give it up.
    bool LoginCancellable() const;
    // The Cancel beside the spinner: the login ends as a cancelled one.
    void CancelLogin();

    // App activations reported to the social network in this scene's life.
    int activations() const { return activations_; }

private:
    services::SocialKit* Kit() const;
    void ActivateApp();
    void StartKitLogin();
    engine::Routine Initialise();
    engine::Routine LoginRequest();

    void Warn(const std::string& message) const;
    void StartLogin();

    int activations_ = 0;
    engine::RoutineHandle login_;
    bool linking_ = false;  // the login under way links rather than signs in
};
