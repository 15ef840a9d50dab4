// The indexed scoreboard against the full ordered walk the game would do, on
// random data, through changes, and across two service instances on one store.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "cloud/sql/OpenDatabase.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;

class ScoreboardTest : public StoreTest {
protected:
    struct Player {
        TestUser user;
    };

    // Positions by the walk: every child counts, highest first.
    static std::vector<std::string> WalkOrder(TestServer& s, const std::string& token) {
        auto ans = s.Call("GET", "/v1/db/users?orderBy=%22HighScore%22", "", token);
        EXPECT_EQ(ans.status, 200) << ans.raw;
        std::vector<std::string> keys;
        for (const auto& c : ans.body) keys.push_back(c["key"]);
        std::reverse(keys.begin(), keys.end());
        return keys;
    }

    static json Board(TestServer& s, const std::string& token, const std::string& uid, int top = 10) {
        auto ans = s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=" + std::to_string(top) + "&uid=" + uid, "",
                          token);
        EXPECT_EQ(ans.status, 200) << ans.raw;
        return ans.body;
    }

    // What `read` answers once it answers `want`, or after 2 s. Another
    // instance follows a write once the store's notice reaches it
    // (PostgreSQL), a moment after the writer's answer.
    template <class Read>
    static json Settled(Read read, const json& want) {
        json got = read();
        for (int i = 0; i < 100 && got != want; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            got = read();
        }
        return got;
    }

    static void ExpectSameAsWalk(TestServer& s, const std::vector<Player>& players, const std::string& token) {
        auto walk = WalkOrder(s, token);
        for (const auto& p : players) {
            auto board = Board(s, token, p.user.uid);
            ASSERT_EQ(board["count"], walk.size());
            ASSERT_EQ(board["top"].size(), std::min<size_t>(10, walk.size()));
            for (size_t i = 0; i < board["top"].size(); ++i) {
                EXPECT_EQ(board["top"][i]["key"], walk[i]) << "top row " << i;
                EXPECT_EQ(board["top"][i]["position"], i + 1);
            }
            auto at = std::find(walk.begin(), walk.end(), p.user.uid);
            if (at == walk.end()) {
                EXPECT_TRUE(board["user"].is_null());
            } else {
                EXPECT_EQ(board["user"]["position"], at - walk.begin() + 1) << p.user.uid;
            }
        }
    }

    static json RandomScore(std::mt19937& rng) {
        // A score is a whole number from 0 (anything else is refused), so the
        // mix is of records without one and of many ties.
        if (rng() % 10 == 0) return nullptr;
        return static_cast<int>(rng() % 20);
    }

    static json RandomRecord(std::mt19937& rng) {
        json r = {{"save", "SAVE" + std::to_string(rng())}};
        if (rng() % 5 != 0) r["username"] = "p" + std::to_string(rng() % 1000);
        auto score = RandomScore(rng);
        if (!score.is_null()) r["HighScore"] = score;
        return r;
    }
};

TEST_P(ScoreboardTest, MatchesTheFullOrderedWalkOnRandomData) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    std::mt19937 rng(1234);
    std::vector<Player> players;
    for (int i = 0; i < 30; ++i) {
        players.push_back({SignUp(s, "p" + std::to_string(i) + "@example.com")});
        // A few accounts never write a record; they are not on the board.
        if (i % 7 == 6) continue;
        auto& u = players.back().user;
        ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + u.uid, RandomRecord(rng).dump(), u.idToken).status, 200);
    }
    const std::string token = players[0].user.idToken;
    ExpectSameAsWalk(s, players, token);

    // Changes of every kind: new best scores, whole records, deletions, a
    // record that loses its score, one that only gains a save.
    for (int round = 0; round < 40; ++round) {
        auto& u = players[rng() % players.size()].user;
        const std::string r = "/v1/db/users/" + u.uid;
        switch (rng() % 5) {
            case 0: s.Call("DELETE", r, "", u.idToken); break;
            case 1: s.Call("PUT", r, RandomRecord(rng).dump(), u.idToken); break;
            case 2: s.Call("DELETE", r + "/HighScore", "", u.idToken); break;
            case 3: s.Call("PUT", r + "/save", "\"NoData\"", u.idToken); break;
            default: s.Call("PUT", r + "/HighScore", RandomScore(rng).dump(), u.idToken); break;
        }
        if (round % 10 == 9) ExpectSameAsWalk(s, players, token);
    }
}

