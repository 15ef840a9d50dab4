/*
 * Shows a count as two digit sprites and picks one of three decorations by its size. Digit objects
 * or renderers that are absent are skipped.
 */
#include "Scripts/playfield/Bonus.h"

#include "platform/engine/DigitSprite.h"

void Bonus::SetBonusNumbers(int _bonus) {
    const std::string text = std::to_string(_bonus);
    // 12 shows as "1" and "2"; 7 is padded to "0" and "7".
    if (text.size() == 2) {
        SetNumber(_firstBonusNumber, text.substr(0, 1));
        SetNumber(_secondBonusNumber, text.substr(1, 1));
    } else {
        SetNumber(_firstBonusNumber, "0");
        SetNumber(_secondBonusNumber, text.substr(0, 1));
    }

    engine::GameObject* shown = nullptr;
    if (_bonus >= 2 && _bonus <= 3)
        shown = _1Effect;
    else if (_bonus >= 4 && _bonus <= 6)
        shown = _2Effect;
    else if (_bonus >= 7)
        shown = _3Effect;
    if (!shown) return;  // below 2: the decorations stay as they are
    // Switches the others off too, so going from 3 to 4 hides _1Effect as _2Effect appears.
    for (engine::GameObject* e : {_1Effect, _2Effect, _3Effect})
        if (e) e->SetActive(e == shown);
}

void Bonus::SetNumber(engine::GameObject* _numberElement, const std::string& number) {
    if (!_numberElement) return;
    auto* renderer = _numberElement->GetComponent<engine::SpriteRenderer>();
    if (!renderer) return;
    engine::ShowDigit(number, Digits(), renderer->sprite);
}
