#pragma once
// What an operator does to accounts without editing the store by hand: find
// a player, end their sessions, take their score off the board, bar and
// unbar them. Each action runs in one write transaction with its row in
// `admin_log`, so the log never names an action that did not happen, and is
// reported on stderr by the caller. Works on a store servers are running on:
// they learn of a removed score from the scoreboard's change log, and a
// session ended here fails its next check on every instance.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cloud/Clock.h"
#include "cloud/sql/SqlDatabase.h"

namespace cloud {

class AdminTool {
public:
    // `operatorName` is who is acting (the login user), for the log.
    AdminTool(SqlDatabase& db, const Clock& clock, std::string operatorName);

    struct Outcome {
        bool ok = false;
        nlohmann::json answer;  // what the command prints (ok)
        std::string line;       // the one-line report for stderr, or why it failed
    };

    // By e-mail address (any case) or user id.
    Outcome FindUser(const std::string& emailOrUid);
    // Ends every session of the account.
    Outcome SignOut(const std::string& uid);
    // Removes HighScore (and a pending claim) from the record and the board.
    Outcome RemoveScore(const std::string& uid);
    // The account can no longer sign in: its sessions end, its score goes,
    // its proofs waiting for a verdict are refused, and its record is kept
    // out of the players' reach, so it leaves the board and every list.
    Outcome Bar(const std::string& uid);
    // Lets it sign in again and puts its record back; the score removed at
    // the bar stays removed.
    Outcome Unbar(const std::string& uid);

private:
    struct Account {
        std::string uid, email, displayName, provider;
        int64_t createdAt = 0;
        bool barred = false;
    };
    std::optional<Account> Find(SqlConnection& conn, const std::string& emailOrUid);
    // Runs `act` in a write transaction on account `uid` and logs it there.
    template <class F>
    Outcome Act(const char* action, const std::string& uid, F&& act);
    void Log(SqlConnection& conn, const char* action, const std::string& uid, const std::string& detail);
    // Ends every session of `uid`, in the caller's transaction; how many.
    int64_t EndSessions(SqlConnection& conn, const std::string& uid);
    // The score's removal, in the caller's transaction; what it removed.
    std::string TakeOffBoard(SqlConnection& conn, const std::string& uid);

    SqlDatabase& db_;
    const Clock& clock_;
    std::string operator_;
};

}  // namespace cloud
