#pragma once
// The playfield: the grid, virus placement, per-colour counters and the turn
// cycle that spawns pills, checks lines, runs cascades and ends the level.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Scripts/playfield/Cell.h"
#include "Scripts/playfield/LinePresenter.h"
#include "Scripts/playfield/LineRule.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"

class ClearEffects;
class InGameUIManager;
class VirusController;

// A cell object placed by a set layout instead of the random placement.
struct LayoutPiece {
    Cell cell;
    int typeA = 1;
    int typeB = 1;
    bool isHalf = false;  // a lone pill half
};

class GameFieldController : public engine::Component {
public:
    // --- fields, in declaration order ---
    int _width = 8;
    int _height = 16;
    int _virusesCount = 0;
    engine::TemplateRef _virus;
    engine::TemplateRef _pill;
    float _fallTime = 0.8f;
    float _deltaFallTime = 0.5f;
    bool _is6TypesLevel = false;
    int _highLinesOffset = 3;
    float _previousTimeVertical = 0;

    class Grid {
    public:
        void Allocate(int width, int height);  // height includes the overflow row
        bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
        engine::GameObject* At(int x, int y) const { return Inside(x, y) ? cells_[Index(x, y)].get() : nullptr; }
        engine::GameObject* At(Cell c) const { return At(c.x, c.y); }
        // Outside the grid counts as taken: walls and floor.
        bool Empty(int x, int y) const { return Inside(x, y) && At(x, y) == nullptr; }
        void Set(int x, int y, engine::GameObject* obj) {
            if (Inside(x, y)) cells_[Index(x, y)] = engine::ObjectRef(obj);
        }
        void Set(Cell c, engine::GameObject* obj) { Set(c.x, c.y, obj); }
        int width() const { return width_; }
        int height() const { return height_; }
        bool allocated() const { return !cells_.empty(); }

    private:
        size_t Index(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(height_) + y; }
        int width_ = 0;
        int height_ = 0;
        std::vector<engine::ObjectRef> cells_;
    };
    Grid _grid;

    engine::Vector3 _gameFieldPosition;
    bool _noPill = false;
    engine::ObjectRef _nextPill;
    engine::ObjectRef _currentPill;
    Cell _currentFirstHalfPillPositionInGrid;
    Cell _currentSecondHalfPillPositionInGrid;
    CellList _pillsWithNoElementsDown;
    CellList _pillsToCheckLines;
    bool _fallCoroutine = false;
    engine::ObjectRef LevelSettingsManager;
    int _virusesLeft = 0;
    InGameUIManager* _inGameUI = nullptr;
    int _redVirusesCount = 0, _yellowVirusesCount = 0, _blueVirusesCount = 0, _purpleVirusesCount = 0,
        _greenVirusesCount = 0, _orangeVirusesCount = 0;
    int _prevVirusesCount = 0;
    bool _isWaitAfterFall = false;
    bool _isWaitAfterFallLaunched = false;
    bool _secondPillWasInLine = false;
    engine::TemplateRef _bonus;
    int _virusesKilled = 0;
    engine::ObjectRef _newBonus;
    int _speedMultiplier = 1;
    bool _isWaitUntilEffectStopped = false;
    bool _isWaitUntilEffectStoppedLaunched = false;
    bool _isLineSet = false;
    bool IsFirstPoolOfPills = true;

    // --- set-up by a runner or a test, before the first frame ---
    // Replaces the random placement.
    std::optional<std::vector<LayoutPiece>> _layout;
    // Colours of the pills in spawn order (first half, second half); when it
    // runs dry, pills keep their random colours.
    std::vector<std::pair<int, int>> _pillColours;
    // What clearings look like on screen (flash, points, chain); none in a
    // bare field. Told what happens, it never changes the game.
    ClearEffects* _clearEffects = nullptr;

    // --- for a match of two fields (unset in the single-player game) ---
    // Runs once the field is ready to spawn a pill, just before it does;
    // returning true holds the spawn (something landed that must be checked first).
    std::function<bool(GameFieldController&)> _beforeSpawn;
    // The clearing steps since the field was last ready to spawn: for each,
    // the colours (base types) of the lines it cleared, in the order found.
    std::vector<std::vector<int>> _chainSteps;

    GameFieldController() { DefineInvokable("InvokeCheckForLines", [this] { InvokeCheckForLines(); }); }

    // --- lifecycle ---
    void Awake() override;
    void Start() override;
    void Update() override;

    // --- operations ---
    void UpdateVirusCount(engine::GameObject* Virus, int _count);
    engine::Routine Wait(float _time, int _waitType);

    void _AddPillToGrid(engine::GameObject* _pillObject);
    bool _IsValidMove(int _x, int _y, bool _isRotation, engine::GameObject* _pillObject) const;
    void _UpdatePillPosition(int _x, int _y, bool _isRotation, engine::GameObject* _pillObject);
    // The optional counter-clockwise turn: the clockwise turn seen in a
    // mirror. A horizontal pill turns about its right cell (the right half
    // rises above it); a vertical pill's upper half swings down to the left
    // of the lower half, or the pair kicks one column right when that cell is
    // beyond the left wall or taken.
    bool _IsValidTurnBack(engine::GameObject* _pillObject) const;
    void _UpdatePillPositionTurnBack(engine::GameObject* _pillObject);
    // Where the first and second half go on that turn; nothing when it is refused.
    std::optional<std::pair<Cell, Cell>> TurnBackCells() const;
    void _freezePillInGrid(engine::GameObject* _pillObject);
    void InvokeCheckForLines();
    void _checkForLines(Cell _PositionInGrid);
    void _checkPillsWithoutElementsDown();
    engine::Routine PillsGoDown();
    // A lone half of base type 1 to 3 in an empty cell; null when the cell is
    // taken or outside, or the templates are missing.
    engine::GameObject* PlaceLoneHalf(Cell cell, int type);

    // --- helpers other parts of the game read ---
    // World centre of a cell, at depth -1.
    engine::Vector3 CellCentre(int x, int y) const;
    Cell LeftSpawnCell() const { return {_width / 2 - 1, _height - 1}; }
    Cell RightSpawnCell() const { return {_width / 2, _height - 1}; }
    int CountOf(int colourCode) const;
    // A scene transition away from this level is under way: the field and
    // its pill hold still until the next scene replaces them.
    bool IsLeaving() const;
    static int RoundHalfEven(double value);
    static int HighLinesOffsetFor(int levelNumber, int current);

private:
    void ApplyStageSettings();
    void PlaceViruses();
    void PlaceLayout();
    void ReportEmptyColours();
    int* CounterFor(int colourCode);
    void RunBusyStep(int virusCount);
    void RunSpawnStep();
    void ApplyScriptedColours(engine::GameObject* pill);
    // Carries out one removal a line check decided.
    void RemoveCell(const LineClear::Removed& removed);
    void PlaySound(const std::string& name) const;
    void EndCheckPass();
    std::vector<int> passLines_;
    LineClear lineClear_;  // the last check's, its room kept
    LinePresenter linePresenter_;
    VirusController* CellObject(Cell c) const;
    void PlaceActivePill(Cell nf, Cell ns);
    size_t pillsMade_ = 0;
};
