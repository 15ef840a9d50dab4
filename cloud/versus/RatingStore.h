#pragma once
// Online versus in the store: each player's rating and record, and the
// matches already counted. A rated match is counted once, in one
// transaction that updates both players (its id is the key: a second try
// of the same match changes nothing), on SQLite and PostgreSQL alike.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cloud/sql/SqlConnection.h"
#include "cloud/sql/SqlDatabase.h"
#include "cloud/versus/Glicko2.h"

namespace cloud::versus {


struct VersusRecord {
    std::string uid, name;
    Rating rating;
    int64_t wins = 0, losses = 0, draws = 0;
};

// A player's record; a player who never played a rated match has the start rating.
VersusRecord LoadRecord(SqlConnection& conn, const std::string& uid);

// Counts a finished match (winner 0 or 1, or -1 a draw) for both players and
// returns their records after it; a match counted before is not counted again.
std::array<VersusRecord, 2> RecordMatch(SqlDatabase& db, const std::string& matchId, const std::array<std::string, 2>& uids,
                                        int winner, const std::string& reason, int64_t nowMs);

// The best `top` by rating, best first.
std::vector<VersusRecord> Board(SqlConnection& conn, size_t top);
// Where the player stands on the board (1 the best), 0 when it has no rated match.
int64_t PositionOf(SqlConnection& conn, const std::string& uid);

}  // namespace cloud::versus