TEST_P(ScoreboardTest, RowsCarryPublicFieldsOnly) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    auto bob = SignUp(s, "bob@example.com");
    const std::string photo = "/9j/4AAQ";  // the opening bytes of a JPEG, in Base64
    ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + ann.uid,
                     json{{"username", "ann"}, {"HighScore", 7}, {"photo", photo}, {"save", "SECRET"}, {"LastUpdateDate", "x"}}
                         .dump(),
                     ann.idToken)
                  .status,
              200);
    auto board = Board(s, bob.idToken, ann.uid);
    EXPECT_EQ(board["top"][0]["value"], json({{"username", "ann"}, {"HighScore", 7}, {"photo", photo}}));
    EXPECT_EQ(board["user"]["value"], board["top"][0]["value"]);
    EXPECT_TRUE(Board(s, bob.idToken, bob.uid)["user"].is_null());

    EXPECT_EQ(s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22").status, 401);
    EXPECT_EQ(s.Call("GET", "/v1/scoreboard?orderBy=%22save%22", "", bob.idToken).status, 400);
    EXPECT_EQ(s.Call("GET", "/v1/scoreboard?top=1000", "", bob.idToken).status, 400);
    EXPECT_EQ(s.Call("GET", "/v1/scoreboard?uid=a.b", "", bob.idToken).status, 400);
}

TEST_P(ScoreboardTest, TwoInstancesOnOneStoreSeeEachOthersWrites) {
    PF_SKIP_WITHOUT_STORE();
    auto& a = Server();
    auto& b = Server();
    auto ann = SignUp(a, "ann@example.com");
    // Tokens issued by one instance work on the other: nothing lives in memory.
    auto bob = SignUp(b, "bob@example.com");
    ASSERT_EQ(b.Call("PUT", "/v1/db/users/" + ann.uid + "/HighScore", "50", ann.idToken).status, 200);
    ASSERT_EQ(a.Call("PUT", "/v1/db/users/" + bob.uid + "/HighScore", "60", bob.idToken).status, 200);
    EXPECT_EQ(a.Call("GET", "/v1/db/users/" + ann.uid + "/HighScore", "", ann.idToken).body, 50);

    // Each instance built its index before the other's next write; both follow.
    EXPECT_EQ(Board(a, ann.idToken, ann.uid)["user"]["position"], 2);
    EXPECT_EQ(Board(b, ann.idToken, ann.uid)["user"]["position"], 2);
    ASSERT_EQ(a.Call("PUT", "/v1/db/users/" + ann.uid + "/HighScore", "70", ann.idToken).status, 200);
    EXPECT_EQ(Settled([&] { return Board(b, bob.idToken, ann.uid)["user"]["position"]; }, 1), 1);
    ASSERT_EQ(b.Call("DELETE", "/v1/db/users/" + ann.uid, "", ann.idToken).status, 200);
    auto board = Settled([&] { return Board(a, bob.idToken, ann.uid); },
                         json{{"count", 1}, {"top", Board(b, bob.idToken, ann.uid)["top"]}, {"user", nullptr}});
    EXPECT_EQ(board["count"], 1);
    EXPECT_TRUE(board["user"].is_null());
    // Sign-in failures are counted in the store, so the limit holds across instances too.
    auto failure = json{{"email", "bob@example.com"}, {"password", "wrong!"}};
    for (int i = 0; i < 5; ++i) (i % 2 ? a : b).Post("/v1/accounts:signInWithPassword", failure);
    auto opts = TestServer::Cheap();
    opts.failuresPerAccountAddress = 5;
    auto& c = Server(opts);
    EXPECT_EQ(c.Post("/v1/accounts:signInWithPassword", {{"email", "bob@example.com"}, {"password", "secret1"}}).status,
              429);
}

