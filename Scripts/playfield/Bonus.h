#pragma once
// The chain popup: shows how many viruses the turn has killed, with a
// decoration that grows with the count.
#include <array>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Rendering.h"

class Bonus : public engine::Component {
public:
    Bonus() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    engine::GameObject* _firstBonusNumber = nullptr;   // tens
    engine::GameObject* _secondBonusNumber = nullptr;  // units
    engine::SpriteId Number1, Number2, Number3, Number4, Number5, Number6, Number7, Number8, Number9, Number0;
    engine::GameObject* _1Effect = nullptr;
    engine::GameObject* _2Effect = nullptr;
    engine::GameObject* _3Effect = nullptr;

    void SetBonusNumbers(int _bonus);
    void SetNumber(engine::GameObject* _numberElement, const std::string& number);

private:
    std::array<engine::SpriteId, 10> Digits() const {
        return {Number0, Number1, Number2, Number3, Number4, Number5, Number6, Number7, Number8, Number9};
    }
};
