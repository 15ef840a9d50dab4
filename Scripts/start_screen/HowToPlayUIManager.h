#pragma once
// The how-to-play pager: four pages of play, then the six-colour rule.
// Exactly one page shows at a time; the scene starts it on page 1 with only
// the right arrow showing, and it stays on its page when the screen is
// closed and opened again. The arrows play no sound.
#include <array>

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectRef.h"

class HowToPlayUIManager : public engine::Component {
public:
    static constexpr int kPages = 5;

    HowToPlayUIManager() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    engine::ObjectRef _page1, _page2, _page3, _page4, _page5;
    engine::ObjectRef _leftArrow, _rightArrow;
    // The screen's close button: on the last page, where there is no next
    // arrow, a player on the keys goes on to it.
    engine::ObjectRef _doneButton;

    void RightArrowClick();
    void LeftArrowClick();

    // 1 to kPages: the first page that shows; 0 when none does.
    int currentPage() const;

private:
    std::array<const engine::ObjectRef*, kPages> Pages() const { return {&_page1, &_page2, &_page3, &_page4, &_page5}; }
    void Show(int page);
};
