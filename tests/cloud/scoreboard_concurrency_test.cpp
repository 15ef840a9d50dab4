// The scoreboard index while it is written and read at once, on both stores:
// every version a reader gets is one the store really passed through, ranks
// agree with the order, ties stay in key order, and a replayed index equals
// one loaded afresh. Driven through the index and the store directly, so the
// test controls exactly when each write commits.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "cloud/scoreboard/ScoreboardIndex.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/sql/Transaction.h"
#include "cloud/tree/DatabaseApi.h"
#include "cloud/tree/TreeStore.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using cloud::Path;
using cloud::ScoreboardIndex;
using cloud::SqlConnection;
using cloud::Transaction;
using cloud::TxKind;

class ScoreboardConcurrencyTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (Skipped()) return;
        db_ = cloud::OpenDatabase(spec_, 16);
    }

    std::unique_ptr<ScoreboardIndex> NewIndex() {
        return std::make_unique<ScoreboardIndex>("users", "HighScore", db_->dialect());
    }

    // Writes users/KEY/HighScore (null deletes the record) the way the service does.
    static void SetScore(SqlConnection& conn, ScoreboardIndex& index, const std::string& key,
                         const nlohmann::json& score) {
        Transaction tx(conn, TxKind::Write);
        SetScoreInTransaction(conn, index, key, score);
        tx.Commit();
    }
    static void SetScoreInTransaction(SqlConnection& conn, ScoreboardIndex& index, const std::string& key,
                                      const nlohmann::json& score) {
        conn.LockForTransaction(cloud::LockKeyFor("users/" + key), false);
        const Path path = score.is_null() ? Path{{"users", key}} : Path{{"users", key, "HighScore"}};
        cloud::TreeStore::Write(conn, path, score);
        index.AfterWrite(conn, path, score);
    }

    // Every child from the highest down, as the snapshot has them.
    static std::vector<std::string> Order(const cloud::IndexSnapshot& s) { return s.Top(s.Count()); }

    std::unique_ptr<cloud::SqlDatabase> db_;
};

// The writer moves one player to the top per step (player t % N gets score
// t), so every state the store passes through is a rotation of the players:
// the top row names the step, and the rest must follow it exactly. A version
// made of two states, or ranks from another version, breaks the rotation.
TEST_P(ScoreboardConcurrencyTest, ReadersOnlySeeWholeVersionsWhileAWriterMovesScores) {
    PF_SKIP_WITHOUT_STORE();
    constexpr int kPlayers = 1500;  // several blocks of rows, so a change touches some and not others
    constexpr int kSteps = 400;
    auto index = NewIndex();
    auto key = [](int i) { return "p" + std::to_string(10000 + i); };
    {
        auto conn = db_->Acquire();
        Transaction tx(*conn, TxKind::Write);
        for (int i = 0; i < kPlayers; ++i) SetScoreInTransaction(*conn, *index, key(i), i);
        tx.Commit();
    }
    std::atomic<bool> done{false};
    std::atomic<int> versionsChecked{0};
    std::vector<std::string> failures(4);
    std::vector<std::thread> readers;
    for (size_t r = 0; r < failures.size(); ++r) {
        readers.emplace_back([&, r] {
            auto conn = db_->Acquire();
            int lastTop = -1;
            while (!done && failures[r].empty()) {
                auto snap = index->Fresh(*conn);
                auto order = Order(*snap);
                if (order.size() != kPlayers) {
                    failures[r] = "count " + std::to_string(order.size());
                    break;
                }
                const int top = std::stoi(order[0].substr(1)) - 10000;
                for (int i = 0; i < kPlayers && failures[r].empty(); ++i) {
                    if (order[static_cast<size_t>(i)] != key((top - i + kPlayers) % kPlayers))
                        failures[r] = "row " + std::to_string(i) + " breaks the rotation at " + order[0];
                    else if (i % 97 == 0 && snap->PositionOf(order[static_cast<size_t>(i)]) != i + 1)
                        failures[r] = "rank of row " + std::to_string(i) + " disagrees with the order";
                }
                // Versions only move forward: the top player steps round the ring.
                if (lastTop >= 0 && top != lastTop && (top - lastTop + kPlayers) % kPlayers > kSteps)
                    failures[r] = "went back from " + std::to_string(lastTop) + " to " + std::to_string(top);
                lastTop = top;
                ++versionsChecked;
            }
        });
    }
    {
        auto conn = db_->Acquire();
        for (int t = kPlayers; t < kPlayers + kSteps; ++t) SetScore(*conn, *index, key(t % kPlayers), t);
    }
    done = true;
    for (auto& t : readers) t.join();
    for (const auto& f : failures) EXPECT_EQ(f, "");
    EXPECT_GT(versionsChecked.load(), 0);

    auto conn = db_->Acquire();
    auto last = Order(*index->Fresh(*conn));
    EXPECT_EQ(last[0], key((kPlayers + kSteps - 1) % kPlayers));
    // Replayed step by step or loaded in one go, the index is the same.
    auto fresh = NewIndex();
    EXPECT_EQ(Order(*fresh->Fresh(*conn)), last);
}

