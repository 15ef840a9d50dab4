#pragma once
// The wait for an online match, over the menu: what it waits for (an
// opponent, or a friend with the room's code), the seconds waited, and
// Cancel. Once the service pairs the player, it closes and leaves the match
// for the app to play (TakeMatch), as the Versus dialog leaves a local one.
#include <functional>
#include <string>

#include "Scripts/start_screen/VersusMatchmaker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/ui/Text.h"

class VersusWait : public engine::Component {
public:
    static inline engine::Instance<VersusWait> _instance;

    // --- set by the scene ---
    engine::Ref<engine::ui::Text> titleText, codeText, secondsText;
    // Back to the Versus dialog, with a line saying why (empty after Cancel).
    std::function<void(const std::string& line)> onBack;

    VersusWait() { needsStart_ = false; }
    void Awake() override;
    void Update() override;

    // Shows the wait and starts looking ("" quick match, "new" a friend room, else a friend's code).
    void Open(VersusMatchmaker& matchmaker, const std::string& room);
    void Cancel();
    // True once when a match was found: the app plays it through the matchmaker.
    bool TakeMatch();
    float waited() const { return waited_; }

private:
    void Show(const VersusMatchmaker::Status& status);
    void Back(const std::string& line);

    VersusMatchmaker* matchmaker_ = nullptr;
    std::string room_;
    float waited_ = 0;
    int shownSeconds_ = -1;
    bool matched_ = false;
};
