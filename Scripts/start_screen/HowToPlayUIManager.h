#pragma once
// The four-page how-to-play pager. Exactly one page shows at a time; the
// scene starts it on page 1 with only the right arrow showing, and it stays
// on its page when the screen is closed and opened again. The arrows play
// no sound.
#include "platform/engine/Engine.h"
#include "platform/engine/ObjectRef.h"

class HowToPlayUIManager : public engine::Component {
public:
    HowToPlayUIManager() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    engine::ObjectRef _page1, _page2, _page3, _page4;
    engine::ObjectRef _leftArrow, _rightArrow;

    void RightArrowClick();
    void LeftArrowClick();

    // 1 to 4: the first page that shows; 0 when none does.
    int currentPage() const;
};
