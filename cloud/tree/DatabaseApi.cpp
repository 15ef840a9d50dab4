#include "cloud/tree/DatabaseApi.h"

#include <algorithm>

#include "cloud/auth/Authenticator.h"
#include "cloud/runs/ServiceFields.h"
#include "cloud/sql/Transaction.h"
#include "cloud/tree/DbErrors.h"
#include "cloud/tree/TreeStore.h"
#include "cloud/tree/ValueOrder.h"
#include "cloud/tree/ValueRules.h"

namespace cloud {
namespace de = db_error;

int64_t LockKeyFor(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return static_cast<int64_t>(h >> 1);
}

DatabaseApi::DatabaseApi(ServiceContext& ctx)
    : ctx_(ctx),
      rules_(ctx.options.publicFields),
      readBudget_(ctx.options.readBudgetBytes),
      index_("users", "HighScore", ctx.db.dialect(), ctx.options.publicFields) {
    index_.FollowNotices(ctx.db.Listen(kLogChannel));
}

Reply DatabaseApi::Get(const ApiRequest& req, const Path& path, const std::optional<std::string>& orderBy) {
    TreeStore::LeafFilter filter;
    {
        auto conn = ctx_.db.Acquire();
        Reply reply;
        auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
        if (!owner) return reply;
        auto access = rules_.Read(path, owner->uid);
        if (access == ReadAccess::Denied) return ErrorReply(403, de::kPermissionDenied, de::kPermissionDeniedText);
        if (access == ReadAccess::PublicOnly) filter = rules_.PublicFilter(path);
        // A player reads their own record where they write it.
        if (path.Depth() >= 2 && path.keys[1] == owner->uid) return ReadTree(*conn, path, filter, orderBy);
    }
    // Other players' public fields may come from a replica.
    return ctx_.StaleRead([&](SqlDatabase& db) {
        auto conn = db.Acquire();
        return ReadTree(*conn, path, filter, orderBy);
    });
}

Reply DatabaseApi::ReadTree(SqlConnection& conn, const Path& path, const TreeStore::LeafFilter& filter,
                            const std::optional<std::string>& orderBy) {
    Transaction tx(conn, TxKind::Read);
    // Measured in the same snapshot as the read, without loading a row.
    const auto& o = ctx_.options;
    const auto size = TreeStore::Measure(conn, path, o.maxReadLeaves, ctx_.db.dialect() == Dialect::Postgres);
    // A single value needs no check: the body limit bounded it when it was written.
    if (size.leaves > 1 && (size.leaves > o.maxReadLeaves || size.bytes > o.maxReadBytes))
        return ErrorReply(400, de::kFailure,
                          "Too much data for one read (at most " + std::to_string(o.maxReadLeaves) + " values and " +
                              std::to_string(o.maxReadBytes / 1024) + " KiB); read a part of it, or the scoreboard");
    std::shared_ptr<void> hold;
    if (const size_t cost = ReadBudget::Estimate(size.leaves, size.bytes); cost >= o.readBudgetFrom)
        hold = readBudget_.Reserve(cost);
    if (!orderBy) {
        auto value = TreeStore::Read(conn, path, filter);
        tx.Commit();
        Reply r = JsonReply(std::move(value));
        r.hold = std::move(hold);
        return r;
    }
    auto children = TreeStore::ReadChildren(conn, path, filter);
    tx.Commit();
    std::vector<std::pair<OrderKey, size_t>> order;
    order.reserve(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const auto& v = children[i].second;
        static const nlohmann::json kNull;
        const nlohmann::json& sortValue = v.is_object() && v.contains(*orderBy) ? v[*orderBy] : kNull;
        order.emplace_back(MakeOrderKey(children[i].first, sortValue), i);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return OrderLess(a.first, b.first); });
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [key, i] : order)
        list.push_back({{"key", children[i].first}, {"value", std::move(children[i].second)}});
    Reply r = JsonReply(std::move(list));
    r.hold = std::move(hold);
    return r;
}

Reply DatabaseApi::Put(const ApiRequest& req, const Path& path, const nlohmann::json& value) {
    return Write(req, path, value);
}

Reply DatabaseApi::Delete(const ApiRequest& req, const Path& path) { return Write(req, path, nullptr); }

