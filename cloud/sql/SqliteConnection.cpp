#include "cloud/sql/SqliteConnection.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include "cloud/sql/SqlError.h"
#include "cloud/sql/SqliteDatabase.h"

namespace cloud {

void SqliteConnection::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

namespace {

// SQLite counts every allocation under one process-wide mutex unless told
// not to; with a few dozen readers that mutex is where they all queue.
// Possible only before SQLite starts, so once, before the first connection.
void TurnOffMemoryStatistics() {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // refused harmlessly if SQLite already started
        return true;
    }();
    (void)once;
}

}  // namespace

SqliteConnection::SqliteConnection(const std::filesystem::path& file, std::mutex& writer)
    : writeLock_(writer, std::defer_lock) {
    TurnOffMemoryStatistics();
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqlError(SqlError::Kind::Other, "cannot open " + file.string() + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
    // WAL keeps readers off the writer's back; NORMAL sync survives a crash of
    // the process (the log is complete on disk before a commit returns to the
    // OS), only a power cut may drop the last commits.
    ExecScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;");
}

SqliteConnection::~SqliteConnection() {
    cache_.clear();
    sqlite3_close(db_);
}

void SqliteConnection::Fail(const std::string& what, int rc) const {
    // No room: the disk or a quota is full, or the file may grow no more (a
    // size limit, or the page cap). The write may go through later. A write
    // the system refused counts too, whatever its errno (SQLite does not
    // always keep it): the store takes no writes either way.
    const int os = sqlite3_system_errno(db_);
    const int extended = sqlite3_extended_errcode(db_);
    const bool noSpace = (rc & 0xff) == SQLITE_FULL || extended == SQLITE_IOERR_WRITE ||
                         ((rc & 0xff) == SQLITE_IOERR && (os == ENOSPC || os == EDQUOT || os == EFBIG));
    if (noSpace) {
        const std::string cause = "sqlite " + what + ": " + sqlite3_errmsg(db_) + (os ? std::string(" (") + std::strerror(os) + ")" : "");
        OutOfSpace(cause);
        throw SqlError(SqlError::Kind::Unavailable, cause);
    }
    auto kind = (rc & 0xff) == SQLITE_CONSTRAINT ? SqlError::Kind::Constraint : SqlError::Kind::Other;
    throw SqlError(kind, what + ": " + sqlite3_errmsg(db_));
}

void SqliteConnection::LimitPages(int64_t maxPages) {
    if (maxPages == pageLimit_) return;
    // The largest count SQLite takes is its default: no cap.
    ExecScript("PRAGMA max_page_count = " + std::to_string(maxPages > 0 ? maxPages : 4294967294LL) + ";");
    pageLimit_ = maxPages;
}

void SqliteConnection::ExecScript(const std::string& sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw SqlError(SqlError::Kind::Other, "sqlite: " + msg);
    }
}

sqlite3_stmt* SqliteConnection::Prepare(std::string_view sql, const SqlArgs& args) {
    auto key = std::string(sql);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v3(db_, key.c_str(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                                    &raw, nullptr);
        if (rc != SQLITE_OK) Fail("prepare", rc);
        it = cache_.emplace(key, Stmt(raw)).first;
    }
    sqlite3_stmt* st = it->second.get();
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < args.size(); ++i) {
        int idx = static_cast<int>(i) + 1;
        const auto& a = args[i];
        int rc = SQLITE_OK;
        if (auto n = std::get_if<int64_t>(&a)) {
            rc = sqlite3_bind_int64(st, idx, *n);
        } else if (auto d = std::get_if<double>(&a)) {
            rc = sqlite3_bind_double(st, idx, *d);
        } else if (auto s = std::get_if<std::string>(&a)) {
            rc = sqlite3_bind_text(st, idx, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_null(st, idx);
        }
        if (rc != SQLITE_OK) Fail("bind", rc);
    }
    return st;
}

void SqliteConnection::RefuseIfLost() {
    if (watch_ && !watch_->Intact())
        throw SqlError(SqlError::Kind::Other, "sqlite: the store file was deleted or replaced; writes are refused");
}

SqlRows SqliteConnection::Query(std::string_view sql, const SqlArgs& args) {
    SqlRows rows;
    Step(sql, args, [&](SqlRow& row) { rows.push_back(std::move(row)); });
    return rows;
}

void SqliteConnection::QueryEach(std::string_view sql, const SqlArgs& args,
                                 const std::function<void(const SqlRow&)>& each) {
    Step(sql, args, [&](SqlRow& row) { each(row); });
}

void SqliteConnection::Step(std::string_view sql, const SqlArgs& args, const std::function<void(SqlRow&)>& each) {
    sqlite3_stmt* st = Prepare(sql, args);
    // Inside a write transaction the commit looks once for all its statements
    // (the look is a stat of the file, and it runs under the writer lock).
    if (!writeLock_.owns_lock() && !sqlite3_stmt_readonly(st)) RefuseIfLost();
    // Leaves the statement reset however this ends, so its cached copy can run again.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() { sqlite3_reset(st); }
    } reset{st};
    SqlRow row;
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) Fail("step", rc);
        // The row is filled in place: a text column reuses the string the
        // previous row left there, so streaming a big table allocates almost
        // nothing per row.
        const int n = sqlite3_column_count(st);
        row.cols.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            SqlValue& v = row.cols[static_cast<size_t>(c)];
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: v = int64_t{sqlite3_column_int64(st, c)}; break;
                case SQLITE_FLOAT: v = sqlite3_column_double(st, c); break;
                case SQLITE_NULL: v = std::monostate{}; break;
                default: {
                    auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    const auto bytes = static_cast<size_t>(sqlite3_column_bytes(st, c));
                    if (auto* s = std::get_if<std::string>(&v)) s->assign(text ? text : "", bytes);
                    else v.emplace<std::string>(text ? text : "", bytes);
                }
            }
        }
        each(row);
    }
}

int64_t SqliteConnection::Exec(std::string_view sql, const SqlArgs& args) {
    Query(sql, args);
    return sqlite3_changes64(db_);
}

void SqliteConnection::Begin(TxKind kind) {
    if (kind == TxKind::Write) {
        writeLock_.lock();
        try {
            Exec("BEGIN IMMEDIATE", {});
        } catch (...) {
            writeLock_.unlock();
            throw;
        }
        return;
    }
    Exec("BEGIN", {});
}

void SqliteConnection::Commit() {
    try {
        // A write checked the file when it ran; the commit is what makes it
        // acknowledged, so look once more.
        if (writeLock_.owns_lock()) RefuseIfLost();
        Exec("COMMIT", {});
    } catch (...) {
        Rollback();
        throw;
    }
    if (writeLock_.owns_lock()) writeLock_.unlock();
}

void SqliteConnection::Rollback() {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (writeLock_.owns_lock()) writeLock_.unlock();
}

}  // namespace cloud
