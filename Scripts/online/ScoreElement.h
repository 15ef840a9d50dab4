#pragma once
// One row of the scoreboard: position, user name, score and photo. The row
// template carries it; the scoreboard load fills each copy.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Text.h"

class ScoreElement : public engine::Component {
public:
    ScoreElement() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    engine::Ref<engine::ui::Text> usernameText;
    engine::Ref<engine::ui::Text> HighScoreText;
    engine::ObjectRef portraitField;  // has the UI image of the photo
    engine::Ref<engine::ui::Text> numberText;
    // How a row looks, when the template has both: a player's row shows
    // `playerLook` (its background, position, photo, name and score); a
    // placeholder shows only the quiet `placeholderLook`. The texts are
    // filled either way.
    engine::ObjectRef playerLook;
    engine::ObjectRef placeholderLook;
    // A player's row on a board whose games can be watched: `watchLook`
    // (the Watch button with a narrower name and score beside it) in place
    // of `plainLook`; both show the same texts.
    engine::ObjectRef plainLook;
    engine::ObjectRef watchLook;
    engine::Ref<engine::ui::Text> watchUsernameText;
    engine::Ref<engine::ui::Text> watchScoreText;
    // Plays a player's best verified run back: the template that makes the
    // rows says who does it (none: Watch does nothing).
    std::function<void(const std::string& uid)> watchRun;

    // Position 0 marks a placeholder row and shows "...".
    void NewScoreElement(const std::string& _username, int32_t _points, int32_t _number,
                         const engine::SpriteId& _portrait);
    // The player's own best that the service has not verified yet, beside the verified one.
    void MarkPending(int32_t claim);
    // Offers Watch for this player's best verified run (empty: no Watch).
    void OfferWatch(const std::string& uid);
    // The Watch button.
    void Watch();

private:
    std::string watchUid_;
};
