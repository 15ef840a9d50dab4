// Creation, first frame, counters and the turn cycle of the playfield.
#include "Scripts/playfield/GameFieldController.h"

#include <cmath>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/playfield/ClearEffects.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/PillController.h"
#include "Scripts/playfield/VirusColours.h"
#include "Scripts/playfield/VirusController.h"
#include "platform/engine/Log.h"

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A value that is not finite gives 0,
// and the limit of a million either way keeps the int cast and the later 4 * L + 4 in range.
int GameFieldController::RoundHalfEven(double value) {
    // The slider may hand over anything a save file held; keep the level number sane.
    if (!std::isfinite(value)) return 0;
    if (value > 1e6) value = 1e6;
    if (value < -1e6) value = -1e6;
    const double floor = std::floor(value);
    const double diff = value - floor;
    double r = diff < 0.5 ? floor : diff > 0.5 ? floor + 1 : (std::fmod(floor, 2.0) == 0 ? floor : floor + 1);
    return static_cast<int>(r);
}

// How many rows at the top stay free of random viruses; higher levels leave fewer. Above level 20
// the value passed in is kept.
int GameFieldController::HighLinesOffsetFor(int L, int current) {
    if (L <= 14) return 6;
    if (L <= 16) return 5;
    if (L <= 18) return 4;
    if (L <= 20) return 3;
    return current;
}

void GameFieldController::Awake() {
    LevelSettingsManager = engine().FindWithTag("LevelSettingsManager");
    _inGameUI = InGameUIManager::_instance.get();
    ApplyStageSettings();
    // The end of a level sets the time scale to 0, which would hold game time in a level started
    // afterwards.
    if (engine().timeScale() == 0) engine().SetTimeScale(1);
}

// Without a settings object the field keeps its initial values, and an unknown speed level leaves
// the three speed fields alone. Level 10 asks for 4 * 10 + 4 = 44 viruses.
void GameFieldController::ApplyStageSettings() {
    if (!LevelSettingsManager) return;
    auto* settings = LevelSettingsManager->GetComponent<::LevelSettingsManager>();
    if (!settings) return;
    const int L = RoundHalfEven(static_cast<double>(settings->_virusLevel));
    _is6TypesLevel = settings->_is6TypesEnabled;
    _virusesCount = 4 * L + 4;
    switch (settings->_speedLevel) {
        case 1: _fallTime = 0.8f, _deltaFallTime = 0.3f, _speedMultiplier = 1; break;
        case 2: _fallTime = 0.5f, _deltaFallTime = 0.2f, _speedMultiplier = 2; break;
        case 3: _fallTime = 0.3f, _deltaFallTime = 0.2f, _speedMultiplier = 3; break;
        default: break;
    }
    _highLinesOffset = HighLinesOffsetFor(L, _highLinesOffset);
}

// The halves of width and height are integer divisions. In an 8 by 16 field, cell (0, 0) lies at
// -4 + 0.5 = -3.5 across and -8 + 0.5 = -7.5 up from the field's position.
engine::Vector3 GameFieldController::CellCentre(int x, int y) const {
    return {_gameFieldPosition.x - static_cast<float>(_width / 2) + static_cast<float>(x) + 0.5f,
            _gameFieldPosition.y - static_cast<float>(_height / 2) + static_cast<float>(y) + 0.5f, -1.0f};
}

void GameFieldController::Start() {
    // One row more than _height: a pill turned in the top row needs a cell above it.
    _grid.Allocate(_width, _height + 1);
    _gameFieldPosition = transform().position();
    _noPill = true;
    if (_layout)
        PlaceLayout();
    else
        PlaceViruses();
    // Has to follow the placement, which is what raises the counters.
    ReportEmptyColours();
}

void GameFieldController::PlaceViruses() {
    if (!_virus) return;
    const int rows = _height - _highLinesOffset;
    // The draw below only ends on a free cell: never ask for more than the area holds.
    const int capacity = rows > 0 ? _width * rows : 0;
    if (_virusesCount > capacity) {
        engine::Debug::LogWarning("the level asks for " + std::to_string(_virusesCount) + " viruses; the field holds " +
                                  std::to_string(capacity));
        _virusesCount = capacity;
    }
    int placed = 0;
    while (placed < _virusesCount) {
        const int x = engine().random().Range(0, _width);
        const int y = engine().random().Range(0, rows);
        // A taken cell is simply drawn again, so `placed` counts viruses and not draws. The
        // capacity limit is enough to end the loop because the area starts out empty.
        if (!_grid.Empty(x, y)) continue;
        engine::GameObject* virus = engine().Instantiate(*_virus, CellCentre(x, y));
        if (!virus) return;
        _grid.Set(x, y, virus);
        if (auto* vc = virus->GetComponent<VirusController>()) vc->_positionInGrid = {x, y};
        UpdateVirusCount(virus, +1);
        ++placed;
    }
}

