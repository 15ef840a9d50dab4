#include "Scripts/start_screen/HowToPlayUIManager.h"

namespace {

void SetShown(const engine::ObjectRef& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

}  // namespace

void HowToPlayUIManager::Show(int page) {
    const auto pages = Pages();
    for (int i = 0; i < kPages; ++i) SetShown(*pages[i], i + 1 == page);
    SetShown(_leftArrow, page > 1);
    SetShown(_rightArrow, page < kPages);
}

void HowToPlayUIManager::RightArrowClick() {
    const int page = currentPage();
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
