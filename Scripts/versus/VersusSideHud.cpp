/*
 * Paints one side's round marks and waiting halves from the figures passed in, keeping no copy,
 * and closes the level's end dialogs when asked.
 */
#include "Scripts/versus/VersusSideHud.h"

#include "platform/engine/GameObject.h"

void VersusSideHud::Show(int wins, const std::vector<int>& waiting) {
    for (size_t i = 0; i < roundMarks.size(); ++i) {
        if (roundMarks[i]) roundMarks[i]->color = static_cast<int>(i) < wins ? wonColour : openColour;
    }
    for (size_t i = 0; i < waitingMarks.size(); ++i) {
        engine::ui::Image* mark = waitingMarks[i];
        if (!mark) continue;
        // Halves beyond the last mark are simply not drawn.
        const bool shown = i < waiting.size();
        if (shown) {
            const int code = waiting[i];
            // A code outside the table takes entry 0 instead of reading past the array.
            mark->color = code >= 0 && static_cast<size_t>(code) < halfColours.size() ? halfColours[static_cast<size_t>(code)]
                                                                                      : halfColours[0];
        }
        if (mark->gameObject().activeSelf() != shown) mark->gameObject().SetActive(shown);
    }
}

void VersusSideHud::HideLevelEnds() {
    for (const engine::ObjectRef& dialog : levelEnds) {
        if (engine::GameObject* o = dialog.get()) o->SetActive(false);
    }
}