// On PostgreSQL an instance asks the store about the log only after a
// notice. Notices sent while its listening connection was gone are lost:
// once back, it must look again rather than trust its version.
TEST_P(ScoreboardTest, AnInstanceThatLostTheStoresNoticesLooksAgainOnceBack) {
    PF_SKIP_WITHOUT_STORE();
    if (GetParam() == "sqlite") GTEST_SKIP() << "SQLite sends no notices";
    auto& a = Server();
    auto& b = Server();
    auto ann = SignUp(a, "ann@example.com");
    auto bob = SignUp(b, "bob@example.com");
    ASSERT_EQ(a.Call("PUT", "/v1/db/users/" + ann.uid + "/HighScore", "10", ann.idToken).status, 200);
    ASSERT_EQ(Board(a, ann.idToken, ann.uid)["user"]["position"], 1);

    auto db = cloud::OpenDatabase(spec_, 1);
    auto conn = db->Acquire();
    auto listeners = [&] {
        return conn->Query("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'pillfall-notices' "
                           "AND datname = current_database()")[0].Int(0);
    };
    ASSERT_EQ(listeners(), 2);
    conn->Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'pillfall-notices' "
                "AND datname = current_database()");
    // Written while nobody listens; nobody reads the board until both listen again.
    ASSERT_EQ(b.Call("PUT", "/v1/db/users/" + bob.uid + "/HighScore", "20", bob.idToken).status, 200);
    for (int i = 0; i < 100 && listeners() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(listeners(), 2) << "the instances listen again";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Board(a, ann.idToken, ann.uid)["user"]["position"], 2) << "the write made while a was not listening";
    // And notices are heard again: a write on b shows on a.
    ASSERT_EQ(b.Call("PUT", "/v1/db/users/" + bob.uid + "/HighScore", "5", bob.idToken).status, 200);
    json board;
    for (int i = 0; i < 100; ++i) {
        board = Board(a, ann.idToken, ann.uid);
        if (board["user"]["position"] == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(board["user"]["position"], 1);
}

// The client's own delete of the record may never come (it crashed, it was
// an attacker's script): the service deletes the record with the account.
TEST_P(ScoreboardTest, DeletingAnAccountRemovesItsRecordAndItsRow) {
    PF_SKIP_WITHOUT_STORE();
    auto& s = Server();
    auto ann = SignUp(s, "ann@example.com");
    auto bob = SignUp(s, "bob@example.com");
    for (const auto* u : {&ann, &bob})
        ASSERT_EQ(s.Call("PUT", "/v1/db/users/" + u->uid, json{{"username", u->email}, {"HighScore", 90}, {"save", "S"}}.dump(),
                         u->idToken).status, 200);
    ASSERT_EQ(Board(s, bob.idToken, ann.uid)["count"], 2);
    ASSERT_EQ(s.Post("/v1/accounts:delete", json::object(), ann.idToken).status, 200);
    struct Row {
        const char* what;
        std::string target;
        json expected;
    };
    const Row rows[] = {
        {"the record", "/v1/db/users/" + ann.uid, nullptr},
        {"its public name", "/v1/db/users/" + ann.uid + "/username", nullptr},
        {"every record (public fields)", "/v1/db/users", {{bob.uid, {{"username", "bob@example.com"}, {"HighScore", 90}}}}},
    };
    for (const auto& r : rows) EXPECT_EQ(s.Call("GET", r.target, "", bob.idToken).body, r.expected) << r.what;
    auto board = Board(s, bob.idToken, ann.uid);
    EXPECT_EQ(board["count"], 1);
    EXPECT_TRUE(board["user"].is_null());
    ASSERT_EQ(board["top"].size(), 1u);
    EXPECT_EQ(board["top"][0]["key"], bob.uid);
    // A new instance loading the index from the store agrees.
    auto& fresh = Server();
    EXPECT_EQ(Board(fresh, bob.idToken, bob.uid)["count"], 1);
}

// An instance keeps the listed players' public fields between answers; any
// change to them, made on this instance or another, shows in the next one.
TEST_P(ScoreboardTest, ListedPlayersChangesShowInTheNextAnswer) {
    PF_SKIP_WITHOUT_STORE();
    auto& a = Server();
    auto& b = Server();
    auto ann = SignUp(a, "ann@example.com");
    auto bob = SignUp(a, "bob@example.com");
    auto cat = SignUp(a, "cat@example.com");  // reads the board, keeps no record
    const std::string jpeg = "/9j/4AAQ", png = "iVBORw0KGgo=";
    ASSERT_EQ(a.Call("PUT", "/v1/db/users/" + ann.uid,
                     json{{"username", "ann"}, {"HighScore", 30}, {"photo", jpeg}, {"save", "S"}}.dump(), ann.idToken)
                  .status,
              200);
    ASSERT_EQ(a.Call("PUT", "/v1/db/users/" + bob.uid, json{{"username", "bob"}, {"HighScore", 20}}.dump(), bob.idToken).status,
              200);
    // Ann's row as instance a lists it, and as it answers her own position.
    auto listed = [&](const std::string& uid) {
        auto board = Board(a, cat.idToken, uid);
        for (const auto& row : board["top"])
            if (row["key"] == uid) {
                EXPECT_EQ(board["user"]["value"], row["value"]) << "her own row and her listed row differ";
                return row["value"];
            }
        return json("not listed");
    };
    ASSERT_EQ(listed(ann.uid), json({{"username", "ann"}, {"HighScore", 30}, {"photo", jpeg}}));

    struct Step {
        const char* what;
        TestServer* via;
        std::string method, field, body;
        json expected;
    };
    const Step steps[] = {
        {"a new name, written on the other instance", &b, "PUT", "/username", "\"anna\"",
         {{"username", "anna"}, {"HighScore", 30}, {"photo", jpeg}}},
        {"a new photo", &a, "PUT", "/photo", json(png).dump(), {{"username", "anna"}, {"HighScore", 30}, {"photo", png}}},
        {"the photo removed, on the other instance", &b, "DELETE", "/photo", "", {{"username", "anna"}, {"HighScore", 30}}},
        {"the whole record written again, the same score", &b, "PUT", "",
         json{{"username", "ann"}, {"HighScore", 30}, {"save", "T"}}.dump(), {{"username", "ann"}, {"HighScore", 30}}},
        {"a save, which lists nothing", &b, "PUT", "/save", "\"U\"", {{"username", "ann"}, {"HighScore", 30}}},
        {"a new best score", &b, "PUT", "/HighScore", "35", {{"username", "ann"}, {"HighScore", 35}}},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(step.via->Call(step.method, "/v1/db/users/" + ann.uid + step.field, step.body, ann.idToken).status, 200)
            << step.what;
        EXPECT_EQ(Settled([&] { return listed(ann.uid); }, step.expected), step.expected) << step.what;
    }

    // An account deleted on the other instance leaves this one's list.
    ASSERT_EQ(listed(bob.uid), json({{"username", "bob"}, {"HighScore", 20}}));
    ASSERT_EQ(b.Post("/v1/accounts:delete", json::object(), bob.idToken).status, 200);
    auto board = Settled([&] { return Board(a, cat.idToken, bob.uid); },
                         json{{"count", 1}, {"top", Board(b, cat.idToken, bob.uid)["top"]}, {"user", nullptr}});
    EXPECT_EQ(board["count"], 1);
    ASSERT_EQ(board["top"].size(), 1u);
    EXPECT_EQ(board["top"][0]["key"], ann.uid);
    EXPECT_TRUE(board["user"].is_null());

    // A session ended on the other instance is refused here once this one
    // has read the ended sessions again (at most a second later).
    ASSERT_EQ(a.Call("GET", "/v1/scoreboard", "", ann.idToken).status, 200);
    ASSERT_EQ(b.Post("/v1/accounts:signOut", {{"refreshToken", ann.refreshToken}}, ann.idToken).status, 200);
    a.clock().Advance(1000);
    EXPECT_EQ(a.Call("GET", "/v1/scoreboard", "", ann.idToken).status, 401);
}

// Readers fill the kept rows while the names change under them: a row read
// before a change must never outlive it.
TEST_P(ScoreboardTest, ReadersDuringRenamesEndOnTheLastName) {
    PF_SKIP_WITHOUT_STORE();
    auto& a = Server();
    auto& b = Server();
    auto ann = SignUp(a, "ann@example.com");
    ASSERT_EQ(a.Call("PUT", "/v1/db/users/" + ann.uid, json{{"username", "n0"}, {"HighScore", 5}}.dump(), ann.idToken).status,
              200);
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            httplib::Client c("127.0.0.1", a.port());
            c.set_keep_alive(true);
            const httplib::Headers h{{"Authorization", "Bearer " + ann.idToken}};
            while (!stop) {
                auto r = c.Get("/v1/scoreboard?top=1&uid=" + ann.uid, h);
                if (!r || r->status != 200) ++failed;
            }
        });
    std::string last;
    for (int i = 1; i <= 40; ++i) {
        last = "n" + std::to_string(i);
        ASSERT_EQ((i % 2 ? b : a).Call("PUT", "/v1/db/users/" + ann.uid + "/username", json(last).dump(), ann.idToken).status,
                  200);
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(failed, 0);
    auto board = Board(a, ann.idToken, ann.uid, 1);
    EXPECT_EQ(board["top"][0]["value"]["username"], last);
    EXPECT_EQ(board["user"]["value"]["username"], last);
}

PF_STORE_SUITE(ScoreboardTest);

}  // namespace
}  // namespace cloudtest
