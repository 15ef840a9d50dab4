/*
 * Draws the colour types of a cell object and switches on the child look that matches them. Awake
 * makes the draw and SetTypes can replace it; both end in ShowAppearance. From then on Update
 * matters only to halves, which compare their parent's child count with the look now active. A
 * virus picks its look by ColourCode and a half by its single type, and a type outside 1 to 3 ends
 * in no look and no effect.
 */
#include "Scripts/playfield/VirusController.h"

#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/VirusColours.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Rendering.h"

bool VirusController::IsHalf() const { return gameObject().CompareTag("HalfPill"); }

void VirusController::Awake() {
    isHalf_ = IsHalf();
    if (!isHalf_) StopUpdates();  // a virus sits where it was made until it is killed
    if (engine::GameObject* field = engine().FindWithTag("GameField"))
        _gameField = field->GetComponent<GameFieldController>();
    auto& rng = engine().random();
    _typeA = rng.Range(1, 4);
    // Only a virus on a six-type level takes a second draw, so changing this condition shifts
    // every later value of the shared random source. Otherwise _typeB copies _typeA.
    const bool six = _gameField && _gameField->_is6TypesLevel;
    _typeB = six && !IsHalf() ? rng.Range(1, 4) : _typeA;
    ShowAppearance();
    if (!_looks) {
        StopUpdates();
        // The draw the look's pace takes, so that the game after it is the same without pictures.
        if (!isHalf_) static_cast<void>(rng.Range(0.8f, 1.2f));
        return;
    }
    if (!IsHalf()) {
        // Viruses do not move in step.
        if (engine::GameObject* look = VirusLook(ColourCode(_typeA, _typeB)))
            if (auto* anim = look->GetComponent<engine::Animator>()) anim->speed = rng.Range(0.8f, 1.2f);
    }
}

void VirusController::SetTypes(int typeA, int typeB) {
    // The active look may belong to the old types, so all are cleared first. On a half this also
    // clears a lone look, and the next Update makes the lone switch again if the partner is gone.
    for (engine::GameObject* look : {_red, _blue, _yellow, _purple, _orange, _green, _redHalf, _blueHalf, _yellowHalf,
                                     _redHalfAlone, _blueHalfAlone, _yellowHalfAlone})
        if (look) look->SetActive(false);
    _typeA = typeA;
    _typeB = IsHalf() ? typeA : typeB;
    ShowAppearance();
}

void VirusController::ShowAppearance() {
    // For a virus of types 3 and 1, ColourCode sorts them to 1 and 3 and gives 5, so _orange is
    // shown.
    engine::GameObject* look = IsHalf() ? JoinedLook(_typeA) : VirusLook(ColourCode(_typeA, _typeB));
    if (look) look->SetActive(true);
}

engine::GameObject* VirusController::VirusLook(int code) const {
    switch (code) {
        case 1: return _red;
        case 2: return _blue;
        case 3: return _yellow;
        case 4: return _purple;
        case 5: return _orange;
        case 6: return _green;
        default: return nullptr;
    }
}

engine::GameObject* VirusController::JoinedLook(int type) const {
    switch (type) {
        case 1: return _redHalf;
        case 2: return _blueHalf;
        case 3: return _yellowHalf;
        default: return nullptr;
    }
}

engine::GameObject* VirusController::LoneLook(int type) const {
    switch (type) {
        case 1: return _redHalfAlone;
        case 2: return _blueHalfAlone;
        case 3: return _yellowHalfAlone;
        default: return nullptr;
    }
}

void VirusController::Update() {
    if (!isHalf_) return;
    engine::GameObject* parent = transform().parent();
    if (!parent) return;
    const int siblings = parent->transform().childCount();
    // With both halves present only the joined look is toggled. For a _height of 16, y 16 hides it
    // and y 15 brings it back.
    if (siblings == 2) {
        engine::GameObject* joined = JoinedLook(_typeA);
        if (!joined || !_gameField) return;
        const bool inOverflow = _positionInGrid.y >= _gameField->_height;
        if (inOverflow && joined->activeSelf())
            joined->SetActive(false);
        else if (!inOverflow && !joined->activeSelf())
            joined->SetActive(true);
        return;
    }
    if (siblings != 1) return;
    const auto hidden = [](engine::GameObject* o) { return !o || !o->activeSelf(); };
    // An active lone look marks the switch as done, so later frames stop here.
    if (!(hidden(_redHalfAlone) && hidden(_blueHalfAlone) && hidden(_yellowHalfAlone))) return;
    if (engine::GameObject* joined = JoinedLook(_typeA)) joined->SetActive(false);
    if (engine::GameObject* lone = LoneLook(_typeA)) lone->SetActive(true);
    transform().localRotation = 0;
}

void VirusController::SpawnKillEffect() {
    engine::TemplateRef effect;
    switch (ColourCode(_typeA, _typeB)) {
        case 1: effect = _redEffect; break;
        case 2: effect = _blueEffect; break;
        case 3: effect = _yellowEffect; break;
        case 4: effect = _purpleEffect; break;
        case 5: effect = _orangeEffect; break;
        case 6: effect = _greenEffect; break;
        default: return;
    }
    if (!effect || !*effect) return;
    // The effect appears at the object's world x and y but at a fixed z of -1, whatever the
    // object's own depth.
    const engine::Vector3 p = transform().position();
    if (engine::GameObject* copy = engine().Instantiate(*effect, {p.x, p.y, -1}))
        engine().Destroy(copy, 1.0f);
}