// Several writers at once (on PostgreSQL their log entries commit in any
// order), readers all along; at the end every reader's index is the truth.
TEST_P(ScoreboardConcurrencyTest, ConcurrentWritersEndInTheStoresOrder) {
    PF_SKIP_WITHOUT_STORE();
    constexpr int kWriters = 4, kPerWriter = 30, kWrites = 150;
    auto index = NewIndex();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        auto conn = db_->Acquire();
        while (!done) index->Fresh(*conn);
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            std::mt19937 rng(static_cast<unsigned>(w));
            auto conn = db_->Acquire();
            for (int i = 0; i < kWrites; ++i) {
                const std::string k = "w" + std::to_string(w) + "-" + std::to_string(rng() % kPerWriter);
                // Few distinct scores, so ties are many; now and then a record goes.
                nlohmann::json score = rng() % 13 == 0 ? nlohmann::json() : nlohmann::json(rng() % 8);
                SetScore(*conn, *index, k, score);
            }
        });
    }
    for (auto& t : writers) t.join();
    done = true;
    reader.join();

    // The truth: the records in the store, by score and then by key.
    auto conn = db_->Acquire();
    std::vector<cloud::OrderKey> truth;
    for (auto& [k, v] : cloud::TreeStore::ReadChildren(*conn, Path{{"users"}}))
        truth.push_back(cloud::MakeOrderKey(k, v.is_object() && v.contains("HighScore") ? v["HighScore"] : nullptr));
    std::sort(truth.begin(), truth.end(), cloud::OrderLess);
    std::vector<std::string> expected;
    for (auto it = truth.rbegin(); it != truth.rend(); ++it) expected.push_back(it->key);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Order(*index->Fresh(*conn)), expected);
    EXPECT_EQ(Order(*NewIndex()->Fresh(*conn)), expected);
}