void GameFieldController::PlaceLayout() {
    for (const LayoutPiece& piece : *_layout) {
        // A piece outside the grid or on a filled cell is skipped, so the first piece listed for a
        // cell wins.
        if (!_grid.Inside(piece.cell.x, piece.cell.y) || !_grid.Empty(piece.cell.x, piece.cell.y)) continue;
        if (!piece.isHalf) {
            if (!_virus) continue;
            engine::GameObject* virus = engine().Instantiate(*_virus, CellCentre(piece.cell.x, piece.cell.y));
            if (!virus) continue;
            auto* vc = virus->GetComponent<VirusController>();
            if (vc) {
                // The types are set before UpdateVirusCount, which picks the colour counter from
                // them.
                vc->SetTypes(piece.typeA, piece.typeB);
                vc->_positionInGrid = piece.cell;
            }
            _grid.Set(piece.cell, virus);
            UpdateVirusCount(virus, +1);
            continue;
        }
        PlaceLoneHalf(piece.cell, piece.typeA);
    }
}

engine::GameObject* GameFieldController::PlaceLoneHalf(Cell cell, int type) {
    if (!_pill || !_grid.Inside(cell.x, cell.y) || !_grid.Empty(cell.x, cell.y)) return nullptr;
    // A pill whose second half is taken away at once.
    engine::GameObject* pill = engine().Instantiate(*_pill, CellCentre(cell.x, cell.y));
    if (!pill) return nullptr;
    if (pill->transform().childCount() != 2) {
        engine().Destroy(pill);
        return nullptr;
    }
    if (auto* pc = pill->GetComponent<PillController>()) pc->enabled = false;
    engine::GameObject* keep = pill->transform().GetChild(0);
    engine::GameObject* drop = pill->transform().GetChild(1);
    // Detaching brings the pill's child count down to 1 at once, and that count is how the cascade
    // tells a lone half from a joined one.
    drop->transform().SetParent(nullptr);
    engine().Destroy(drop);
    engine::Vector3 at = CellCentre(cell.x, cell.y);
    at.z = keep->transform().position().z;
    // The pill as a whole was placed on the cell's centre, so the half that stays is moved there
    // itself, keeping its own depth.
    keep->transform().SetPosition(at);
    if (auto* vc = keep->GetComponent<VirusController>()) {
        vc->SetTypes(type, type);
        vc->_positionInGrid = cell;
    }
    _grid.Set(cell, keep);
    return keep;
}

// Called once after all origins of a pass, so lines found together form one entry in _chainSteps:
// a row and a column cleared by the same lock make one step with two colours. A pass without a
// line adds no entry.
void GameFieldController::EndCheckPass() {
    if (passLines_.empty()) return;
    _chainSteps.push_back(std::move(passLines_));
    passLines_.clear();
}

// A colour with no viruses from the start never sees the removal that would report it as finished,
// so the UI is told here.
void GameFieldController::ReportEmptyColours() {
    if (!_inGameUI) return;
    for (int code : {1, 3, 2, 4, 6, 5}) {
        if (CountOf(code) < 1) {
            _inGameUI->SetKilledAllAnimation(code);
            _inGameUI->SetVirusesCount(code, 0);
        }
    }
}

int* GameFieldController::CounterFor(int code) {
    switch (code) {
        case 1: return &_redVirusesCount;
        case 2: return &_blueVirusesCount;
        case 3: return &_yellowVirusesCount;
        case 4: return &_purpleVirusesCount;
        case 5: return &_orangeVirusesCount;
        case 6: return &_greenVirusesCount;
        default: return nullptr;
    }
}

// The cast only lets a const method reuse the switch; nothing is written. The code must be 1 to 6,
// the range for which CounterFor has a counter.
int GameFieldController::CountOf(int code) const { return *const_cast<GameFieldController*>(this)->CounterFor(code); }

