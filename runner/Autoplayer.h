#pragma once
// A built-in player. Before every frame it looks at the field and sets the
// same virtual input a person would (keys held, a rotate press); it never
// touches the grid. For each new pill it scores every reachable resting
// place (viruses killed, cells cleared, colour matches below and beside,
// height, holes, danger near the spawn cells, the work left on each virus),
// looks one pill ahead for the best few, and steers there. A level it cannot
// win it gives up, so every level ends.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Scripts/playfield/Cell.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"

class GameFieldController;
class PillController;
class VirusController;

namespace runner {

class Autoplayer {
public:
    // How well it plays. The default is its best: no delay, every placement,
    // twelve looked ahead, never a weaker choice. The weaker choices draw from
    // their own stream of the seed, never the game's, so a match replays.
    struct Strength {
        int reactionFrames = 0;  // frames it waits after a pill shows before its first move
        int reach = 8;           // columns beside the spawn pair it considers
        size_t lookahead = 12;   // best places it looks one pill ahead from
        double weakChance = 0;   // chance per pill of one of the next few places instead of the best
        uint64_t seed = 0;
    };
    // "easy", "medium" or "hard"; nullopt for another name.
    static std::optional<Strength> StrengthNamed(std::string_view name, uint64_t seed);

    Autoplayer() = default;
    explicit Autoplayer(const Strength& strength) : strength_(strength), chance_(strength.seed) {}

    void Drive(engine::Engine& engine);
    // Drops the plan of the last pill (its field is gone: a new round).
    void ForgetPlan() {
        plannedPill_ = engine::ObjectRef();
        fieldObj_ = pillObj_ = half0_ = half1_ = engine::ObjectRef();
        virusesSeen_ = -1;
        pillsWithoutClear_ = 0;
        workWeight_ = kWorkWeight;
        path_.clear();
        pathIndex_ = 0;
        waitFrames_ = 0;
    }

    // A board of base types for planning: W x (H + 1), each cell two types (0 empty).
    struct Board {
        int width = 0, height = 0;  // height counts visible rows only
        // Every place is also scored by how near it brings each virus to a
        // line of its colour (VirusWorkAt), at this weight a cell of work.
        double workWeight = 0;
        std::vector<uint8_t> a, b;
        bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y <= height; }
        bool Empty(int x, int y) const { return Inside(x, y) && a[Index(x, y)] == 0; }
        size_t Index(int x, int y) const { return static_cast<size_t>(x) * (height + 1) + y; }
    };
    struct PillPos {
        Cell f, s;
        bool operator==(const PillPos&) const = default;
    };
    enum class Move : uint8_t { Left, Right, Rotate, Down };

    // The moves of the field's rules, on a board; false when not allowed.
    static bool Apply(const Board& board, PillPos& pos, Move move);
    // Every resting place reachable from start (a place the pill fits where
    // it can go no lower): by moves, in the order a breadth-first search
    // meets them; and a row at a time, as the look ahead finds them, in
    // another order (none when the board is too wide for its bit masks).
    static std::vector<PillPos> RestingPlaces(const Board& board, const PillPos& start);
    static std::vector<PillPos> RestingPlacesByRows(const Board& board, const PillPos& start);
    // Scores a pill resting at pos with colours cf (first half) and cs.
    static double Evaluate(const Board& board, const PillPos& pos, int cf, int cs);
    // A board with the virus marks apart from the types, as the scoring reads it.
    struct Plain {
        Board board;
        std::vector<uint8_t> isVirus;
        // Each virus's VirusWorkAt and their sum, when the board weighs the work.
        std::vector<double> work;
        double workTotal = 0;
        std::vector<uint8_t> under;  // see FillUnder
        std::vector<int> virusTop;   // for each column, the row above its highest virus (0: none)
    };
    static void Split(const Board& board, Plain& out, bool withWork = true);
    // With `after`, also the plain board the pill leaves there (the same as
    // Split of After's board).
    static double Evaluate(const Plain& plain, const PillPos& pos, int cf, int cs, Plain* after = nullptr);
    // The work left to clear the virus at (x, y): the fewest cells a line of
    // four through it still needs (more for a cell with no support under it
    // or one of another colour in the way). `under` comes from FillUnder.
    static double VirusWorkAt(const Board& board, const std::vector<uint8_t>& isVirus,
                              const std::vector<uint8_t>& under, int x, int y);
    // For each empty cell of columns x0 to x1, the empty cells straight under
    // it: a cell of a line stands on them, and any half fills them.
    static void FillUnder(const Board& board, std::vector<uint8_t>& under, int x0, int x1);

    // When the player turns to the viruses alone, and when it gives a level up.
    // The weight of that work, and the weight once few viruses are left or
    // none has been cleared for a while: then the player turns to the viruses
    // before keeping the field tidy.
    static constexpr double kWorkWeight = 70;
    static constexpr double kFocusWorkWeight = 250;
    static constexpr int kFocusViruses = 4;       // this few left
    static constexpr int kFocusAfterPills = 25;   // or this many pills with no virus cleared
    // This long with no virus cleared (five minutes; one once the level has
    // gone on for almost seven): the level is lost, not played on for ever.
    static constexpr uint64_t kGiveUpAfterFrames = 18000;
    static constexpr uint64_t kLongLevelFrames = 30000;
    static constexpr uint64_t kGiveUpLateFrames = 6000;

private:
    // What the player would press this frame, if anything.
    std::optional<Move> NextMove(engine::Engine& engine);

    struct Step {
        PillPos from, to;
        Move move;
    };
    // Picks target_: the best resting place, looking one pill ahead (nf, ns: the
    // preview's colours, 0 when unknown).
    bool ChooseTarget(const Board& board, const PillPos& start, int cf, int cs, int nf, int ns);
    // Every resting place reachable from start, best score first.
    static std::vector<std::pair<double, PillPos>> Placements(const Board& board, const PillPos& start, int cf, int cs);
    // The best score of Placements alone (none: no place), without the list.
    static std::optional<double> BestPlacementScore(const Board& board, const PillPos& start, int cf, int cs);
    static std::optional<double> BestPlacementScore(const Plain& plain, const PillPos& start, int cf, int cs);
    // found(pos) for every resting place reachable from start, in the order a breadth-first search meets them.
    template <class Found>
    static void ForEachPlacement(const Board& board, const PillPos& start, Found&& found);
    bool PathTo(const Board& board, const PillPos& start);
    static Board Snapshot(const GameFieldController& field);

    Strength strength_;
    engine::Random chance_;
    int waitFrames_ = 0;
    engine::ObjectRef plannedPill_;
    PillPos target_{};
    std::vector<Step> path_;
    size_t pathIndex_ = 0;
    int virusesSeen_ = -1;      // at the last pill planned
    int pillsWithoutClear_ = 0; // pills since a virus was last cleared
    uint64_t lastClearFrame_ = 0; // the engine frame that saw it (or the first pill)
    uint64_t firstFrame_ = 0;     // the engine frame of the level's first pill
    double workWeight_ = kWorkWeight;  // the plan's board's
    // The last frame's component lookups, good while the same objects are there.
    engine::ObjectRef fieldObj_, pillObj_, half0_, half1_;
    GameFieldController* field_ = nullptr;
    PillController* pillController_ = nullptr;
    VirusController* h0_ = nullptr;
    VirusController* h1_ = nullptr;
};

}  // namespace runner
