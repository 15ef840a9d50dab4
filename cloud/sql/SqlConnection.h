#pragma once
// One connection to the store. SQL is written once, with `?` placeholders, in the
// dialect both SQLite and PostgreSQL accept; the backend adapts placeholders.
// A connection is used by one thread at a time (the pool hands it out).
#include <functional>
#include <string_view>
#include <vector>

#include "cloud/sql/SqlValue.h"
#include "cloud/sql/StoreSpace.h"

namespace cloud {

enum class TxKind {
    Read,   // a consistent snapshot for several statements
    Write,  // serialised against other writers where the backend needs it
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;

    virtual SqlRows Query(std::string_view sql, const SqlArgs& args = {}) = 0;
    // Hands over the rows one at a time; a backend that can stream holds only
    // one of them at once (this default collects them all first).
    virtual void QueryEach(std::string_view sql, const SqlArgs& args, const std::function<void(const SqlRow&)>& each) {
        for (const auto& row : Query(sql, args)) each(row);
    }
    // Returns the number of rows changed.
    virtual int64_t Exec(std::string_view sql, const SqlArgs& args = {}) = 0;

    virtual void Begin(TxKind kind) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    // A lock held until the transaction ends, shared or exclusive, across every
    // service instance on the same store. Backends with a single writer at a
    // time need none.
    virtual void LockForTransaction(int64_t key, bool shared) = 0;

    // Runs `fn` once the open transaction has committed (never when it rolls
    // back), on backends whose commits others hear of (PostgreSQL).
    void OnCommit(std::function<void()> fn) { onCommit_.push_back(std::move(fn)); }

    // Where a write that fails for want of space is reported (the store's).
    void ReportSpaceTo(StoreSpace* space) { space_ = space; }

protected:
    void Committed(bool done) {
        auto fns = std::move(onCommit_);
        onCommit_.clear();
        if (done)
            for (auto& fn : fns) fn();
    }
    void OutOfSpace(const std::string& cause) const {
        if (space_) space_->Full(cause);
    }

private:
    StoreSpace* space_ = nullptr;
    std::vector<std::function<void()>> onCommit_;
};

}  // namespace cloud
