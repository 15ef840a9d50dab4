#pragma once
// The social network's login screen: a small panel over the game that asks
// whether to sign in with the social account. Like the kit's own screens it
// hides the game while it shows: `onGameShown(false)` when it opens and
// `onGameShown(true)` once it has gone, whichever way it went (the panel's
// buttons, or its scene being unloaded).
//
// The widgets are the scene's (Scenes/OnlineSetup builds them); the buttons
// call Continue and Cancel.
#include <functional>
#include <string>

#include "platform/engine/Component.h"

class SocialLoginScreen : public engine::Component {
public:
    SocialLoginScreen() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    // true: sign in, false: cancelled (also when the screen goes unanswered).
    std::function<void(bool)> onAnswer;
    std::function<void(bool)> onGameShown;
    // With several sign-in providers: the one the player picked, before onAnswer(true).
    std::function<void(const std::string&)> onProvider;

    // Called once the screen is built.
    void Open();
    void Continue() { Finish(true); }
    void ContinueWith(const std::string& provider) {
        if (answered_) return;
        if (onProvider) onProvider(provider);
        Finish(true);
    }
    void Cancel() { Finish(false); }
    bool answered() const { return answered_; }

    void OnDestroy() override;

private:
    void Finish(bool signIn);

    bool answered_ = false;
    bool hiding_ = false;
};
