#include "Scripts/playfield/PillController.h"

#include <cmath>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/VirusController.h"

void PillController::Start() {
    if (engine::GameObject* field = engine().FindWithTag("GameField"))
        _gameField = field->GetComponent<GameFieldController>();
    if (_gameField) _fallTime = _gameField->_fallTime;
    _previousTimeVertical = engine().time();
    _curtains = engine().FindWithTag("Curtains");
    // The player's repeat timing; 120 ms reads back as exactly the template's 1.2.
    if (const LevelSettingsManager* settings = LevelSettingsManager::_instance.get()) {
        _horMoveSpeed = static_cast<float>(settings->_repeatIntervalMs) / 100.0f;
        _initialRepeatDelay = static_cast<float>(settings->_repeatDelayMs) / 1000.0f;
        _turnBackEnabled = settings->_turnBackEnabled;
        _hardDropEnabled = settings->_hardDropEnabled;
    }
}

void PillController::PlaySound(const char* name) const {
    if (AudioManager::_instance) AudioManager::_instance->PlaySound(name);
}

engine::Routine PillController::Wait(float _time) {
    co_await engine::WaitForSeconds(_time);
    if (_gameField) _gameField->IsFirstPoolOfPills = false;
}

void PillController::StartFreezeMethod() {
    if (_gameField) _gameField->_freezePillInGrid(&gameObject());
}

void PillController::Update() {
    if (!_gameField) return;
    // Looked up every frame: a pill that came while the curtain was hidden
    // must still stop when it shows (a restart, the menu).
    _curtains = engine().FindWithTag("Curtains");
    if (_curtains) return;  // a scene transition covers the screen
    // While the game is paused (a dialog or the settings panel), the keys
    // belong to the menu: the pill must not move or turn behind it.
    if (engine().timeScale() == 0) return;

    TrySideways();
    TryRotate();
    TryTurnBack();
    if (TryHardDrop()) return;

    if (_gameField->IsFirstPoolOfPills) {
        StartRoutine(Wait(1));
        if (_gameField->IsFirstPoolOfPills) return;
    }
    _fallTime = _gameField->_fallTime;

    const engine::Input& in = engine().input();
    const float now = engine().time();
    const float soft = _downMoveSpeed / 10.0f;
    const float keyInterval = in.GetAction(engine::GameAction::SoftDrop) ? soft : _fallTime;
    const float axisInterval = in.GetAxis(engine::Input::Named::Vertical) < 0 ? soft : _fallTime;
    if (!(now - _previousTimeVertical > keyInterval) && !(now - _previousTimeVertical > axisInterval)) return;

    if (_gameField->_IsValidMove(0, -1, false, &gameObject())) {
        transform().Translate({0, -1, 0});
        _previousTimeVertical = now;
        _gameField->_UpdatePillPosition(0, -1, false, &gameObject());
        return;
    }
    Lock();
}

bool PillController::TrySideways() {
    const engine::Input& in = engine().input();
    const float now = engine().time();
    const float interval = _horMoveSpeed / 10.0f;
    // Left wins when both are held.
    const float axis = in.GetAxis(engine::Input::Named::Horizontal);
    const int held = (in.GetAction(engine::GameAction::MoveLeft) || axis < 0)    ? -1
                     : (in.GetAction(engine::GameAction::MoveRight) || axis > 0) ? 1
                                                                                 : 0;
    if (held != _heldDirection) {
        _heldDirection = held;
        _movesThisHold = 0;
    }
    if (held == 0) return false;
    // The first move of a hold waits only for the interval since the last
    // move; the second also for the initial delay.
    const float wait = _movesThisHold == 1 ? std::fmax(interval, _initialRepeatDelay) : interval;
    if (!(now - _previousTimeHorizontal > wait)) return false;
    const int d = held;
    if (!_gameField->_IsValidMove(d, 0, false, &gameObject())) return false;
    transform().Translate({static_cast<float>(d), 0, 0});
    _previousTimeHorizontal = now;
    ++_movesThisHold;
    _gameField->_UpdatePillPosition(d, 0, false, &gameObject());
    PlaySound("PillMove");
    return true;
}

