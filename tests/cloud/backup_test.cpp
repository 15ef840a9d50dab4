// Backups and restores on both stores: a restored store serves the same
// records, sessions and board; a store with data is replaced only when
// forced; a file that is no whole backup is refused before anything changes.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "cloud/ops/StoreBackup.h"
#include "cloud/sql/Migrations.h"
#include "cloud/sql/OpenDatabase.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The tests start their own TestServer on a chosen store and folder instead of using a shared one,
// because they need servers on the source and on the restored store. Inner blocks end a server's
// life before its store is replaced or another server takes over.
class BackupTest : public StoreTest {
protected:
    // A second store of the test's kind, for the restore.
    std::string OtherStore(const std::string& name) {
        // SQLite gets a new file in the test's folder, named after the argument. The other kind
        // asks for a fresh store and ignores the name. That request may end in a skip, so callers
        // check Skipped() before they use the result.
        if (GetParam() == "sqlite") return "sqlite:" + (folder_ / (name + ".sqlite")).string();
        return NewStoreSpec();
    }
    // Returns the whole answer as text, so comparing two boards covers the rows, their order and
    // whatever else the server sends with them.
    std::string Board(TestServer& s, const TestUser& viewer) {
        auto a = s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + viewer.uid, "", viewer.idToken);
        EXPECT_EQ(a.status, 200) << a.raw;
        return a.body.dump();
    }
    // Counts the accounts in the store itself, without a server. The tests use the number to tell
    // which data a store holds after a restore was tried.
    int64_t Accounts(const std::string& store) {
        auto db = cloud::OpenDatabase(store, 1);
        auto conn = db->Acquire();
        return conn->Query("SELECT COUNT(*) FROM accounts", {})[0].Int(0);
    }
};

TEST_P(BackupTest, ARestoredStoreServesTheSameRecordsSessionsAndBoard) {
    PF_SKIP_WITHOUT_STORE();
    TestUser ann, bob;
    std::string board;
    const fs::path file = folder_ / "store.backup";
    {
        // The server is still running when the backup is taken, and stops at the end of this
        // block.
        TestServer s(spec_, folder_ / "first");
        ann = SignUp(s, "ann@example.com");
        bob = SignUp(s, "bob@example.com");
        ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + ann.uid, json({{"username", "ann"}, {"HighScore", 90}, {"save", "S"}}).dump(),
                         ann.idToken).status, 200);
        ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + bob.uid, json({{"username", "bob"}, {"HighScore", 450}}).dump(),
                         bob.idToken).status, 200);
        // Taken before the backup and compared with the restored server's board for the same
        // viewer.
        board = Board(s, ann);
        const std::string line = cloud::StoreBackup::Backup(spec_, file);
        EXPECT_NE(line.find("backup " + file.string()), std::string::npos) << line;
        // The working file's name must be gone once the backup is complete.
        EXPECT_FALSE(fs::exists(file.string() + ".partial"));
    }
    const std::string restored = OtherStore("restored");
    ASSERT_FALSE(Skipped()) << skipped_;
    // Without force this succeeds only because the target is new and holds no data.
    cloud::StoreBackup::Restore(file, restored, false);

    TestServer s(restored, folder_ / "second");
    // The same ID token reads the same record; the refresh token still works.
    EXPECT_EQ(s.Call("GET", "/v1/db/users/" + ann.uid, "", ann.idToken).body,
              json({{"username", "ann"}, {"HighScore", 90}, {"save", "S"}}));
    auto refreshed = s.Post("/v1/token", {{"refreshToken", bob.refreshToken}});
    EXPECT_EQ(refreshed.status, 200) << refreshed.raw;
    EXPECT_EQ(Board(s, ann), board);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "bob@example.com"}, {"password", "secret1"}}).status, 200);
    // And it goes on taking writes: the board moves.
    ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + ann.uid + "/HighScore", "900", ann.idToken).status, 200);
    // Positions count from 1. Ann's 90 was behind Bob's 450; her new 900 puts her first, so the
    // restored board is live and not just a copy.
    EXPECT_EQ(s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=1&uid=" + ann.uid, "", ann.idToken).body["user"]["position"], 1);
}

