#include "Scripts/start_screen/HowToPlayUIManager.h"

namespace {

bool Shows(const engine::ObjectRef& obj) { return obj && obj->activeSelf(); }

void SetShown(const engine::ObjectRef& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

}  // namespace

void HowToPlayUIManager::RightArrowClick() {
    if (Shows(_page1)) {
        SetShown(_page1, false);
        SetShown(_page2, true);
        SetShown(_leftArrow, true);
    } else if (Shows(_page2)) {
        SetShown(_page2, false);
        SetShown(_page3, true);
    } else if (Shows(_page3)) {
        SetShown(_page3, false);
        SetShown(_page4, true);
        SetShown(_rightArrow, false);
    }
}

void HowToPlayUIManager::LeftArrowClick() {
    if (Shows(_page2)) {
        SetShown(_page1, true);
        SetShown(_page2, false);
        SetShown(_leftArrow, false);
    } else if (Shows(_page3)) {
        SetShown(_page2, true);
        SetShown(_page3, false);
    } else if (Shows(_page4)) {
        SetShown(_page3, true);
        SetShown(_page4, false);
        SetShown(_rightArrow, true);
    }
}

int HowToPlayUIManager::currentPage() const {
    const engine::ObjectRef* pages[] = {&_page1, &_page2, &_page3, &_page4};
    for (int i = 0; i < 4; ++i)
        if (Shows(*pages[i])) return i + 1;
    return 0;
}
