// The store's schema versions: a store an earlier build wrote opens, is
// brought up to date and serves what it held; a newer one is refused; a
// failing step leaves the store at the step before; instances starting
// together run each step once. On both stores.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "cloud/sql/Migrations.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/SchemaTooNew.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;

// Takes the last entry's version as the newest, so the tests here rely on the migration list being
// in ascending order and never empty.
int Newest() { return cloud::Migrations().back().version; }

// The two stores list their tables in different catalogues, so the query follows the dialect.
// COUNT(*) yields one row even when nothing matches, so a missing table reads as 0 and row [0] is
// there either way. On PostgreSQL only the current schema counts, not a table of the same name
// elsewhere.
bool HasTable(cloud::SqlDatabase& db, const std::string& table) {
    auto conn = db.Acquire();
    const std::string sql = db.dialect() == cloud::Dialect::Sqlite
                                ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"
                                : "SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename = ?";
    return conn->Query(sql, {table})[0].Int(0) == 1;
}

class MigrationTest : public StoreTest {
protected:
    // This test's store as the fixture's older build left it: a copy of the
    // SQLite file, or the PostgreSQL dump loaded into the fresh database.
    void LoadOlderStore() {
        const std::filesystem::path fixtures = PF_CLOUD_FIXTURES;
        if (GetParam() == "sqlite") {
            // copy_file throws when the target already exists, so the fixture has to be loaded
            // before anything opens the store and creates the file.
            std::filesystem::copy_file(fixtures / "older_store.sqlite", folder_ / "cloud.sqlite");
            return;
        }
        std::ifstream in(fixtures / "older_store.sql");
        std::stringstream text;
        text << in.rdbuf();
        // The connection is a temporary: it is gone at the end of this statement, before the test
        // opens the store through OpenDatabase().
        cloud::PostgresConnection(spec_).ExecScript(text.str());
    }
};

TEST_P(MigrationTest, AStoreAnEarlierBuildWroteOpensUpToDateAndServesTheSameRecords) {
    PF_SKIP_WITHOUT_STORE();
    LoadOlderStore();
    cloud::SchemaReport report;
    {
        // The fixture counts as version 0, so every step in the list runs on it. The enclosing
        // block ends the connection and the database, in that order, before Server() is asked for
        // the same store.
        auto db = cloud::OpenDatabase(spec_, 2, &report);
        EXPECT_EQ(report.from, 0);
        EXPECT_EQ(report.to, Newest());
        auto conn = db->Acquire();
        EXPECT_EQ(cloud::SchemaVersion(*conn), Newest());
    }
    auto& s = Server();
    struct Player {
        const char* email;
        const char* password;
        json record;
        int position;
    };
    // The position is the expected rank by HighScore, highest first: bob's 340 puts him at 1 and
    // ann's 120 puts her at 2.
    const Player players[] = {
        {"ann@example.com", "secret1",
         {{"username", "ann"}, {"HighScore", 120}, {"save", "ANNSAVE"}, {"LastUpdateDate", "2026-12-30"}}, 2},
        {"bob@example.com", "secret2", {{"username", "bob"}, {"HighScore", 340}, {"Levels", {{"1", 3}, {"2", 1}}}}, 1},
    };
    for (const auto& p : players) {
        auto in = s.Post("/v1/accounts:signInWithPassword", {{"email", p.email}, {"password", p.password}});
        ASSERT_EQ(in.status, 200) << in.raw;
        const std::string uid = in.body["localId"], token = in.body["idToken"];
        // The whole record is compared, so a field that a step dropped, added or changed in type
        // fails here, not just a wrong score.
        EXPECT_EQ(s.Call("GET", "/v1/db/users/" + uid, "", token).body, p.record) << p.email;
        auto board = s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + uid, "", token);
        ASSERT_EQ(board.status, 200) << board.raw;
        EXPECT_EQ(board.body["user"]["position"], p.position) << board.raw;
        EXPECT_EQ(board.body["top"][0]["value"]["username"], "bob") << board.raw;
    }
    // Columns added since the fixture was written work as on a new store.
    auto fresh = SignUp(s, "cy@example.com");
    EXPECT_EQ(s.Call("PUT", "/v1/db/users/" + fresh.uid + "/HighScore", "5", fresh.idToken).status, 200);

    // A second start finds nothing to do.
    auto again = cloud::OpenDatabase(spec_, 1, &report);
    // The same report object was passed to the second open; equal from and to mean that no step
    // ran.
    EXPECT_EQ(report.from, Newest());
    EXPECT_EQ(report.to, Newest());
}

