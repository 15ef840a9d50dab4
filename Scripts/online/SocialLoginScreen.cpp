/*
 * Ends the login prompt with one answer, by button or by the object's destruction, with answered_
 * as the shared latch.
 */
#include "Scripts/online/SocialLoginScreen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

void SocialLoginScreen::Open() {
    hiding_ = true;
    if (onGameShown) onGameShown(false);
}

void SocialLoginScreen::Finish(bool signIn) {
    if (answered_) return;
    // Set before Destroy and the callbacks, so an OnDestroy that follows returns early.
    answered_ = true;
    if (hiding_ && onGameShown) onGameShown(true);
    hiding_ = false;
    engine().Destroy(&gameObject());
    if (onAnswer) onAnswer(signIn);
}

void SocialLoginScreen::OnDestroy() {
    if (answered_) return;
    answered_ = true;
    if (hiding_ && onGameShown) onGameShown(true);
    hiding_ = false;
    if (onAnswer) onAnswer(false);
}