void PillController::TryRotate() {
    const engine::Input& in = engine().input();
    if (!in.GetActionDown(engine::GameAction::Turn) && !in.GetButtonDown(engine::Input::Named::Jump)) return;
    if (!_gameField->_IsValidMove(0, 0, true, &gameObject())) return;
    ShowRotation();
    _gameField->_UpdatePillPosition(0, 0, true, &gameObject());
    PlaySound("PillTurn");
}

void PillController::TryTurnBack() {
    if (!_turnBackEnabled || !engine().input().GetActionDown(engine::GameAction::TurnBack)) return;
    const auto cells = _gameField->TurnBackCells();
    if (!cells || transform().childCount() != 2) return;
    // Each half's picture moves as its cell does, then turns a quarter the other way.
    const Cell F = _gameField->_currentFirstHalfPillPositionInGrid;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* half = transform().GetChild(i);
        const auto* vc = half->GetComponent<VirusController>();
        if (!vc) return;
        const Cell from = vc->_positionInGrid;
        const Cell to = from == F ? cells->first : cells->second;
        engine::Vector3& lp = half->transform().localPosition;
        lp = {lp.x + static_cast<float>(to.x - from.x), lp.y + static_cast<float>(to.y - from.y), 0};
        half->transform().localRotation += 90;
    }
    _gameField->_UpdatePillPositionTurnBack(&gameObject());
    PlaySound("PillTurn");
}

bool PillController::TryHardDrop() {
    if (!_hardDropEnabled || !engine().input().GetActionDown(engine::GameAction::HardDrop)) return false;
    while (_gameField->_IsValidMove(0, -1, false, &gameObject())) {
        transform().Translate({0, -1, 0});
        _gameField->_UpdatePillPosition(0, -1, false, &gameObject());
    }
    _previousTimeVertical = engine().time();
    Lock();
    return true;
}

void PillController::ShowRotation() {
    if (transform().childCount() != 2) return;
    engine::GameObject* first = transform().GetChild(0);
    engine::GameObject* second = transform().GetChild(1);
    const engine::Vector3 p1 = first->transform().position();
    const engine::Vector3 p2 = second->transform().position();
    const int W = _gameField->_width;
    const auto& grid = _gameField->_grid;

    engine::Vector3 d1{}, d2{};
    if (std::fabs(p1.y - p2.y) < 0.01f) {
        if (p1.x < p2.x) {  // second right
            d1 = {0, 1, 0};
            d2 = {-1, 0, 0};
        } else {  // second left
            d1 = {-1, 0, 0};
            d2 = {0, 1, 0};
        }
    } else if (p1.y < p2.y) {  // second above: the lower half is the first
        const auto* fc = first->GetComponent<VirusController>();
        if (!fc) return;
        const Cell f = fc->_positionInGrid;
        if (f.x <= W - 2 && grid.Empty(f.x + 1, f.y)) {
            d2 = {1, -1, 0};
        } else {
            d1 = {-1, 0, 0};
            d2 = {0, -1, 0};
        }
    } else {  // second below
        const auto* sc = second->GetComponent<VirusController>();
        if (!sc) return;
        const Cell s = sc->_positionInGrid;
        if (s.x <= W - 2 && grid.Empty(s.x + 1, s.y)) {
            d1 = {1, -1, 0};
        } else {
            d1 = {0, -1, 0};
            d2 = {-1, 0, 0};
        }
    }
    for (auto [half, d] : {std::pair{first, d1}, std::pair{second, d2}}) {
        engine::Vector3& lp = half->transform().localPosition;
        lp = {lp.x + d.x, lp.y + d.y, 0};
        half->transform().localRotation -= 90;
    }
}

void PillController::Lock() {
    PlaySound("PillDown");
    for (int i = 0; i < transform().childCount(); ++i) {
        engine::Vector3& lp = transform().GetChild(i)->transform().localPosition;
        lp = {lp.x, lp.y + 0.2f, -5};
    }
    _gameField->_freezePillInGrid(&gameObject());
    enabled = false;
    // A locked pill is never steered again: out of the update loop, which would skip it every frame
    // until its last half goes.
    StopUpdates();
}
