#pragma once
// Removes a pill object once both of its halves are gone.
#include "platform/engine/Component.h"

class PilllDestroy : public engine::Component {
public:
    void Start() override {}
    void Update() override;
};
