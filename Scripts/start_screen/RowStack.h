#pragma once
// Stacks the active children of its object from the top down, each at its
// own height plus `spacing`: the scoreboard's rows are added and removed
// by the scoreboard load, and this keeps them in display order without
// anyone placing them by hand. A hidden child takes no place.
#include "platform/engine/Component.h"

class RowStack : public engine::Component {
public:
    float spacing = 0;  // canvas units between rows
    float top = 0;      // canvas units above the first row

    // Once the children exist, and every frame, so rows added or removed
    // since show in place at once.
    void Awake() override { Layout(); }
    void Update() override { Layout(); }
    void Layout();
};