Reply DatabaseApi::Write(const ApiRequest& req, const Path& path, const nlohmann::json& value) {
    auto conn = ctx_.db.Acquire();
    Reply reply;
    auto owner = AuthenticateOrRespond(ctx_, *conn, req, reply);
    if (!owner) return reply;
    if (!rules_.CanWrite(path, owner->uid)) return ErrorReply(403, de::kPermissionDenied, de::kPermissionDeniedText);
    std::string error;
    auto stored = NormalizeValue(value, path.Depth(), ctx_.options.values, error);
    if (!stored) return ErrorReply(400, de::kInvalidValue, "Invalid value: " + error);
    if (auto why = PublicFieldProblem(path.keys, *stored, ctx_.options.values))
        return ErrorReply(400, de::kInvalidValue, "Invalid value: " + *why);
    if (auto refused = ServiceFieldWriteOrRespond(ctx_.options.scores, path, *stored)) return *refused;

    Transaction tx(*conn, TxKind::Write);
    // Writers of one record queue behind each other on every instance, so two
    // overlapping writes never interleave their leaves.
    conn->LockForTransaction(LockKeyFor(path.keys[0] + "/" + path.keys[1]), false);
    KeepServiceFields(ctx_.options.scores, *conn, path, *stored);
    TreeStore::Write(*conn, path, *stored);
    if (!stored->is_null() && RecordBytes(*conn, path) > ctx_.options.values.maxRecordBytes)
        return ErrorReply(400, de::kInvalidValue,
                          "Invalid value: the record would pass its storage quota of " +
                              std::to_string(ctx_.options.values.maxRecordBytes / 1024) + " KiB");  // rolls back
    index_.AfterWrite(*conn, path, *stored);
    tx.Commit();
    return JsonReply(std::move(*stored));
}

void DatabaseApi::RemoveRecord(SqlConnection& conn, const std::string& uid) {
    if (KeyProblem(uid)) return;
    const Path record{{index_.parent(), uid}};
    conn.LockForTransaction(LockKeyFor(record.keys[0] + "/" + record.keys[1]), false);
    TreeStore::Write(conn, record, nullptr);
    index_.AfterWrite(conn, record, nullptr);
}

size_t DatabaseApi::RecordBytes(SqlConnection& conn, const Path& path) {
    const std::string record = Path{{path.keys[0], path.keys[1]}}.Joined();
    auto range = DescendantRange(record);
    const char* sql = ctx_.db.dialect() == Dialect::Postgres
                          ? "SELECT COALESCE(SUM(octet_length(path) + octet_length(value)), 0) FROM nodes "
                            "WHERE path = ? OR (path >= ? AND path < ?)"
                          : "SELECT COALESCE(SUM(length(CAST(path AS BLOB)) + length(CAST(value AS BLOB))), 0) FROM nodes "
                            "WHERE path = ? OR (path >= ? AND path < ?)";
    auto rows = conn.Query(sql, {record, range.lo, range.hi});
    return rows.empty() ? 0 : static_cast<size_t>(rows[0].Int(0));
}

nlohmann::json DatabaseApi::PublicRecord(SqlConnection& conn, const std::string& key) {
    // Only the public fields' own rows: a record's other leaves (a save, or
    // thousands of anything) cost a scoreboard row nothing.
    return TreeStore::ReadNamedChildren(conn, Path{{index_.parent(), key}}, ctx_.options.publicFields);
}