// Call it while the object still has its VirusController, since the colour comes from there.
// Placement passes +1 and removal passes -1; an object without that component, or with a colour
// code that has no counter, changes nothing.
void GameFieldController::UpdateVirusCount(engine::GameObject* Virus, int _count) {
    if (!Virus) return;
    auto* vc = Virus->GetComponent<VirusController>();
    if (!vc) return;
    const int code = ColourCode(vc->_typeA, vc->_typeB);
    int* counter = CounterFor(code);
    if (!counter) return;
    *counter += _count;
    if (!_inGameUI) return;
    _inGameUI->SetVirusesCount(code, *counter);
    if (_count == -1)
        _inGameUI->SetAnimation(code, true, *counter <= 0);
    else
        _inGameUI->ResetAnimation(code);
}

// Holds a flag up for the given time while Update polls it. The flags do not pair up by name: for
// type 2 the running flag is _isWaitUntilEffectStoppedLaunched, for type 1 it is _isWaitAfterFall.
// The other flag of each pair is set by the caller and records that the wait was already started,
// so it is not started again every frame.
engine::Routine GameFieldController::Wait(float _time, int _waitType) {
    if (_waitType == 2) _isWaitUntilEffectStoppedLaunched = true;
    if (_waitType == 1) _isWaitAfterFall = true;
    co_await engine::WaitForSeconds(_time);
    if (_waitType == 2) _isWaitUntilEffectStoppedLaunched = false;
    if (_waitType == 1) _isWaitAfterFall = false;
}

void GameFieldController::PlaySound(const std::string& name) const {
    if (AudioManager::_instance) AudioManager::_instance->PlaySound(name);
}

bool GameFieldController::IsLeaving() const { return CurtainsController::LeavingScene(); }

void GameFieldController::Update() {
    // Nothing plays on behind a closing curtain: a spawn there could end the
    // level (and delete the save the menu just wrote), a check could add
    // points after a restart set them to 0.
    if (IsLeaving()) return;
    const int n = engine().CountWithTag("Virus");
    _virusesLeft = n;
    // Zero means no count has been taken yet, so the first count is stored without touching the
    // speed.
    if (_prevVirusesCount == 0) {
        _prevVirusesCount = n;
    } else if (n != _prevVirusesCount) {
        // One speed-up per frame in which the count changed, however many viruses went. At speed
        // level 1 that is 0.3 / 84, about 0.0036 seconds off the fall time.
        _fallTime -= _deltaFallTime / 84.0f;
        _prevVirusesCount = n;
    }
    if (!_noPill) return;
    // Spawning waits until nothing is falling and no landed cell awaits a check. Having no viruses
    // left also goes to the busy step, because that is where the level is completed.
    if (!_pillsWithNoElementsDown.empty() || n < 1 || !_pillsToCheckLines.empty()) {
        RunBusyStep(n);
        return;
    }
    RunSpawnStep();
}

// Runs every frame between two pills and takes the turn through its stages: the pause for effects,
// the cascade steps, the pause after landing, the line checks, and at last the level's end. The
// early returns keep a later stage from working on a grid that is still changing.
void GameFieldController::RunBusyStep(int /*virusCount*/) {
    if (!_isWaitUntilEffectStopped) {
        StartRoutine(Wait(0.6f, 2));
        _isWaitUntilEffectStopped = true;
    }
    if (_isWaitUntilEffectStoppedLaunched) return;

    if (!_pillsWithNoElementsDown.empty()) {
        const float now = engine().time();
        // The cascade advances one row at most every 0.2 seconds, and not while a step is still
        // marked as running.
        if (now - _previousTimeVertical > 0.2f && !_fallCoroutine) {
            _previousTimeVertical = now;
            StartRoutine(PillsGoDown());
            PlaySound("PillGoDown");
        }
        return;
    }

    if (!_pillsToCheckLines.empty()) {
        if (!_isWaitAfterFallLaunched) {
            StartRoutine(Wait(0.4f, 1));
            _isWaitAfterFallLaunched = true;
        }
        if (_isWaitAfterFall) return;
        _isLineSet = false;
        for (size_t i = 0; i < _pillsToCheckLines.size(); ++i) {
            // Each landed cell is judged on its own here. Only the two checks that follow a lock
            // hand this flag from one to the other.
            _secondPillWasInLine = false;
            _checkForLines(_pillsToCheckLines[i]);
        }
        _pillsToCheckLines.clear();
        EndCheckPass();
        // Looks for new falls after all removals of the pass, so the next frame goes on with a
        // cascade if something lost its support.
        _checkPillsWithoutElementsDown();
        _isWaitAfterFallLaunched = false;
        // A cleared line arms the 0.6 second pause again, so its effects play before anything else
        // moves.
        if (_isLineSet) _isWaitUntilEffectStopped = false;
        return;
    }

    // Reached only once both lists are empty, and it then waits for the UI's animation to stop.
    // The last test keeps the panel from being opened again on later frames.
    if (_virusesLeft == 0 && _inGameUI && _inGameUI->IsAnimationStopped() && !_inGameUI->IsLevelCompleteUIShowed()) {
        engine().SetTimeScale(0);
        _inGameUI->ShowLevelCompleteUI();
    }
}

