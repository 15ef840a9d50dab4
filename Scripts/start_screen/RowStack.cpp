/*
 * Walks the children with a running y, placing each shown one below the last, then sizes the panel
 * from where y ended.
 */
#include "Scripts/start_screen/RowStack.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/RectTransform.h"

void RowStack::Layout() {
    float y = top;
    for (engine::GameObject* child : transform().children()) {
        if (child->condemned()) continue;
        if (!child->activeSelf()) continue;
        auto* rect = child->GetComponent<engine::ui::RectTransform>();
        if (!rect) continue;
        const float height = rect->sizeDelta.y;
        rect->SetTopLeft(0, y, rect->sizeDelta.x, height);
        y += height + spacing;
    }
    engine::GameObject* panel = fit.get();
    auto* own = gameObject().GetComponent<engine::ui::RectTransform>();
    auto* panelRect = panel ? panel->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!panelRect || !own) return;
    // The gap after the last row is taken off: two rows of 40 with spacing 10 and top 0 leave y at
    // 100, so rows is 90.
    const float rows = y > top ? y - spacing : top;
    panelRect->sizeDelta.y = own->anchoredPosition.y + rows + fitBottom;
}
