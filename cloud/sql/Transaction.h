#pragma once
// Scoped transaction: rolls back unless Commit() was reached, so an exception
// or an early error answer never leaves half a write behind.
#include "cloud/sql/SqlConnection.h"

namespace cloud {

class Transaction {
public:
    Transaction(SqlConnection& conn, TxKind kind) : conn_(conn) { conn_.Begin(kind); }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction() {
        if (open_) {
            try {
                conn_.Rollback();
            } catch (...) {
                // The connection reports the failure on its next use.
            }
        }
    }
    void Commit() {
        conn_.Commit();
        open_ = false;
    }

private:
    SqlConnection& conn_;
    bool open_ = true;
};

}  // namespace cloud