TEST_P(MigrationTest, AStoreANewerBuildWroteIsRefusedAndLeftAsItWas) {
    PF_SKIP_WITHOUT_STORE();
    auto db = cloud::OpenDatabase(spec_, 1);
    // Takes a connection for each count and gives it up on return, so none is held from one step
    // of the test to the next.
    auto rows = [&] {
        auto conn = db->Acquire();
        return conn->Query("SELECT COUNT(*) FROM schema_version", {})[0].Int(0);
    };
    // An older build (its list stops short) meets this build's store.
    const std::vector<cloud::Migration> older(cloud::Migrations().begin(), cloud::Migrations().end() - 1);
    EXPECT_THROW(cloud::ApplySchema(*db, older), cloud::SchemaTooNew);
    // The table holds one row for each step that ran, so an unchanged count shows that the refusal
    // recorded nothing.
    EXPECT_EQ(rows(), static_cast<int64_t>(cloud::Migrations().size()));

    // This build meets a newer one's.
    {
        auto conn = db->Acquire();
        // Only the version row is added and no table changes with it, so the refusal below can
        // rest on nothing but the recorded number.
        conn->Exec("INSERT INTO schema_version(version, what, applied_at) VALUES (?, 'from the future', 0)",
                   {int64_t{Newest() + 7}});
    }
    // Caught by hand and not with EXPECT_THROW because the exception's version and text are
    // checked too.
    try {
        cloud::OpenDatabase(spec_, 1);
        FAIL() << "a newer store opened";
    } catch (const cloud::SchemaTooNew& e) {
        EXPECT_EQ(e.storeVersion(), Newest() + 7);
        EXPECT_NE(std::string(e.what()).find("schema version " + std::to_string(Newest() + 7) +
                                             ", newer than this build's " + std::to_string(Newest())),
                  std::string::npos)
            << e.what();
    }
    // The one row more is the row inserted above by hand.
    EXPECT_EQ(rows(), static_cast<int64_t>(cloud::Migrations().size()) + 1);
}

TEST_P(MigrationTest, AFailingStepLeavesTheStoreAtTheStepBeforeAndTheNextStartGoesOn) {
    PF_SKIP_WITHOUT_STORE();
    auto db = cloud::OpenDatabase(spec_, 1);
    const int n = Newest();
    std::vector<cloud::Migration> list = cloud::Migrations();
    list.push_back({n + 1, "a good step", "CREATE TABLE step_one (x INTEGER);", "CREATE TABLE step_one (x INTEGER);"});
    // The first statement is valid and the second names a table that does not exist, so the step
    // breaks after it has already changed something. That is what shows whether a step is undone
    // as a whole.
    list.push_back({n + 2, "a step that fails half way", "CREATE TABLE step_two (x INTEGER); INSERT INTO no_such_table VALUES (1);",
                    "CREATE TABLE step_two (x INTEGER); INSERT INTO no_such_table VALUES (1);"});
    EXPECT_THROW(cloud::ApplySchema(*db, list), cloud::SqlError);
    {
        auto conn = db->Acquire();
        // The good step before the failing one is kept: each step counts by itself, not the list
        // as one unit.
        EXPECT_EQ(cloud::SchemaVersion(*conn), n + 1);
    }
    EXPECT_TRUE(HasTable(*db, "step_one"));
    EXPECT_FALSE(HasTable(*db, "step_two")) << "the failed step's first statement stayed";

    // Sets the script for both dialects. The retry starts from n + 1, so step_one is not created
    // again, and a step_two left over from the failed try would make this CREATE TABLE fail.
    list.back().sqlite = list.back().postgres = "CREATE TABLE step_two (x INTEGER);";
    const auto report = cloud::ApplySchema(*db, list);
    EXPECT_EQ(report.from, n + 1);
    EXPECT_EQ(report.to, n + 2);
    EXPECT_TRUE(HasTable(*db, "step_two"));
}

// A fleet upgraded at once: every instance starts on the older store together.
TEST_P(MigrationTest, InstancesStartingTogetherRunEachStepOnce) {
    PF_SKIP_WITHOUT_STORE();
    LoadOlderStore();
    std::vector<std::thread> starts;
    std::atomic<int> opened{0};
    // Sized before the threads start and never resized, so each thread can write its own slot
    // without a lock.
    std::vector<std::string> errors(6);
    for (size_t i = 0; i < errors.size(); ++i)
        starts.emplace_back([&, i] {
            // An exception that leaves a thread's function ends the whole process, so it is kept
            // as text and checked after the join.
            try {
                cloud::OpenDatabase(spec_, 1);
                ++opened;
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    for (auto& t : starts) t.join();
    for (const auto& e : errors) EXPECT_EQ(e, "");
    EXPECT_EQ(opened, 6);
    auto db = cloud::OpenDatabase(spec_, 1);
    auto conn = db->Acquire();
    auto rows = conn->Query("SELECT version FROM schema_version ORDER BY version", {});
    // A step recorded twice would show as an extra row. The sizes must agree before the loop below
    // uses one index for both lists.
    ASSERT_EQ(rows.size(), cloud::Migrations().size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].Int(0), cloud::Migrations()[i].version);
}

PF_STORE_SUITE(MigrationTest);

}  // namespace
}  // namespace cloudtest