TEST_P(BackupTest, AStoreWithDataIsReplacedOnlyWhenForced) {
    PF_SKIP_WITHOUT_STORE();
    const fs::path file = folder_ / "one.backup";
    {
        // This store gets one account and the other store gets two, so a count of 1 or 2 tells
        // whose data is there.
        TestServer s(spec_, folder_ / "a");
        SignUp(s, "ann@example.com");
        cloud::StoreBackup::Backup(spec_, file);
    }
    const std::string other = OtherStore("other");
    ASSERT_FALSE(Skipped()) << skipped_;
    {
        TestServer s(other, folder_ / "b");
        SignUp(s, "cy@example.com");
        SignUp(s, "di@example.com");
    }
    try {
        cloud::StoreBackup::Restore(file, other, false);
        // FAIL records the failure and returns from the test; by default it does not throw, so the
        // catch below does not swallow it.
        FAIL() << "restored over a store with data";
    } catch (const cloud::BackupError& e) {
        EXPECT_NE(std::string(e.what()).find("is not empty"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("--force"), std::string::npos) << e.what();
    }
    // Still both accounts: the refusal came before the store was touched.
    EXPECT_EQ(Accounts(other), 2);
    cloud::StoreBackup::Restore(file, other, true);
    EXPECT_EQ(Accounts(other), 1);
    TestServer s(other, folder_ / "c");
    // Ann comes from the backup and can sign in. Cy existed only in the replaced data and cannot,
    // which shows that a forced restore replaces the store and does not merge into it.
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "ann@example.com"}, {"password", "secret1"}}).status, 200);
    EXPECT_EQ(s.Post("/v1/accounts:signInWithPassword", {{"email", "cy@example.com"}, {"password", "secret1"}}).status, 400);
}

TEST_P(BackupTest, WhatIsNoWholeBackupIsRefusedBeforeAnythingChanges) {
    PF_SKIP_WITHOUT_STORE();
    const fs::path good = folder_ / "good.backup";
    {
        TestServer s(spec_, folder_ / "a");
        SignUp(s, "ann@example.com");
        cloud::StoreBackup::Backup(spec_, good);
    }
    std::ifstream in(good, std::ios::binary);
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function instead of a string. The bytes serve twice, to make the shortened file and to check
    // at the end that the good backup is unchanged.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const char* name, const std::string& content) {
        const fs::path p = folder_ / name;
        // The stream is a temporary that closes at the end of this statement, so the content is on
        // disk before the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p;
    };
    // Begins with the other store's signature: PGDMP opens a pg_dump archive, and the SQLite
    // header is 16 bytes including its zero byte. The explicit 16 keeps that zero, where a plain
    // conversion from the literal would stop after 15 characters. With the 4080 zeros the
    // imitation is 4096 bytes long.
    const std::string otherKind = GetParam() == "sqlite" ? "PGDMP" + std::string(200, '\1') : std::string("SQLite format 3\0", 16) + std::string(4080, '\0');
    struct Case {
        const char* what;
        fs::path file;
        const char* says;
    };
    const Case cases[] = {
        {"no file", folder_ / "missing.backup", "no backup file"},
        {"empty", write("empty.backup", ""), "not a"},
        {"text", write("text.backup", "hello, not a backup\n"), "not a"},
        {"cut short", write("short.backup", bytes.substr(0, bytes.size() / 3)), ""},
        {"the other store's kind", write("kind.backup", otherKind), "not a"},
    };
    const std::string target = OtherStore("target");
    ASSERT_FALSE(Skipped()) << skipped_;
    {
        TestServer s(target, folder_ / "t");
        SignUp(s, "keep@example.com");
    }
    for (const auto& c : cases) {
        // Force lifts only the rule about stores with data. A file that is no whole backup must be
        // refused with it too, and that is the run in which a late check would cost the target its
        // data.
        for (bool force : {false, true}) {
            try {
                cloud::StoreBackup::Restore(c.file, target, force);
                // Unlike FAIL, this does not leave the test, so the remaining cases still run.
                ADD_FAILURE() << c.what << " was restored";
            } catch (const cloud::BackupError& e) {
                EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
            }
            // Counted after each attempt, so the message names the case that did the damage.
            EXPECT_EQ(Accounts(target), 1) << c.what << (force ? " (forced)" : "");
        }
    }
    // Never over an existing file, and a failed backup leaves none.
    try {
        cloud::StoreBackup::Backup(spec_, good);
        ADD_FAILURE() << "wrote over an existing backup";
    } catch (const cloud::BackupError& e) {
        EXPECT_NE(std::string(e.what()).find("exists already"), std::string::npos) << e.what();
    }
    // Read again after the refused backup: the existing file must be the same byte for byte.
    std::ifstream again(good, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), bytes);
    // A store that does not exist. For SQLite it is a file nobody made; otherwise the database
    // name after the last slash is swapped, so the rest of the address stays valid.
    const std::string nowhere = GetParam() == "sqlite" ? "sqlite:" + (folder_ / "none.sqlite").string()
                                                       : spec_.substr(0, spec_.rfind('/')) + "/no_such_database";
    EXPECT_THROW(cloud::StoreBackup::Backup(nowhere, folder_ / "none.backup"), cloud::BackupError);
    EXPECT_FALSE(fs::exists(folder_ / "none.backup"));
    EXPECT_FALSE(fs::exists(folder_ / "none.backup.partial"));
}

