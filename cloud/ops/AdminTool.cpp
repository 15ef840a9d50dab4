#include "cloud/ops/AdminTool.h"

#include "cloud/CloudOptions.h"
#include "cloud/auth/EmailAddress.h"
#include "cloud/auth/TokenStore.h"
#include "cloud/runs/RunService.h"
#include "cloud/scoreboard/ScoreboardIndex.h"
#include "cloud/sql/Transaction.h"
#include "cloud/tree/DatabaseApi.h"
#include "cloud/tree/TreeStore.h"

namespace cloud {
namespace {

constexpr int64_t kRefreshKind = 2;
// Where a barred account's record waits, outside `users` (no API path reaches it).
constexpr const char* kHiddenParent = "barred";  // the tokens table's kind of a session's refresh token

AdminTool::Outcome Failed(std::string why) { return AdminTool::Outcome{false, nullptr, std::move(why)}; }

// A user id as the service makes them passes; anything else (control
// characters, slashes, a megabyte of text) is named as bad, never looked up.
std::optional<std::string> UidProblem(const std::string& uid) {
    if (uid.empty() || uid.size() > 128) return "a user id has 1 to 128 characters";
    if (auto why = KeyProblem(uid)) return "not a user id: " + *why;
    return std::nullopt;
}

// The uid as it may appear in a log line: it passed UidProblem, so it is printable.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

AdminTool::AdminTool(SqlDatabase& db, const Clock& clock, std::string operatorName)
    : db_(db), clock_(clock), operator_(std::move(operatorName)) {}

std::optional<AdminTool::Account> AdminTool::Find(SqlConnection& conn, const std::string& emailOrUid) {
    const bool byEmail = emailOrUid.find('@') != std::string::npos;
    auto rows = conn.Query(
        std::string("SELECT uid, email, display_name, provider, created_at, barred FROM accounts WHERE ") +
            (byEmail ? "email_key = ?" : "uid = ?"),
        {byEmail ? EmailKey(emailOrUid) : emailOrUid});
    if (rows.empty()) return std::nullopt;
    const auto& r = rows[0];
    return Account{r.Text(0), r.IsNull(1) ? "" : r.Text(1), r.Text(2), r.Text(3), r.Int(4), r.Int(5) != 0};
}

void AdminTool::Log(SqlConnection& conn, const char* action, const std::string& uid, const std::string& detail) {
    conn.Exec("INSERT INTO admin_log(at, action, uid, detail, operator) VALUES (?, ?, ?, ?, ?)",
              {clock_.NowMs(), std::string(action), uid, detail, operator_});
}

template <class F>
AdminTool::Outcome AdminTool::Act(const char* action, const std::string& uid, F&& act) {
    if (auto why = UidProblem(uid)) return Failed(*why);
    auto conn = db_.Acquire();
    Transaction tx(*conn, TxKind::Write);
    // The record's writers queue behind each other on every instance; so does this.
    conn->LockForTransaction(LockKeyFor("users/" + uid), false);
    auto account = Find(*conn, uid);
    if (!account) return Failed("no account has the id " + Quoted(uid));
    const std::string detail = act(*conn, *account);
    Log(*conn, action, uid, detail);
    tx.Commit();
    return Outcome{true, {{"uid", uid}, {"action", action}, {"detail", detail}},
                   std::string(action) + " " + uid + " by " + operator_ + ": " + detail};
}

AdminTool::Outcome AdminTool::FindUser(const std::string& emailOrUid) {
    const bool byEmail = emailOrUid.find('@') != std::string::npos;
    if (byEmail && !IsWellFormedEmail(emailOrUid)) return Failed("not an e-mail address");
    if (!byEmail)
        if (auto why = UidProblem(emailOrUid)) return Failed(*why);
    auto conn = db_.Acquire();
    Transaction tx(*conn, TxKind::Write);
    auto a = Find(*conn, emailOrUid);
    if (!a) return Failed(byEmail ? "no account has that e-mail address" : "no account has the id " + Quoted(emailOrUid));
    const auto sessions = conn->Query("SELECT COUNT(*) FROM tokens WHERE uid = ? AND kind = ? AND expires_at > ?",
                                      {a->uid, kRefreshKind, clock_.NowMs()});
    const nlohmann::json score = TreeStore::Read(*conn, Path{{"users", a->uid, "HighScore"}});
    // A look at a player's private data is an action too.
    Log(*conn, "find-user", a->uid, byEmail ? "by e-mail" : "by id");
    tx.Commit();
    nlohmann::json answer = {{"uid", a->uid},
                             {"email", a->email},
                             {"displayName", a->displayName},
                             {"provider", a->provider},
                             {"createdAt", a->createdAt},
                             {"barred", a->barred},
                             {"sessions", sessions.empty() ? 0 : sessions[0].Int(0)},
                             {"HighScore", score}};
    return Outcome{true, std::move(answer), "find-user " + a->uid + " by " + operator_};
}

// Every session of the account ends: its refresh tokens go, and their sessions
// join the revocation list that every instance follows, so ID tokens already
// out stop working too.
int64_t AdminTool::EndSessions(SqlConnection& conn, const std::string& uid) {
    const auto rows = conn.Query("SELECT COUNT(*) FROM tokens WHERE uid = ? AND kind = ?", {uid, kRefreshKind});
    TokenStore(0, 0, 0, clock_).RevokeAll(conn, uid);
    return rows.empty() ? 0 : rows[0].Int(0);
}

AdminTool::Outcome AdminTool::SignOut(const std::string& uid) {
    return Act("sign-out", uid, [&](SqlConnection& conn, const Account& a) {
        const int64_t ended = EndSessions(conn, a.uid);
        return std::to_string(ended) + " session(s) ended";
    });
}

std::string AdminTool::TakeOffBoard(SqlConnection& conn, const std::string& uid) {
    ScoreboardIndex index("users", "HighScore", db_.dialect(), CloudOptions{}.publicFields);
    const Path score{{"users", uid, "HighScore"}};
    const nlohmann::json before = TreeStore::Read(conn, score);
    TreeStore::Write(conn, score, nullptr);
    TreeStore::Write(conn, Path{{"users", uid, kPendingField}}, nullptr);
    index.AfterWrite(conn, score, nullptr);
    return before.is_null() ? "no score" : "score " + before.dump() + " removed";
}

AdminTool::Outcome AdminTool::RemoveScore(const std::string& uid) {
    return Act("remove-score", uid, [&](SqlConnection& conn, const Account& a) { return TakeOffBoard(conn, a.uid); });
}

AdminTool::Outcome AdminTool::Bar(const std::string& uid) {
    return Act("bar", uid, [&](SqlConnection& conn, const Account& a) {
        conn.Exec("UPDATE accounts SET barred = 1 WHERE uid = ?", {a.uid});
        const int64_t ended = EndSessions(conn, a.uid);
        // A proof already queued would put a score back on the board; a
        // verifier holding one finds it decided and drops its verdict.
        const int64_t refused = conn.Exec(
            "UPDATE run_levels SET state = 'refused', reason = 'the account is barred', lease_owner = NULL, "
            "proof = NULL, decided_at = ? WHERE state = 'queued' AND run_id IN (SELECT id FROM runs WHERE uid = ?)",
            {clock_.NowMs(), a.uid});
        std::string detail = a.barred ? "was barred already; " : "";
        detail += std::to_string(ended) + " session(s) ended, " + TakeOffBoard(conn, a.uid);
        if (refused) detail += ", " + std::to_string(refused) + " queued proof(s) refused";
        // The rest of the record goes where no player reads (outside users/):
        // off every list, its name and picture too, which may be why it was
        // barred. Unbarring puts it back.
        const Path record{{"users", a.uid}}, hidden{{kHiddenParent, a.uid}};
        const nlohmann::json kept = TreeStore::Read(conn, record);
        if (!kept.is_null() && TreeStore::Read(conn, hidden).is_null()) {
            TreeStore::Write(conn, hidden, kept);
            TreeStore::Write(conn, record, nullptr);
            ScoreboardIndex("users", "HighScore", db_.dialect(), CloudOptions{}.publicFields).AfterWrite(conn, record, nullptr);
            detail += ", record hidden";
        }
        return detail;
    });
}

AdminTool::Outcome AdminTool::Unbar(const std::string& uid) {
    return Act("unbar", uid, [&](SqlConnection& conn, const Account& a) {
        conn.Exec("UPDATE accounts SET barred = 0 WHERE uid = ?", {a.uid});
        std::string detail = a.barred ? "may sign in again" : "was not barred";
        const Path record{{"users", a.uid}}, hidden{{kHiddenParent, a.uid}};
        const nlohmann::json kept = TreeStore::Read(conn, hidden);
        if (!kept.is_null() && TreeStore::Read(conn, record).is_null()) {
            TreeStore::Write(conn, record, kept);
            TreeStore::Write(conn, hidden, nullptr);
            ScoreboardIndex("users", "HighScore", db_.dialect(), CloudOptions{}.publicFields).AfterWrite(conn, record, kept);
            detail += ", record back";
        }
        return detail;
    });
}

}  // namespace cloud
