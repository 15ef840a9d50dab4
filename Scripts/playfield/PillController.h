#pragma once
// The falling pill: reads the player's input, moves and turns the pill,
// lets it fall at the field's rate and locks it when it cannot fall further.
#include "platform/engine/Engine.h"

class GameFieldController;

class PillController : public engine::Component {
public:
    float _fallTime = 0.8f;
    float _horMoveSpeed = 1.2f;   // repeat interval is a tenth of this
    // Extra wait before a held direction's second move (0: every move waits the interval only).
    float _initialRepeatDelay = 0;
    float _downMoveSpeed = 1.0f;
    // The optional actions, off unless the player turned them on.
    bool _turnBackEnabled = false;
    bool _hardDropEnabled = false;  // soft-drop interval is a tenth of this
    float _previousTimeVertical = 0;
    float _previousTimeHorizontal = 0;
    GameFieldController* _gameField = nullptr;
    engine::ObjectRef _curtains;  // the curtain cover while it shows, looked up every frame

    // First active frame: find the field and the curtain cover.
    void Start() override;
    void Update() override;

    engine::Routine Wait(float _time);
    void StartFreezeMethod();

private:
    int _heldDirection = 0;  // -1 left, +1 right, 0 neither, as last seen
    int _movesThisHold = 0;  // sideways moves since that direction was taken
    bool TrySideways();
    void TryRotate();
    void TryTurnBack();
    bool TryHardDrop();  // true when the pill dropped and locked
    void ShowRotation();
    void Lock();
    void PlaySound(const char* name) const;
};