TEST_P(BackupTest, ABackupOfANewerSchemaIsRefused) {
    PF_SKIP_WITHOUT_STORE();
    {
        auto db = cloud::OpenDatabase(spec_, 1);
        auto conn = db->Acquire();
        // One account in the source makes the last check meaningful: had the restore gone through,
        // the target would count 1 and not 0.
        conn->Exec("INSERT INTO accounts(uid, email, email_key, password_hash, display_name, provider, created_at) "
                   "VALUES ('u1', 'a@example.com', 'a@example.com', NULL, '', 'password', 0)");
        // Taken from the last migration, so it stays one ahead as migrations are added: if the
        // last is 7, the store claims 8.
        conn->Exec("INSERT INTO schema_version(version, what, applied_at) VALUES (?, 'later', 0)",
                   {int64_t{cloud::Migrations().back().version + 1}});
    }
    const fs::path file = folder_ / "newer.backup";
    // Taking the backup is not refused; the version is checked when it is restored.
    cloud::StoreBackup::Backup(spec_, file);
    const std::string target = OtherStore("target");
    ASSERT_FALSE(Skipped()) << skipped_;
    try {
        cloud::StoreBackup::Restore(file, target, false);
        FAIL() << "a newer backup was restored";
    } catch (const cloud::BackupError& e) {
        EXPECT_NE(std::string(e.what()).find("newer than this build's"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Accounts(target), 0);
}

// SQLite's copy is one read transaction: a backup taken while a server
// writes is a consistent store that opens and serves.
TEST(SqliteBackup, ABackupTakenWhileTheServerWritesIsWhole) {
    // A plain TEST has no fixture, so it makes its own folder.
    testsupport::TempFolder scratch("cloud-backup-live");
    const fs::path dir = scratch.path();
    const std::string store = "sqlite:" + (dir / "live.sqlite").string();
    TestServer s(store, dir / "s");
    auto ann = SignUp(s, "ann@example.com");
    std::atomic<bool> stop{false};
    // Counts only the writes answered with 200. The wait for 20 of them ensures that a save
    // exists, and that the writer is under way, before the first copy starts.
    std::atomic<int> writes{0};
    // The thread uses s, ann and both atomics by reference, so it has to be joined while they are
    // still alive.
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            // The escaped quotes make the body a JSON string. Each save is one letter repeated
            // 2000 times, and the letter changes from write to write, so the record keeps changing
            // during the copies.
            if (s.Call("PUT", "/v1/db/users/" + ann.uid + "/save", "\"" + std::string(2000, 'a' + i % 26) + "\"",
                             ann.idToken).status == 200)
                ++writes;
        }
    });
    while (writes < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(dir / ("live" + std::to_string(i) + ".backup"));
        cloud::StoreBackup::Backup(store, files.back());
    }
    stop = true;
    // The writer has ended before any copy is restored, but the live server s keeps running beside
    // the restored ones; each of those has a store and a folder of its own.
    writer.join();
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string restored = "sqlite:" + (dir / ("r" + std::to_string(i) + ".sqlite")).string();
        cloud::StoreBackup::Restore(files[i], restored, false);
        TestServer r(restored, dir / ("r" + std::to_string(i)));
        auto save = r.Call("GET", "/v1/db/users/" + ann.uid + "/save", "", ann.idToken);
        ASSERT_EQ(save.status, 200) << save.raw;
        // Which letter a copy caught depends on timing, so only the length is checked: whichever
        // write it holds must be there in full.
        EXPECT_EQ(save.body.get<std::string>().size(), 2000u);
    }
}

// Runs the BackupTest cases on the stores. The SqliteBackup test above is a plain TEST and does
// not depend on this line.
PF_STORE_SUITE(BackupTest);

}  // namespace
}  // namespace cloudtest