std::string DatabaseApi::PublicRecordText(SqlConnection& conn, const std::string& key) {
    return PublicRecord(conn, key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Players kept at most: the listed ones (a top list has at most 100) and the
// readers asking for their own position.
constexpr size_t kMaxListedRows = 4096;

std::string JsonText(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// {"key":K,"position":N,"value":V}, as the JSON library would write it.
void AppendRow(std::string& out, const std::string& key, int64_t position, const std::string& value) {
    out += "{\"key\":";
    out += JsonText(key);
    out += ",\"position\":";
    out += std::to_string(position);
    out += ",\"value\":";
    out += value;
    out += '}';
}

}  // namespace

// The board's answer text from its standing and each listed row's public fields.
static Reply BoardReply(const Standing& standing, const std::vector<std::shared_ptr<const std::string>>& rows,
                        const std::shared_ptr<const std::string>& user) {
    std::string out = "{\"count\":" + std::to_string(standing.count) + ",\"top\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        AppendRow(out, standing.top[i].key, standing.top[i].position, *rows[i]);
    }
    out += "],\"user\":";
    if (standing.user) AppendRow(out, standing.user->key, standing.user->position, *user);
    else out += "null";
    out += '}';
    Reply r;
    r.raw = std::move(out);
    return r;
}

Reply DatabaseApi::Scoreboard(const ApiRequest& req, const std::string& orderBy, size_t top, const std::string& userKey) {
    if (orderBy != index_.orderBy())
        return ErrorReply(400, de::kIndexNotDefined, "Index not defined: the scoreboard orders by \"" + index_.orderBy() + "\"");
    // The sign-in check is the token's signature. Where the store's notices
    // say the index's change log has not moved, and the rows are kept, the
    // answer asks the store nothing. Otherwise the look at the log and the
    // rows read below share one read transaction on the primary (the index
    // only ever moves forward along its log), unless the log moved: the
    // replay then runs in transactions of its own.
    std::optional<ConnectionLease> conn(ctx_.db.Acquire());
    SqlConnection& c = **conn;
    const auto heard = index_.Heard();  // before any snapshot below
    std::optional<Transaction> tx;
    Standing standing;
    {
        Reply reply;
        if (!AuthenticateOrRespond(ctx_, c, req, reply)) return reply;
        auto snap = index_.CurrentIfUnmoved();
        if (!snap) {
            tx.emplace(c, TxKind::Read);
            snap = index_.CurrentIfFresh(c, heard);
            if (!snap) {
                tx->Commit();
                tx.reset();
                snap = index_.Fresh(c);
            }
        }
        standing = ScoreboardIndex::Read(std::move(snap), top, userKey);
    }
    const IndexSnapshot& version = *standing.version;

    using Text = std::shared_ptr<const std::string>;
    std::vector<Text> rows(standing.top.size());
    Text user;
    uint64_t seen = 0;
    {
        std::lock_guard lock(listed_.mutex);
        // Only forward: a reader still on an older version leaves the rows alone.
        if (version.replayNo > listed_.version) {
            if (listed_.version != 0 && version.basedOn == listed_.version) {
                for (const auto& key : version.touched) listed_.text.erase(key);
            } else {
                listed_.text.clear();  // versions in between went by unseen
            }
            listed_.version = version.replayNo;
        }
        seen = listed_.version;
        for (size_t i = 0; i < rows.size(); ++i)
            if (auto it = listed_.text.find(standing.top[i].key); it != listed_.text.end()) rows[i] = it->second;
        if (standing.user)
            if (auto it = listed_.text.find(standing.user->key); it != listed_.text.end()) user = it->second;
    }

    // The missing listed rows come from the primary, in the snapshot that
    // found the version current or a later one: they hold every change it
    // holds, so they stay right until a later version names their player. A
    // replica's may be older than that.
    std::vector<std::pair<std::string, Text>> fetched;
    const bool userFromPrimary = standing.user && !user && !ctx_.replicas;
    if (userFromPrimary || std::find(rows.begin(), rows.end(), nullptr) != rows.end()) {
        if (!tx) tx.emplace(c, TxKind::Read);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]) continue;
            rows[i] = std::make_shared<const std::string>(PublicRecordText(c, standing.top[i].key));
            fetched.emplace_back(standing.top[i].key, rows[i]);
        }
        if (userFromPrimary) {
            for (size_t i = 0; i < rows.size() && !user; ++i)
                if (standing.top[i].key == standing.user->key) user = rows[i];
            if (!user) {
                user = std::make_shared<const std::string>(PublicRecordText(c, standing.user->key));
                fetched.emplace_back(standing.user->key, user);  // the log names this player too when it changes
            }
        }
    }
    if (tx) tx->Commit();
    if (!fetched.empty()) {
        std::lock_guard lock(listed_.mutex);
        // A version that came in since may name a player read above before
        // that player's change: keep nothing then.
        if (listed_.version == seen) {
            if (listed_.text.size() + fetched.size() > kMaxListedRows) listed_.text.clear();
            for (auto& [key, text] : fetched) listed_.text.insert_or_assign(std::move(key), std::move(text));
        }
    }
    tx.reset();
    conn.reset();
    if (standing.user && !user) {
        // Someone not listed: a little stale is fine, a replica's will do.
        user = ctx_.StaleRead([&](SqlDatabase& db) {
            auto replica = db.Acquire();
            Transaction read(*replica, TxKind::Read);
            auto text = std::make_shared<const std::string>(PublicRecordText(*replica, standing.user->key));
            read.Commit();
            return text;
        });
    }

    return BoardReply(standing, rows, user);
}

std::optional<Reply> DatabaseApi::KeptScoreboard(const ApiRequest& req, const std::string& orderBy, size_t top,
                                                 const std::string& userKey) {
    if (orderBy != index_.orderBy()) return std::nullopt;
    TokenOwner owner;
    if (!ctx_.tokens.CheckKeptIdToken(req.bearer, ctx_.clock.NowMs(), owner)) return std::nullopt;
    auto snap = index_.CurrentIfUnmoved();
    if (!snap) return std::nullopt;
    Standing standing = ScoreboardIndex::Read(std::move(snap), top, userKey);
    std::vector<std::shared_ptr<const std::string>> rows(standing.top.size());
    std::shared_ptr<const std::string> user;
    {
        std::lock_guard lock(listed_.mutex);
        // Rows kept for this very version only; moving them on is the full path's work.
        if (listed_.version != standing.version->replayNo) return std::nullopt;
        for (size_t i = 0; i < rows.size(); ++i) {
            auto it = listed_.text.find(standing.top[i].key);
            if (it == listed_.text.end()) return std::nullopt;
            rows[i] = it->second;
        }
        if (standing.user) {
            auto it = listed_.text.find(standing.user->key);
            if (it == listed_.text.end()) return std::nullopt;
            user = it->second;
        }
    }
    return BoardReply(standing, rows, user);
}

}  // namespace cloud
