// The PostgreSQL pool when the server drops its connections (a restart, a
// failover, an administrator's kill), and the health and readiness answers
// while the store is away or every worker is stuck.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/PostgresDatabase.h"
#include "cloud/sql/SqlError.h"
#include "cloud/sql/Transaction.h"
#include "support/PgCluster.h"
#include "support/RawConn.h"
#include "support/TestServer.h"
#include "tests/support/TempFolder.h"

namespace cloudtest {
namespace {

using namespace std::chrono_literals;

// A plain libpq session on the test's database, as an administrator would have.
class Admin {
public:
    explicit Admin(const std::string& url) : conn_(PQconnectdb(url.c_str())) {}
    ~Admin() { PQfinish(conn_); }
    bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }
    // The first field of the first row ("" when none); fails the test on an error.
    std::string Run(const std::string& sql) {
        PGresult* r = PQexec(conn_, sql.c_str());
        auto status = PQresultStatus(r);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << sql << ": " << PQerrorMessage(conn_);
        std::string out = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return out;
    }
    // Ends every other session on this database and waits until they are gone
    // (the service's listening connection comes back by itself at once).
    void KillOthers() {
        Run("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
            "WHERE datname = current_database() AND pid <> pg_backend_pid()");
        for (int i = 0; i < 500; ++i) {
            if (Run("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                    "AND pid <> pg_backend_pid() AND application_name <> 'pillfall-notices'") == "0")
                return;
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "sessions still there after being ended";
    }

private:
    PGconn* conn_;
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto url = FreshPostgresDatabase(why);
        if (!url) GTEST_SKIP() << why;
        url_ = *url;
        admin_ = std::make_unique<Admin>(url_);
        ASSERT_TRUE(admin_->ok());
        admin_->Run("CREATE TABLE t(x int)");
    }
    std::string url_;
    std::unique_ptr<Admin> admin_;
};

// Only what cannot have changed anything is sent again: the first statement
// of a lease, when it is a BEGIN or a SELECT. A write, or anything later in
// the lease, fails as the store being away, and the write is not made twice.
TEST_F(PoolTest, AStatementIsRetriedOnlyWhenNothingCanHaveHappened) {
    struct Case {
        const char* what;
        bool beginFirst;  // a statement ran on the lease before the kill
        const char* sql;
        bool succeeds;
    } cases[] = {
        {"a read first on the lease", false, "SELECT count(*) FROM t", true},
        {"a BEGIN first on the lease", false, "BEGIN", true},
        {"a write first on the lease", false, "INSERT INTO t VALUES (1)", false},
        {"a read later in a transaction", true, "SELECT count(*) FROM t", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cloud::PostgresConnection conn(url_);
        conn.StartLease();
        if (c.beginFirst) conn.Begin(cloud::TxKind::Read);
        admin_->KillOthers();
        if (c.succeeds) {
            EXPECT_NO_THROW(conn.Exec(c.sql, {}));
            EXPECT_FALSE(conn.Broken());
        } else {
            try {
                conn.Exec(c.sql, {});
                ADD_FAILURE() << "no error";
            } catch (const cloud::SqlError& e) {
                EXPECT_EQ(e.kind(), cloud::SqlError::Kind::Unavailable) << e.what();
            }
            EXPECT_TRUE(conn.Broken());
        }
    }
    EXPECT_EQ(admin_->Run("SELECT count(*) FROM t"), "0");
}

// Every pooled connection killed while idle: the next burst as large as the
// pool gets fresh ones and no error; each dead one is counted once.
TEST_F(PoolTest, ConnectionsKilledWhileIdleAreReplaced) {
    cloud::PostgresDatabase db(url_, 4);
    auto burst = [&db] {
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        std::atomic<int> inside{0};
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                try {
                    auto conn = db.Acquire();
                    // Held until all four are out, so the pool opens all of them.
                    ++inside;
                    for (int spin = 0; inside < 4 && spin < 500; ++spin) std::this_thread::sleep_for(2ms);
                    cloud::Transaction tx(*conn, cloud::TxKind::Write);
                    conn->Exec("INSERT INTO t VALUES (1)");
                    tx.Commit();
                } catch (const std::exception&) {
                    ++failures;
                }
            });
        for (auto& t : threads) t.join();
        return failures.load();
    };
    ASSERT_EQ(burst(), 0);
    admin_->KillOthers();
    EXPECT_EQ(burst(), 0);
    EXPECT_EQ(db.Replaced(), 4u);
    EXPECT_EQ(admin_->Run("SELECT count(*) FROM t"), "8");
}

// A connection that dies inside a lease is not pooled again.
TEST_F(PoolTest, AConnectionThatFailedIsDropped) {
    cloud::PostgresDatabase db(url_, 1);
    {
        auto conn = db.Acquire();
        cloud::Transaction tx(*conn, cloud::TxKind::Write);
        admin_->KillOthers();
        EXPECT_THROW(conn->Exec("INSERT INTO t VALUES (1)"), cloud::SqlError);
    }
    EXPECT_EQ(db.Replaced(), 1u);
    auto conn = db.Acquire();
    EXPECT_EQ(conn->Query("SELECT count(*) FROM t").at(0).Int(0), 0);
}

// The issue as a player sees it: after the store restarts, the service's
// requests succeed, none fails once per stale connection.
TEST_F(PoolTest, TheServiceAnswersRightAfterItsConnectionsAreKilled) {
    const testsupport::TempFolder scratch("pool");
    const std::filesystem::path folder = scratch.path();
    TestServer s(url_, folder);
    auto user = SignUp(s, "ann@example.com");
    auto burst = [&] {
        std::vector<std::thread> threads;
        std::atomic<int> bad{0};
        for (int i = 0; i < 16; ++i)
            threads.emplace_back([&, i] {
                httplib::Client c("127.0.0.1", s.port());
                auto r = c.Put("/v1/db/users/" + user.uid + "/n" + std::to_string(i),
                               {{"Authorization", "Bearer " + user.idToken}}, "1", "application/json");
                if (!r || r->status != 200) ++bad;
            });
        for (auto& t : threads) t.join();
        return bad.load();
    };
    ASSERT_EQ(burst(), 0);
    admin_->KillOthers();
    EXPECT_EQ(burst(), 0);
}

// The loop answers health and readiness itself: with every worker stuck on a
// lock in the store, both still come back at once.
TEST_F(PoolTest, HealthAndReadinessDoNotWaitForWorkers) {
    const testsupport::TempFolder scratch("busy");
    const std::filesystem::path folder = scratch.path();
    auto serverOptions = TestServer::Small();
    serverOptions.threads = 2;
    TestServer s(url_, folder, TestServer::Cheap(), serverOptions);
    auto user = SignUp(s, "ann@example.com");
    ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + user.uid + "/save", "\"x\"", user.idToken).status, 200);