void GameFieldController::RunSpawnStep() {
    const Cell left = LeftSpawnCell(), right = RightSpawnCell();
    if ((!_grid.Empty(left.x, left.y) || !_grid.Empty(right.x, right.y)) && _inGameUI &&
        !_inGameUI->IsLevelFailedUIShowed()) {
        engine().SetTimeScale(0);
        _inGameUI->ShowLevelFailedUI();
    }
    // A lock that cleared a line without causing a fall comes straight here, so the pause for
    // effects is started here too. Dropping _isLineSet makes it happen once per clearing.
    if (!_isWaitUntilEffectStopped && _isLineSet) {
        StartRoutine(Wait(0.6f, 2));
        _isWaitUntilEffectStopped = true;
        _isLineSet = false;
    }
    if (_isWaitUntilEffectStoppedLaunched) return;
    if (!_pill) return;
    // The hook runs after the pauses and before _chainSteps is emptied, so it can still read what
    // the last turn cleared. If it holds the spawn, the steps are kept and it is asked again on a
    // later frame.
    if (_beforeSpawn && _beforeSpawn(*this)) return;
    _chainSteps.clear();

    // In a field 16 high this is 8 - 0.5 = 7.5 above the centre, the middle of row 15. Across, it
    // is the border between the two spawn columns, so one half falls on either side.
    const engine::Vector3 spawnAt{_gameFieldPosition.x, _gameFieldPosition.y + static_cast<float>(_height / 2) - 0.5f,
                                  -1.0f};
    // The first spawn makes two pills, the active one and the preview. Each later one brings the
    // preview down, enables its controller and makes a new preview.
    if (!_nextPill) {
        _currentPill = engine().Instantiate(*_pill, spawnAt);
        ApplyScriptedColours(_currentPill.get());
    } else {
        IsFirstPoolOfPills = false;
        _currentPill = _nextPill;
        _currentPill->transform().SetPosition(spawnAt);
        if (auto* pc = _currentPill->GetComponent<PillController>()) pc->enabled = true;
    }
    const engine::Vector3 previewAt{_gameFieldPosition.x,
                                    _gameFieldPosition.y + static_cast<float>(_height / 2) + 1.4f, -1.0f};
    _nextPill = engine().Instantiate(*_pill, previewAt);
    if (_nextPill) {
        ApplyScriptedColours(_nextPill.get());
        if (auto* pc = _nextPill->GetComponent<PillController>()) pc->enabled = false;
    }
    _virusesKilled = 0;
    if (_currentPill) _AddPillToGrid(_currentPill.get());
    _noPill = false;
    // Arms the pause again for the busy step that follows this pill.
    _isWaitUntilEffectStopped = false;
}

// The index counts pills made, previews included: the first spawn uses entries 0 and 1, the second
// uses entry 2 for its preview. It moves on before the checks, so a pill that cannot be coloured
// still uses up its entry.
void GameFieldController::ApplyScriptedColours(engine::GameObject* pill) {
    const size_t index = pillsMade_++;
    if (!pill || index >= _pillColours.size() || pill->transform().childCount() != 2) return;
    const auto [first, second] = _pillColours[index];
    if (auto* a = pill->transform().GetChild(0)->GetComponent<VirusController>()) a->SetTypes(first, first);
    if (auto* b = pill->transform().GetChild(1)->GetComponent<VirusController>()) b->SetTypes(second, second);
}

// A negative size becomes 0, which leaves no cells and makes allocated() false. Old contents are
// dropped, not carried over.
void GameFieldController::Grid::Allocate(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), engine::ObjectRef());
}

VirusController* GameFieldController::CellObject(Cell c) const {
    engine::GameObject* o = _grid.At(c);
    return o ? o->GetComponent<VirusController>() : nullptr;
}
