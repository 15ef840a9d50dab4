#pragma once
// Stacks the active children of its object from the top down, each at its
// own height plus `spacing`: the scoreboard's rows are added and removed
// by the scoreboard load, and this keeps them in display order without
// anyone placing them by hand.
#include "platform/engine/Component.h"

class RowStack : public engine::Component {
public:
    float spacing = 0;  // canvas units between rows
    float top = 0;      // canvas units above the first row
    // A hidden row keeps its place, so the rows around it never move when it
    // comes and goes (the main menu's Resume and Scoreboard, which show up
    // once the profile has loaded, under a player who is already aiming).
    bool keepHiddenPlaces = false;

    // Once the children exist, and every frame, so rows added or removed
    // since show in place at once.
    void Awake() override { Layout(); }
    void Update() override { Layout(); }
    void Layout();
};
