#pragma once
// Which rows the scoreboard shows, from the service's indexed answer (the
// top ten positions and the signed-in player's own entry): the rows the
// walk over every record, highest best score first, would give.
//
// - positions 1 to 10 with both a user name and a best score: one row each;
// - the signed-in player's own record, when it is past position 10 or lacks
//   a value: a placeholder row, then the player's row with its position;
// - last, a placeholder row.
// The player's own row carries a pending claim above its verified score.
// A record without a name or score still takes its position.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Database.h"

struct ScoreboardRow {
    bool placeholder = false;
    std::string username;
    int32_t points = 0;
    int32_t number = 0;  // 0 for a placeholder
    std::string photoText;  // the record's "photo"; empty: the missing-photo sprite
    // The player's own row on a verified board: a higher claim still waiting for its verdict.
    std::optional<int32_t> pendingPoints;
    std::string key;  // the player's user id; empty for a placeholder
};

struct OwnProfile {
    std::string userId;
    // What the player's own row shows when the record lacks the value.
    std::string fallbackName;
    // The claim the service has not verified yet (the record's HighScorePending).
    std::optional<int32_t> pendingScore;
};

class ScoreboardRows {
public:
    static constexpr int kTop = 10;

    static std::vector<ScoreboardRow> Build(const services::ScoreboardResult& board,
                                            const std::optional<OwnProfile>& own);
    static ScoreboardRow Placeholder() { return {true, "...", 0, 0, "", std::nullopt, ""}; }

    // A best score as the record holds it: a 32-bit integer, or its decimal text.
    static std::optional<int32_t> ParseScore(const services::DataSnapshot& value);
    // A text value; anything else counts as absent.
    static std::optional<std::string> TextOf(const services::DataSnapshot& value);
};
