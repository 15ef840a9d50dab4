#pragma once
// Stacks the active children of its object from the top down, each at its
// own height plus `spacing`: the scoreboard's rows are added and removed
// by the scoreboard load, and this keeps them in display order without
// anyone placing them by hand. A hidden child takes no place.
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

class RowStack : public engine::Component {
public:
    float spacing = 0;  // canvas units between rows
    float top = 0;      // canvas units above the first row
    // A panel behind the stack that grows and shrinks with it: its height is
    // the stack's top within it, the rows, and `fitBottom` below them.
    engine::ObjectRef fit;
    float fitBottom = 0;

    // Once the children exist, and every frame, so rows added or removed
    // since show in place at once.
    void Awake() override { Layout(); }
    void Update() override { Layout(); }
    void Layout();
};
