/*
 * Takes a game from its first seed to a verified score, level by level. A level's row in
 * run_levels goes from issued to queued when its proof arrives, then to accepted or refused; a
 * proof sent too soon after its seed is refused at once. A worker takes a queued level with Lease,
 * may settle it through RefuseUnreplayed, and ends with Decide or gives it back with Release. The
 * player's high score and pending claim are updated in the same transaction as the row they follow
 * from. BestRun reads the best verified game back in pages.
 */
#include "cloud/runs/RunService.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>

#include "cloud/auth/AuthErrors.h"
#include "cloud/auth/Authenticator.h"
#include "cloud/auth/Secrets.h"
#include "cloud/runs/ProofHeader.h"
#include "cloud/sql/Transaction.h"
#include "cloud/tree/DatabaseApi.h"
#include "cloud/tree/DbErrors.h"
#include "cloud/tree/TreeStore.h"
#include "wire/RunFields.h"

namespace cloud {
namespace de = db_error;
namespace rf = wire::run;
namespace {

// Seeds travel as JSON numbers: 53 bits keep them exact in every client.
int64_t NewSeed() {
    // The mask keeps the low 53 bits, and setting the lowest one makes every seed odd, so a seed
    // is never 0.
    uint64_t v = 0;
    randombytes_buf(&v, sizeof v);
    return static_cast<int64_t>((v & ((uint64_t{1} << 53) - 1)) | 1);
}

std::optional<std::string> FromBase64(const std::string& text) {
    // Room for the longest result: 8 characters get 9 bytes and decode to at most 6. The extra 3
    // cover a length that is not a multiple of 4. As no end pointer is passed, sodium fails on
    // text it cannot consume whole, so trailing characters are refused and not ignored.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::string ToBase64(const std::string& bytes) {
    // The macro counts the terminating zero: 3 bytes need 5 characters, of which 4 are kept.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

Reply NoRun() { return ErrorReply(404, de::kFailure, de::kNoSuchRunText); }

// A level takes a minute or more to play; 120 new runs an hour is far past any player.
constexpr int64_t kRunWindowMs = 60 * 60 * 1000;
constexpr int64_t kRunsPerWindow = 120;

// The range is checked in 64 bits before narrowing, so a huge number cannot wrap into a valid int.
// A missing field or a float such as 2.0 gives nullopt too.
std::optional<int> LevelParam(const nlohmann::json& body) {
    auto it = body.find(rf::kLevel);
    if (it == body.end() || !it->is_number_integer()) return std::nullopt;
    const int64_t n = it->get<int64_t>();
    if (n < 1 || n > 100000) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace

// The least time that must pass between issuing a seed and receiving a proof of this many frames.
// 3600 frames are 60000 ms of play, from which a fixed slack and a percentage are taken. For a
// very short level the result can be zero or less, which asks for no wait.
int64_t RunService::MinPlayMs(uint32_t frames) {
    const int64_t playMs = int64_t{frames} * 1000 / 60;
    return playMs - kClockSlackMs - playMs * kClockSlackPercent / 100;
}

RunService::RunService(ServiceContext& ctx, ScoreboardIndex& index) : ctx_(ctx), index_(index) {}

// Runs inside the caller's transaction, so the level's row and the run's levels counter change
// together. NextLevel relies on that counter being the last level issued.
Reply RunService::IssueSeed(SqlConnection& conn, const std::string& runId, int level) {
    const int64_t seed = NewSeed();
    conn.Exec("INSERT INTO run_levels(run_id, n, seed, state, issued_at) VALUES (?, ?, ?, 'issued', ?)",
              {runId, int64_t{level}, seed, ctx_.clock.NowMs()});
    conn.Exec("UPDATE runs SET levels = ? WHERE id = ?", {int64_t{level}, runId});
    return JsonReply({{rf::kRunId, runId}, {rf::kLevel, level}, {rf::kSeed, seed}});
}

Reply RunService::StartRun(const ApiRequest& req) {
    auto conn = ctx_.db.Acquire();
    Reply reply;
    auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
    if (!owner) return reply;
    const std::string id = NewUserId();
    Transaction tx(*conn, TxKind::Write);
    // Each run holds rows in the store: a client that only starts runs is stopped well before it matters.
    const int64_t now = ctx_.clock.NowMs();
    // The window slides: with 120 runs younger than an hour the next start gets a 429, and
    // starting works again once the oldest of them passes the hour.
    auto recent = conn->Query("SELECT COUNT(*) FROM runs WHERE uid = ? AND created_at > ?", {owner->uid, now - kRunWindowMs});
    if (!recent.empty() && recent[0].Int(0) >= kRunsPerWindow)
        return ErrorReply(429, auth_error::kTooManyRequests, "Too many runs started: try again in an hour.");
    // The counter starts at 0 and IssueSeed raises it to 1 before the commit, so the run is stored
    // together with its first level.
    conn->Exec("INSERT INTO runs(id, uid, created_at, levels) VALUES (?, ?, ?, 0)", {id, owner->uid, now});
    DropOldProofs(*conn, owner->uid, id);
    reply = IssueSeed(*conn, id, 1);
    tx.Commit();
    return reply;
}

// Judges the request by the last level issued. If that is 3, asking for 3 repeats its seed while
// it is open. Asking for 4 works once 3 has a proof that claims completion, even if that proof is
// still queued, so the player need not wait for the verifier. Other levels get a 409.
Reply RunService::NextLevel(const ApiRequest& req, const std::string& runId) {
    auto conn = ctx_.db.Acquire();
    Reply reply;
    auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
    if (!owner) return reply;
    auto level = LevelParam(req.body);
    if (!level) return ErrorReply(400, 1, "level must be a whole number from 1");
    Transaction tx(*conn, TxKind::Write);
    // Matching on uid as well makes another player's run answer like a missing one.
    auto run = conn->Query("SELECT levels FROM runs WHERE id = ? AND uid = ?", {runId, owner->uid});
    if (run.empty()) return NoRun();
    // A refused level is the end of its run, whatever was asked for after it.
    auto refused = conn->Query("SELECT n FROM run_levels WHERE run_id = ? AND state = 'refused' ORDER BY n LIMIT 1", {runId});
    if (!refused.empty())
        return ErrorReply(409, 1, "This run has ended: its level " + std::to_string(refused[0].Int(0)) +
                                      " was refused. A new game starts a new run.");
    const int issued = static_cast<int>(run[0].Int(0));
    auto last = conn->Query("SELECT state, claimed_end, seed FROM run_levels WHERE run_id = ? AND n = ?",
                            {runId, int64_t{issued}});
    const std::string state = last.empty() ? "" : last[0].Text(0);
    if (*level == issued && state == "issued") {
        // One field per level: a resumed level (or an answer lost on the way) gets the seed it already had.
        tx.Commit();
        return JsonReply({{rf::kRunId, runId}, {rf::kLevel, *level}, {rf::kSeed, last[0].Int(2)}});
    }
    // claimed_end 1 is the proof's own claim of a completed level; after a level claimed as failed
    // the run cannot go on.
    if (*level == issued + 1 && !last.empty() && state != "issued" && last[0].Int(1) == 1) {
        reply = IssueSeed(*conn, runId, *level);
    } else {
        return ErrorReply(409, 1, "Level " + std::to_string(*level) + " cannot start in this run: its level " +
                                      std::to_string(issued) + " is " + (state == "issued" ? "still open" : "not a completed level"));
    }
    tx.Commit();
    return reply;
}

Reply RunService::SubmitProof(const ApiRequest& req, const std::string& runId, int level) {
    auto conn = ctx_.db.Acquire();
    Reply reply;
    auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
    if (!owner) return reply;
    auto field = req.body.find(rf::kProof);
    if (field == req.body.end() || !field->is_string())
        return ErrorReply(400, de::kInvalidValue, "proof must be the Base64 text of a level proof");
    const std::string& text = field->get_ref<const std::string&>();
    // Tested before decoding, so an oversized text costs no buffer. The limit is rounded up to
    // whole groups: 65538 / 3 * 4 = 87384 characters, which can decode to 65538 bytes, so
    // ReadProofHeader still has to check the exact 65536.
    if (text.size() > (kMaxProofBytes + 2) / 3 * 4)
        return ErrorReply(400, de::kInvalidValue,
                          "Invalid proof: over the limit of " + std::to_string(kMaxProofBytes) + " bytes a level");
    auto bytes = FromBase64(text);
    if (!bytes) return ErrorReply(400, de::kInvalidValue, "proof must be the Base64 text of a level proof");
    std::string error;
    auto header = ReadProofHeader(*bytes, error);
    if (!header) return ErrorReply(400, de::kInvalidValue, "Invalid proof: " + error);

    Transaction tx(*conn, TxKind::Write);
    // Decide locks the same key: both change this player's queued rows and then recompute the
    // pending claim from them.
    conn->LockForTransaction(LockKeyFor("users/" + owner->uid), false);
    auto row = conn->Query(
        "SELECT l.state, l.seed, l.issued_at FROM run_levels l JOIN runs r ON r.id = l.run_id WHERE l.run_id = ? AND l.n = ? AND r.uid = ?",
        {runId, int64_t{level}, owner->uid});
    if (row.empty()) return ErrorReply(404, de::kFailure, de::kNoSuchLevelText);
    // A level takes one proof. The 400 answers above and the seed mismatch below write nothing, so
    // after them the level is still open for another try.
    if (row[0].Text(0) != "issued")
        return ErrorReply(409, de::kFailure, "Level " + std::to_string(level) + " of this run " + de::kProofSentPhrase);
    // Stored seeds are positive, so the cast keeps their value; a header seed wider than 53 bits
    // can match none of them.
    if (static_cast<uint64_t>(row[0].Int(1)) != header->seed)
        return ErrorReply(400, de::kInvalidValue,
                          "Invalid proof: its seed is not the one this service issued for level " + std::to_string(level));
    const int64_t now = ctx_.clock.NowMs();
    // NextLevel repeats a seed without touching issued_at, so a pause or a resumed game only adds
    // to the elapsed time.
    const int64_t elapsedMs = now - row[0].Int(2);
    if (elapsedMs < MinPlayMs(header->frames)) {
        // Played faster than the game runs (a bot offline, a sped-up clock): the level is refused, and its run ends.
        char played[32], since[32];
        std::snprintf(played, sizeof played, "%.1f", header->frames / 60.0);
        // If the clock has gone back since the seed was issued, the message shows 0.0 and not a
        // negative time.
        std::snprintf(since, sizeof since, "%.1f", std::max<int64_t>(elapsedMs, 0) / 1000.0);
        const std::string reason = "its " + std::to_string(header->frames) + " frames take " + played +
                                   " s to play at 60 a second, but its seed was issued only " + since + " s before";
        conn->Exec(
            "UPDATE run_levels SET state = 'refused', reason = ?, start_score = ?, claimed_score = ?, claimed_end = ?, "
            "virus_level = ?, speed = ?, six = ?, submitted_at = ?, decided_at = ? WHERE run_id = ? AND n = ?",
            {reason, header->startScore, header->endScore, int64_t{header->end}, int64_t{header->virusLevel},
             int64_t{header->speed}, int64_t{header->sixColours ? 1 : 0}, now, now, runId, int64_t{level}});
        // Unlike the other errors here, this one commits, because the refused row is what makes
        // NextLevel end the run. The level was never queued, so the pending claim needs no
        // recompute.
        tx.Commit();
        std::fprintf(stderr, "pillfall-cloud: run %s level %d refused: played faster than real time (%s)\n",
                     runId.c_str(), level, reason.c_str());
        return ErrorReply(400, de::kInvalidValue, "Refused: " + reason + ". The run ends here.");
    }
    // Scores and settings are stored as the header claims them. RefuseUnreplayed later compares
    // the start score and the settings with the result of the previous level.
    conn->Exec(
        "UPDATE run_levels SET state = 'queued', proof = ?, start_score = ?, claimed_score = ?, claimed_end = ?, "
        "virus_level = ?, speed = ?, six = ?, submitted_at = ? WHERE run_id = ? AND n = ?",
        {ToBase64(*bytes), header->startScore, header->endScore, int64_t{header->end}, int64_t{header->virusLevel},
         int64_t{header->speed}, int64_t{header->sixColours ? 1 : 0}, now, runId, int64_t{level}});
    // Must follow the update, since it reads the claims of the queued rows, this one now among
    // them.
    RecomputePending(*conn, owner->uid);
    tx.Commit();
    // Called after the commit, so whatever it wakes can already find the queued row.
    if (onQueued_) onQueued_();
    reply = JsonReply({{"runId", runId}, {"level", level}, {"state", "queued"}});
    reply.status = 202;
    return reply;
}

Reply RunService::Describe(const ApiRequest& req, const std::string& runId) {
    auto conn = ctx_.db.Acquire();
    Reply reply;
    auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
    if (!owner) return reply;
    Transaction tx(*conn, TxKind::Read);
    if (conn->Query("SELECT 1 FROM runs WHERE id = ? AND uid = ?", {runId, owner->uid}).empty()) return NoRun();
    auto rows = conn->Query(
        "SELECT n, state, claimed_score, verified_score, reason FROM run_levels WHERE run_id = ? ORDER BY n", {runId});
    tx.Commit();
    nlohmann::json levels = nlohmann::json::array();
    for (const auto& r : rows) {
        nlohmann::json l = {{"level", r.Int(0)}, {"state", r.Text(1)}};
        // An issued level has had no proof, so there is no claim to show. A verified score comes
        // with acceptance and a reason with refusal.
        if (r.Text(1) != "issued") l["claimedScore"] = r.Int(2);
        if (!r.IsNull(3)) l["verifiedScore"] = r.Int(3);
        if (!r.IsNull(4)) l["reason"] = r.Text(4);
        levels.push_back(std::move(l));
    }
    return JsonReply({{"runId", runId}, {"levels", std::move(levels)}});
}

// Picks the earliest submitted queued level whose lease is free or has run out. A level above 1
// waits until the one before it is decided, since it is checked against that result. A refused
// predecessor counts as decided, so a refusal travels down the levels already queued behind it. On
// PostgreSQL only l is locked, as FOR UPDATE is not allowed on the nullable side of a LEFT JOIN.
std::optional<LeasedProof> RunService::Lease(const std::string& worker) {
    auto conn = ctx_.db.Acquire();
    const int64_t now = ctx_.clock.NowMs();
    Transaction tx(*conn, TxKind::Write);
    // Several servers on one PostgreSQL: each skips the rows another is taking.
    const std::string sql = std::string(
        "SELECT l.run_id, l.n, l.proof, l.start_score, l.claimed_score, l.virus_level, l.speed, l.six, l.attempts, "
        "r.uid, p.state, p.verified_score, p.next_level, p.next_speed, p.six "
        "FROM run_levels l JOIN runs r ON r.id = l.run_id "
        "LEFT JOIN run_levels p ON p.run_id = l.run_id AND p.n = l.n - 1 "
        "WHERE l.state = 'queued' AND l.lease_until <= ? AND (l.n = 1 OR p.state IN ('accepted', 'refused')) "
        "ORDER BY l.submitted_at, l.run_id, l.n LIMIT 1") +
        (ctx_.db.dialect() == Dialect::Postgres ? " FOR UPDATE OF l SKIP LOCKED" : "");
    auto rows = conn->Query(sql, {now});
    if (rows.empty()) return std::nullopt;
    const SqlRow& r = rows[0];
    LeasedProof p;
    p.runId = r.Text(0);
    p.level = static_cast<int>(r.Int(1));
    p.proof = FromBase64(r.Text(2)).value_or("");
    p.startScore = r.Int(3);
    p.claimedScore = r.Int(4);
    p.virusLevel = static_cast<int>(r.Int(5));
    p.speed = static_cast<int>(r.Int(6));
    p.sixColours = static_cast<int>(r.Int(7));
    // Includes the present lease, to match the attempts + 1 stored below.
    p.attempts = static_cast<int>(r.Int(8)) + 1;
    p.uid = r.Text(9);
    // Level 1 has no level before it, so the join leaves these columns null. After a refused level
    // the verified score is null and becomes 0.
    if (!r.IsNull(10)) {
        p.previousState = r.Text(10);
        p.previousScore = r.IsNull(11) ? 0 : r.Int(11);
        p.previousNextLevel = r.IsNull(12) ? 0 : static_cast<int>(r.Int(12));
        p.previousNextSpeed = r.IsNull(13) ? 1 : static_cast<int>(r.Int(13));
        p.previousSix = static_cast<int>(r.Int(14));
    }
    // The attempt is stored before the replay begins, so a worker that dies during it has still
    // used one up. Once the lease runs out, the level can be taken again.
    conn->Exec("UPDATE run_levels SET lease_owner = ?, lease_until = ?, attempts = attempts + 1 WHERE run_id = ? AND n = ?",
               {worker, now + ctx_.options.verifier.leaseMs, p.runId, int64_t{p.level}});
    tx.Commit();
    return p;
}

// Gives a level back without a verdict. A lease_until of 0 makes it available at once, and counted
// = false takes back the attempt that Lease added, so 1 becomes 0 again. Nothing changes if
// another worker holds the lease by now or the level has been decided.
void RunService::Release(const LeasedProof& p, const std::string& worker, bool counted) {
    auto conn = ctx_.db.Acquire();
    Transaction tx(*conn, TxKind::Write);
    conn->Exec(std::string("UPDATE run_levels SET lease_owner = NULL, lease_until = 0") +
                   (counted ? "" : ", attempts = attempts - 1") +
                   " WHERE run_id = ? AND n = ? AND lease_owner = ? AND state = 'queued'",
               {p.runId, int64_t{p.level}, worker});
    tx.Commit();
}

// Settles a leased level from its stored figures alone, without running the proof. A result
// carries the reason for refusal; nullopt means the level has to be replayed.
std::optional<ProofVerdict> RunService::RefuseUnreplayed(const LeasedProof& p, int maxAttempts) {
    ProofVerdict v;
    // With maxAttempts 3, leases 1 to 3 go on and the fourth ends here.
    if (p.attempts > maxAttempts) {
        v.reason = "the verifier crashed on this proof " + std::to_string(maxAttempts) +
                   " times (a replay past the memory limit ends so)";
    } else if (p.level > 1 && p.previousState == "refused") {
        // Tested before the scores: a refused level leaves previousScore at 0, so the next branch
        // would blame the score chain and hide the real cause.
        v.reason = "the run's previous level was refused";
    } else if (p.startScore != (p.level == 1 ? 0 : p.previousScore)) {
        // The match is exact: after a level verified at 4200, only a start score of 4200 passes.
        v.reason = p.level == 1 ? "the start score " + std::to_string(p.startScore) + " does not chain: a run starts at 0"
                                : "the start score " + std::to_string(p.startScore) +
                                      " does not chain: the run's previous level ended at " +
                                      std::to_string(p.previousScore);
    } else if (p.level > 1 && (p.virusLevel != p.previousNextLevel || p.speed != p.previousNextSpeed ||
                               p.sixColours != p.previousSix)) {
        // Level 1 brings its own settings. Later levels must use the virus level and speed that
        // the previous verdict gave, and keep the same colours.
        v.reason = "the level's settings do not follow the run's previous level";
    } else {
        return std::nullopt;
    }
    return v;
}

// Stores a verdict and returns whether it counted. The update matches only while the level is
// queued and leased to this worker. The lease's expiry is not tested, so a late verdict still
// counts if nobody else has taken the level. An accepted proof is kept, since BestRun serves it; a
// refused one is cleared.
bool RunService::Decide(const LeasedProof& p, const std::string& worker, const ProofVerdict& v) {
    auto conn = ctx_.db.Acquire();
    Transaction tx(*conn, TxKind::Write);
    conn->LockForTransaction(LockKeyFor("users/" + p.uid), false);
    // The verified score on acceptance, the reason on refusal (no NULL parameters: not every backend binds them).
    const int64_t changed = conn->Exec(
        std::string("UPDATE run_levels SET state = ?, ") +
            (v.accepted ? "verified_score = ?, " : "reason = ?, ") +
            "next_level = ?, next_speed = ?, decided_at = ?, lease_owner = NULL" + (v.accepted ? " " : ", proof = NULL ") +
            "WHERE run_id = ? AND n = ? AND state = 'queued' AND lease_owner = ?",
        {std::string(v.accepted ? "accepted" : "refused"), v.accepted ? SqlValue(v.score) : SqlValue(v.reason),
         int64_t{v.nextVirusLevel}, int64_t{v.nextSpeed}, ctx_.clock.NowMs(), p.runId, int64_t{p.level}, worker});
    if (changed == 0) return false;  // the lease went to another worker: its verdict counts
    // The account can be gone by the time the verdict comes; the level is still decided, but no
    // user fields are written.
    const bool accountExists = !conn->Query("SELECT 1 FROM accounts WHERE uid = ?", {p.uid}).empty();
    if (accountExists) {
        // The high score is raised before RecomputePending, which compares the queued claims with
        // it. An equal score writes nothing.
        if (v.accepted && ctx_.options.scores == ScoreMode::Verified && v.score > HighScoreOf(*conn, p.uid))
            SetServiceField(*conn, p.uid, "HighScore", v.score);
        RecomputePending(*conn, p.uid);
    }
    tx.Commit();
    return true;
}

// On a tie the level decided first wins. The result is empty if no accepted level ended at exactly
// this score.
std::string RunService::BestRunId(SqlConnection& conn, const std::string& uid, int64_t highScore) {
    // `HighScore` only ever rises, so the first verdict that reached it is the one that wrote it.
    auto rows = conn.Query(
        "SELECT l.run_id FROM run_levels l JOIN runs r ON r.id = l.run_id "
        "WHERE r.uid = ? AND l.state = 'accepted' AND l.verified_score = ? ORDER BY l.decided_at, l.run_id LIMIT 1",
        {uid, highScore});
    return rows.empty() ? "" : rows[0].Text(0);
}

// Clears the proofs of older runs but keeps their rows and scores. The best run is spared, and so
// are the newest kRunsKeepingProofs - 1 runs besides the new one: were the constant 5, four
// earlier runs would keep theirs. The new run needs no exception, as it has no accepted level yet.
// Queued proofs are left alone because they are still to be replayed.
void RunService::DropOldProofs(SqlConnection& conn, const std::string& uid, const std::string& newRun) {
    const std::string best = BestRunId(conn, uid, HighScoreOf(conn, uid));
    conn.Exec(
        "UPDATE run_levels SET proof = NULL WHERE state = 'accepted' AND proof IS NOT NULL AND run_id IN "
        "(SELECT id FROM runs WHERE uid = ? AND id <> ? AND id NOT IN "
        "(SELECT id FROM runs WHERE uid = ? AND id <> ? ORDER BY created_at DESC, id DESC LIMIT ?))",
        {uid, best, uid, newRun, int64_t{kRunsKeepingProofs - 1}});
}

// Answers in pages: from is the first level wanted, and the kNext field, when present, is the from
// of the following request.
Reply RunService::BestRun(const std::string& uid, int from, const std::string& remoteAddress) {
    auto conn = ctx_.db.Acquire();
    // An answer is up to 1 MiB of proofs read for nobody in particular: one
    // address asking without end is held to its share. A refused ask rolls
    // back and is not counted.
    if (const int limit = ctx_.options.watchesPerClient; limit > 0) {
        // The enclosing block ends this transaction before the read one starts on the same
        // connection. Once committed, the request counts even if there turns out to be nothing to
        // watch.
        Transaction count(*conn, TxKind::Write);
        const int64_t now = ctx_.clock.NowMs();
        const AttemptCount c =
            ctx_.limiter.Count(*conn, "watch-from:" + remoteAddress, ctx_.options.perClientWindowMs, now);
        if (c.count > limit) {
            // Rounds up to whole minutes: 61000 ms left gives 120999 / 60000 = 2. The floor of 1
            // covers a window that is just ending.
            const int64_t minutes = std::max<int64_t>(1, (c.windowEnds - now + 59999) / 60000);
            return ErrorReply(429, auth_error::kTooManyRequests,
                              std::string(auth_error::kTooManyRequestsText) + " Try again in " +
                                  std::to_string(minutes) + (minutes == 1 ? " minute." : " minutes."));
        }
        count.Commit();
    }
    Transaction tx(*conn, TxKind::Read);
    // Listed: an account whose record holds a verified best (a removed score,
    // a deleted account or a board reset leaves nothing to watch).
    const int64_t best = conn->Query("SELECT 1 FROM accounts WHERE uid = ?", {uid}).empty() ? 0 : HighScoreOf(*conn, uid);
    // HighScoreOf gives 0 for a missing score, so 0 means there is nothing to look for.
    const std::string run = best > 0 ? BestRunId(*conn, uid, best) : "";
    if (run.empty()) return ErrorReply(404, de::kFailure, de::kNoVerifiedRunText);
    // The run up to its last level at that score (a lost last level included: it is how the game ended).
    auto last = conn->Query("SELECT MAX(n) FROM run_levels WHERE run_id = ? AND state = 'accepted' AND verified_score = ?",
                            {run, best});
    // If level 5 was completed at 9000 and level 6 was lost without adding to it, both match and
    // the run is shown up to 6.
    const int64_t lastLevel = last[0].Int(0);
    if (from > lastLevel) return ErrorReply(404, de::kFailure, de::kNoSuchLevelText);
    auto rows = conn->Query(
        "SELECT n, state, verified_score, proof FROM run_levels WHERE run_id = ? AND n >= ? AND n <= ? ORDER BY n LIMIT ?",
        {run, int64_t{from}, lastLevel, int64_t{rf::kMaxBestLevelsPerAnswer}});
    tx.Commit();
    nlohmann::json levels = nlohmann::json::array();
    size_t bytes = 0;
    // The level number the coming row must have, so a gap in the run is noticed at once.
    int64_t next = from;
    for (const SqlRow& r : rows) {
        // Every level of a verified run before its best was accepted; one
        // without its proof was dropped (a run resumed after newer ones).
        if (r.Int(0) != next || r.Text(1) != "accepted" || r.IsNull(3))
            return ErrorReply(404, de::kFailure, "The proofs of this player's best game are no longer kept");
        const std::string proof = r.Text(3);
        // The first level goes in whatever its size, or a large one would block paging for good.
        // The sizes are those of the Base64 text. After a break, next still names the level left
        // out.
        if (!levels.empty() && bytes + proof.size() > rf::kMaxBestProofTextBytes) break;
        bytes += proof.size();
        levels.push_back({{rf::kLevel, r.Int(0)}, {rf::kScore, r.Int(2)}, {rf::kProof, proof}});
        ++next;
    }
    nlohmann::json out = {{rf::kUid, uid}, {rf::kRunId, run}, {rf::kScore, best}, {rf::kLevels, std::move(levels)}};
    // With levels 1 and 2 sent out of 5, kNext is 3; after the last level the field is absent.
    if (next <= lastLevel) out[rf::kNext] = next;
    return JsonReply(std::move(out));
}

// A missing or non-integer value reads as 0, so a player's first positive score counts as higher.
int64_t RunService::HighScoreOf(SqlConnection& conn, const std::string& uid) {
    const nlohmann::json v = TreeStore::Read(conn, Path{{"users", uid, "HighScore"}});
    return v.is_number_integer() ? v.get<int64_t>() : 0;
}

// Writes the field and then tells the scoreboard index, both on the caller's connection and so
// within its transaction.
void RunService::SetServiceField(SqlConnection& conn, const std::string& uid, const char* field,
                                 const nlohmann::json& value) {
    const Path path{{"users", uid, field}};
    TreeStore::Write(conn, path, value);
    index_.AfterWrite(conn, path, value);
}

// Works the pending claim out afresh from the queued rows, so it does not matter in which order
// proofs arrive and verdicts fall. Call it after changing a row's state or the high score, in the
// same transaction.
void RunService::RecomputePending(SqlConnection& conn, const std::string& uid) {
    if (ctx_.options.scores != ScoreMode::Verified) return;
    auto rows = conn.Query(
        "SELECT MAX(l.claimed_score) FROM run_levels l JOIN runs r ON r.id = l.run_id WHERE r.uid = ? AND l.state = 'queued'",
        {uid});
    // MAX over no rows is null; -1 then stands below any real claim, as those start at 0.
    const int64_t claim = rows.empty() || rows[0].IsNull(0) ? -1 : rows[0].Int(0);
    const Path path{{"users", uid, kPendingField}};
    const nlohmann::json now = TreeStore::Read(conn, path);
    // Queued claims of 3000 and 5000 over a high score of 4000 give 5000; over 5000 they give
    // null, since nothing waiting would beat it. The field is written only if it differs.
    const nlohmann::json want = claim > HighScoreOf(conn, uid) ? nlohmann::json(claim) : nlohmann::json();
    if (now != want) TreeStore::Write(conn, path, want);
}

}  // namespace cloud
