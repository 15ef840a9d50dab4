#pragma once
// What a match adds to each side's level screen: whose field it is, the
// rounds it has won (bars under a caption) and the halves waiting to land
// on it (a column of their colours under the virus counters). The window
// tells it the match's figures every frame; a round's new scene gets a new
// one.
#include <array>
#include <vector>

#include "Scripts/versus/MatchScore.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"

class VersusSideHud : public engine::Component {
public:
    static constexpr int kMaxWaiting = 12;  // more than a column shows: the rest wait unseen

    VersusSideHud() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    engine::ui::Text* sideLabel = nullptr;
    std::array<engine::ui::Image*, versus::MatchScore::kWinsNeeded> roundMarks{};
    std::array<engine::ui::Image*, kMaxWaiting> waitingMarks{};
    engine::Color wonColour, openColour;
    // By colour code (1 red, 2 blue, 3 yellow, then the six-colour option's).
    std::array<engine::Color, 7> halfColours{};
    // The level's own end dialogs: the match's result speaks for both sides.
    std::array<engine::ObjectRef, 2> levelEnds;

    // A round mark lit for each round won; a waiting mark shown for each half, bottom first.
    void Show(int wins, const std::vector<int>& waiting);
    void HideLevelEnds();
};
