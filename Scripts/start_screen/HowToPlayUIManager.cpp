/*
 * Turns the how-to-play pages, with the page objects' own active flags as the only record of where
 * the player is: an arrow click reads the page from them, and Show sets them all again.
 */
#include "Scripts/start_screen/HowToPlayUIManager.h"

#include "platform/engine/ui/EventSystem.h"

namespace {

void SetShown(const engine::ObjectRef& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

}  // namespace

void HowToPlayUIManager::Show(int page) {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current.get();
    // Read before the arrow is hidden below, while the focus is still where the player left it.
    const bool nextFocused = events && events->focused() && _rightArrow &&
                             &events->focused()->gameObject() == _rightArrow.get();
    const auto pages = Pages();
    for (int i = 0; i < kPages; ++i) SetShown(*pages[i], i + 1 == page);
    SetShown(_leftArrow, page > 1);
    SetShown(_rightArrow, page < kPages);
    if (page == kPages && nextFocused && _doneButton)
        if (auto* done = _doneButton->GetComponent<engine::ui::Selectable>()) events->SetFocused(done);
}

void HowToPlayUIManager::RightArrowClick() {
    const int page = currentPage();
    // When no page shows, currentPage gives 0 and the click does nothing.
    if (page >= 1 && page < kPages) Show(page + 1);
}

void HowToPlayUIManager::LeftArrowClick() {
    const int page = currentPage();
    if (page > 1) Show(page - 1);
}

int HowToPlayUIManager::currentPage() const {
    const auto pages = Pages();
    for (int i = 0; i < kPages; ++i)
        if (*pages[i] && (*pages[i])->activeSelf()) return i + 1;
    return 0;
}