    admin_->Run("BEGIN");
    admin_->Run("LOCK TABLE nodes IN ACCESS EXCLUSIVE MODE");
    const std::string read = "GET /v1/db/users/" + user.uid + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                             user.idToken + "\r\n\r\n";
    std::vector<std::unique_ptr<RawConn>> stuck;
    for (int i = 0; i < 3; ++i) {  // two on the workers, one queued behind them
        stuck.push_back(std::make_unique<RawConn>(s.port()));
        ASSERT_TRUE(stuck.back()->Send(read));
    }
    const std::string waiting = "SELECT count(*) FROM pg_locks WHERE NOT granted AND database = "
                                "(SELECT oid FROM pg_database WHERE datname = current_database())";
    for (int i = 0; i < 500 && admin_->Run(waiting) != "2"; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(admin_->Run(waiting), "2");

    for (const char* path : {"/v1/health", "/v1/ready"}) {
        RawConn probe(s.port());
        ASSERT_TRUE(probe.Send(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\n\r\n"));
        std::string body;
        // The workers stay stuck until the lock goes below, so an answer
        // at all shows it did not queue for one.
        EXPECT_EQ(probe.ReadAnswer(10'000, &body), 200) << path;
        EXPECT_NE(body.find("status"), std::string::npos) << body;
    }
    admin_->Run("COMMIT");
    for (auto& c : stuck) EXPECT_EQ(c->ReadAnswer(10'000), 200);
}

// Alive is not ready: a store that refuses connections makes the instance
// not ready (503) while it stays healthy, and ready again once it is back.
TEST_F(PoolTest, ReadinessFollowsTheStore) {
    const testsupport::TempFolder scratch("ready");
    const std::filesystem::path folder = scratch.path();
    auto serverOptions = TestServer::Small();
    serverOptions.readyProbeMs = 50;
    serverOptions.readyStaleMs = 300;
    TestServer s(url_, folder, TestServer::Cheap(), serverOptions);
    EXPECT_EQ(s.Call("GET", "/v1/ready").status, 200);
    auto waitFor = [&](int status) {
        for (int i = 0; i < 1000 && s.Call("GET", "/v1/ready").status != status; ++i) std::this_thread::sleep_for(10ms);
        return s.Call("GET", "/v1/ready").status;
    };
    const std::string name = admin_->Run("SELECT current_database()");
    // Only from another database: the cluster's own.
    Admin cluster(url_.substr(0, url_.rfind('/') + 1) + "postgres");
    cluster.Run("ALTER DATABASE " + name + " ALLOW_CONNECTIONS false");
    admin_->KillOthers();
    EXPECT_EQ(waitFor(503), 503);
    EXPECT_EQ(s.Call("GET", "/v1/health").status, 200);
    EXPECT_EQ(s.Call("GET", "/v1/ready").code(), 1);
    // A request that needs the store meanwhile is told it is away, not that it failed.
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "a@example.com"}, {"password", "secret1"}}).status,
              503);
    cluster.Run("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true");
    EXPECT_EQ(waitFor(200), 200);
}

}  // namespace
}  // namespace cloudtest
