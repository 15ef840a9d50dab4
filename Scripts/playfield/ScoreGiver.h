#pragma once
// The point value of the cell object it sits on.
#include "platform/engine/Component.h"

class ScoreGiver : public engine::Component {
public:
    explicit ScoreGiver(int score = 0) : Score(score) {
        needsStart_ = false;
        needsUpdate_ = false;
    }
    int Score = 0;
};