// An instance that follows the store's notices, reading while other
// instances write (each through its own index, so only the notices tell the
// reader): once the writes stop and their notices have come in, the reader
// answers the store's order without being made to look again.
TEST_P(ScoreboardConcurrencyTest, AReaderFollowingNoticesEndsInTheStoresOrder) {
    PF_SKIP_WITHOUT_STORE();
    if (GetParam() == "sqlite") GTEST_SKIP() << "SQLite sends no notices";
    constexpr int kWriters = 4, kPerWriter = 20, kWrites = 100;
    auto reader = NewIndex();
    reader->FollowNotices(db_->Listen(cloud::kLogChannel));
    auto heard = [&] {
        for (int i = 0; i < 200 && !reader->Heard(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return reader->Heard().has_value();
    };
    ASSERT_TRUE(heard()) << "the reader listens";
    std::atomic<bool> done{false};
    std::thread reading([&] {
        auto conn = db_->Acquire();
        while (!done) reader->Fresh(*conn);
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            std::mt19937 rng(static_cast<unsigned>(w) + 100);
            auto index = NewIndex();  // another instance
            auto conn = db_->Acquire();
            for (int i = 0; i < kWrites; ++i)
                SetScore(*conn, *index, "n" + std::to_string(w) + "-" + std::to_string(i % kPerWriter),
                         nlohmann::json(rng() % 50));
        });
    }
    for (auto& t : writers) t.join();
    done = true;
    reading.join();

    auto conn = db_->Acquire();
    const auto expected = Order(*NewIndex()->Fresh(*conn));
    ASSERT_EQ(expected.size(), static_cast<size_t>(kWriters * kPerWriter));
    auto answered = Order(*reader->Fresh(*conn));
    for (int i = 0; i < 100 && answered != expected; ++i) {  // the last notices, a moment behind the commits
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        answered = Order(*reader->Fresh(*conn));
    }
    EXPECT_EQ(answered, expected);
    ASSERT_TRUE(reader->Heard()) << "still listening";
    EXPECT_TRUE(reader->CurrentIfUnmoved()) << "and answering without asking the store";
}

// A log entry that commits after a later one has already been replayed.
TEST_P(ScoreboardConcurrencyTest, AnEntryCommittedLateIsStillReplayed) {
    PF_SKIP_WITHOUT_STORE();
    if (GetParam() == "sqlite") GTEST_SKIP() << "SQLite commits one writer at a time";
    auto index = NewIndex();
    auto slow = db_->Acquire();
    auto quick = db_->Acquire();
    auto reader = db_->Acquire();
    SetScore(*quick, *index, "ann", 1);
    SetScore(*quick, *index, "bob", 2);
    ASSERT_EQ(Order(*index->Fresh(*reader)), (std::vector<std::string>{"bob", "ann"}));

    Transaction late(*slow, TxKind::Write);
    SetScoreInTransaction(*slow, *index, "ann", 10);  // takes the lower sequence number
    SetScore(*quick, *index, "cid", 5);               // the higher one commits first
    ASSERT_EQ(Order(*index->Fresh(*reader)), (std::vector<std::string>{"cid", "bob", "ann"}));
    late.Commit();
    EXPECT_EQ(Order(*index->Fresh(*reader)), (std::vector<std::string>{"ann", "cid", "bob"}));
    // The entry stays visible to later replays only until it is below the
    // horizon; nothing is applied twice.
    SetScore(*quick, *index, "bob", 20);
    EXPECT_EQ(Order(*index->Fresh(*reader)), (std::vector<std::string>{"bob", "ann", "cid"}));
}

// Equal scores keep the key order of the hosted database (32-bit integer keys
// first, numerically), through replays and loads alike.
TEST_P(ScoreboardConcurrencyTest, TiesKeepTheKeyOrder) {
    PF_SKIP_WITHOUT_STORE();
    auto index = NewIndex();
    auto conn = db_->Acquire();
    index->Fresh(*conn);  // loaded before the writes, so they arrive by replay
    for (const char* k : {"b", "10", "a", "9", "-3", "A", "2147483648"}) SetScore(*conn, *index, k, 7);
    SetScore(*conn, *index, "low", 3);
    // Highest first: the reverse of the ascending key order.
    const std::vector<std::string> expected = {"b", "a", "A", "2147483648", "10", "9", "-3", "low"};
    EXPECT_EQ(Order(*index->Fresh(*conn)), expected);
    EXPECT_EQ(Order(*NewIndex()->Fresh(*conn)), expected);
    auto snap = index->Fresh(*conn);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(snap->PositionOf(expected[i]), int64_t(i + 1)) << expected[i];
    EXPECT_EQ(snap->PositionOf("nobody"), std::nullopt);
}

PF_STORE_SUITE(ScoreboardConcurrencyTest);

}  // namespace
}  // namespace cloudtest
