#include "cloud/sql/SqlDatabase.h"

#include "cloud/sql/Transaction.h"

namespace cloud {

// The probe's row is written and deleted again: it needs room of its own,
// and leaves none taken. Any failure (no room yet, or no store) means not yet.
bool SqlDatabase::WritesWork() {
    if (!space_.full()) return true;
    // Letters no store can compress away.
    static const std::string kFiller = [] {
        std::string f(256 * 1024, 'a');
        uint32_t x = 2463534242u;
        for (char& c : f) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>('a' + x % 26);
        }
        return f;
    }();
    try {
        auto conn = Acquire();
        {
            Transaction tx(*conn, TxKind::Write);
            conn->Exec("INSERT INTO store_probe(id, filler) VALUES (2, ?) ON CONFLICT(id) DO UPDATE SET filler = ?",
                       {kFiller, kFiller});
            tx.Commit();
        }
        Transaction tx(*conn, TxKind::Write);
        conn->Exec("DELETE FROM store_probe WHERE id = 2");
        tx.Commit();
    } catch (const std::exception&) {
        return false;
    }
    space_.Recovered();
    return true;
}

}  // namespace cloud
