// The operator's admin tool against a running server, on both stores: a
// barred player's sessions end, they leave the board and cannot sign in; a
// sign-out and a score's removal reach the server; every action is logged;
// bad ids and addresses change nothing.
#include <gtest/gtest.h>

#include "cloud/auth/AuthErrors.h"
#include "cloud/ops/AdminTool.h"
#include "cloud/sql/OpenDatabase.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;

// The tests advance the server's clock by exactly this much to let it notice ended sessions. A
// server that polled less often would still accept the old tokens, and the 401 checks would fail.
constexpr int64_t kRevocationPollMs = 1000;  // the service's default

// Each test gets one running server and an AdminTool that has its own connections to the same
// store and reads the same clock. Put, Board and SignIn go through the server's HTTP interface,
// while Log reads the store directly. A change made by the tool therefore has to pass through the
// store before Board or SignIn can show it.
class AdminTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // A skipped test leaves server_ null and db_ and tool_ empty, so each body starts with
        // PF_SKIP_WITHOUT_STORE before it touches them.
        if (Skipped()) return;
        server_ = &Server();
        // The tool is a program of its own: its own connections to the store.
        db_ = cloud::OpenDatabase(spec_, 2);
        // The operator name given here is the one Log expects on each row.
        tool_ = std::make_unique<cloud::AdminTool>(*db_, server_->clock(), "test-operator");
        ann_ = SignUp(*server_, "ann@example.com");
        bob_ = SignUp(*server_, "bob@example.com");
        // Ann leads Bob by 500 to 300, so removing her score visibly changes the order. Only she
        // has a save, which lets the tests tell a removed score from a removed record.
        Put(ann_, "", {{"username", "ann"}, {"HighScore", 500}, {"save", "ANNSAVE"}});
        Put(bob_, "", {{"username", "bob"}, {"HighScore", 300}});
    }

    // Writes with the user's own token, at the user's record or at a path below it. SetUp ignores
    // the answer, so a failed write there first shows up in the tests' checks of the board or the
    // records.
    Answer Put(const TestUser& u, const std::string& below, const json& v) {
        return server_->Call("PUT", "/v1/db/users/" + u.uid + below, v.dump(), u.idToken);
    }
    // The board as `viewer` sees it: the keys of the top ten, best first.
    std::vector<std::string> Board(const TestUser& viewer) {
        // The %22 are URL-encoded quotation marks: orderBy arrives as a quoted JSON string.
        auto a = server_->Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + viewer.uid, "", viewer.idToken);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(a.status, 200) << a.raw;
        std::vector<std::string> keys;
        for (const auto& row : a.body["top"]) keys.push_back(row["key"]);
        return keys;
    }
    // Each successful call opens a further session for the user, which matters where a test counts
    // sessions.
    Answer SignIn(const TestUser& u) {
        return server_->Post("/v1/accounts:signInWithPassword", {{"email", u.email}, {"password", "secret1"}});
    }
    // Returns the action and uid of the logged rows in the order they were written. The operator
    // is checked here on each row, so callers need only compare pairs.
    std::vector<std::pair<std::string, std::string>> Log() {
        auto conn = db_->Acquire();
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : conn->Query("SELECT action, uid, operator FROM admin_log ORDER BY id", {})) {
            EXPECT_EQ(r.Text(2), "test-operator");
            out.emplace_back(r.Text(0), r.Text(1));
        }
        return out;
    }

    // Not owned: it points at the server that Server() hands out by reference.
    TestServer* server_ = nullptr;
    // Declared before tool_, which was built on *db_. Members are destroyed in reverse order, so
    // the tool goes before the database it refers to.
    std::unique_ptr<cloud::SqlDatabase> db_;
    std::unique_ptr<cloud::AdminTool> tool_;
    TestUser ann_, bob_;
};

TEST_P(AdminTest, ABarredPlayerLosesTheirSessionsLeavesTheBoardAndCannotSignIn) {
    PF_SKIP_WITHOUT_STORE();
    // The starting order must hold, or her later absence from the board would prove nothing.
    ASSERT_EQ(Board(bob_), (std::vector<std::string>{ann_.uid, bob_.uid}));
    auto bar = tool_->Bar(ann_.uid);
    ASSERT_TRUE(bar.ok) << bar.line;
    EXPECT_NE(bar.line.find("bar " + ann_.uid + " by test-operator"), std::string::npos) << bar.line;
    EXPECT_NE(bar.line.find("score 500 removed"), std::string::npos) << bar.line;
    // The server is another process: it follows the ended sessions within its poll.
    server_->clock().Advance(kRevocationPollMs);

    // Her old tokens give 401 because their session has ended. The sign-in below gives 403
    // instead: the password is right, but the account is barred.
    EXPECT_EQ(server_->Call("GET", "/v1/db/users/" + ann_.uid, "", ann_.idToken).status, 401);
    EXPECT_EQ(server_->Post("/v1/token", {{"refreshToken", ann_.refreshToken}}).status, 401);
    auto in = SignIn(ann_);
    EXPECT_EQ(in.status, 403) << in.raw;
    EXPECT_EQ(in.code(), cloud::auth_error::kUserDisabled) << in.raw;
    EXPECT_NE(in.message().find("barred"), std::string::npos) << in.raw;
    EXPECT_FALSE(in.body.contains("idToken"));
    // The server's board follows the store's change log: the running instance
    // drops her, and no list or read shows her name any more.
    EXPECT_EQ(Board(bob_), (std::vector<std::string>{bob_.uid}));
    // The whole body is compared, so a leftover entry for Ann would fail even if Bob's record were
    // right.
    EXPECT_EQ(server_->Call("GET", "/v1/db/users", "", bob_.idToken).body, json({{bob_.uid, {{"username", "bob"}, {"HighScore", 300}}}}));
    // To another player a barred record reads as null, like one that is not there, rather than as
    // an error.
    EXPECT_EQ(server_->Call("GET", "/v1/db/users/" + ann_.uid, "", bob_.idToken).body, nullptr);
    // The list of barred players is itself closed to players.
    EXPECT_EQ(server_->Call("GET", "/v1/db/barred/" + ann_.uid, "", bob_.idToken).status, 403);

    auto found = tool_->FindUser("ANN@example.com");
    ASSERT_TRUE(found.ok) << found.line;
    EXPECT_EQ(found.answer["barred"], true);
    EXPECT_EQ(found.answer["sessions"], 0);
    EXPECT_EQ(found.answer["HighScore"], nullptr);

    // Unbarred, she signs in again; the removed score stays removed, the rest of her record stays.
    ASSERT_TRUE(tool_->Unbar(ann_.uid).ok);
    auto back = SignIn(ann_);
    ASSERT_EQ(back.status, 200) << back.raw;
    EXPECT_EQ(server_->Call("GET", "/v1/db/users/" + ann_.uid, "", back.body["idToken"]).body,
              json({{"username", "ann"}, {"save", "ANNSAVE"}}));
    EXPECT_EQ(Board(bob_), (std::vector<std::string>{bob_.uid, ann_.uid}));  // below every score
    // Looking a user up is logged as well as changing one, and the entry holds the uid found, not
    // the address searched for.
    EXPECT_EQ(Log(), (std::vector<std::pair<std::string, std::string>>{
                         {"bar", ann_.uid}, {"find-user", ann_.uid}, {"unbar", ann_.uid}}));
}

TEST_P(AdminTest, ABarredSocialAccountCannotSignInEither) {
    PF_SKIP_WITHOUT_STORE();
    auto social = server_->Post("/v1/social:login", {{"account", "cy"}});
    ASSERT_EQ(social.status, 200) << social.raw;
    auto first = server_->Post("/v1/accounts:signInWithIdp", {{"providerToken", social.body["accessToken"]}});
    ASSERT_EQ(first.status, 200) << first.raw;
    ASSERT_TRUE(tool_->Bar(first.body["localId"]).ok);
    // The same request with the same provider token succeeded a moment ago, so the bar is what
    // differs. The clock is not advanced: a sign-in must be refused at once, without waiting for
    // the poll.
    auto again = server_->Post("/v1/accounts:signInWithIdp", {{"providerToken", social.body["accessToken"]}});
    EXPECT_EQ(again.status, 403) << again.raw;
}

TEST_P(AdminTest, BarringRefusesTheProofsThatWaitForAVerdict) {
    PF_SKIP_WITHOUT_STORE();
    {
        // A level queued for the verifiers; its verdict would put a score back on the board.
        auto conn = db_->Acquire();
        // The run is written straight into the tables, so the test needs no real proof. Level 1
        // already has its verdict and level 2 still waits, claiming 900 against her stored 500.
        conn->Exec("INSERT INTO runs(id, uid, created_at, levels) VALUES ('run1', ?, 0, 2)", {ann_.uid});
        conn->Exec("INSERT INTO run_levels(run_id, n, seed, state, proof, claimed_score) VALUES ('run1', 1, 5, 'accepted', NULL, 10)");
        conn->Exec("INSERT INTO run_levels(run_id, n, seed, state, proof, claimed_score) VALUES ('run1', 2, 6, 'queued', 'UEZMUA==', 900)");
    }
    auto bar = tool_->Bar(ann_.uid);
    ASSERT_TRUE(bar.ok) << bar.line;
    // One, not two: the accepted level is not counted, and the rows read below show that it keeps
    // its state.
    EXPECT_NE(bar.line.find("1 queued proof(s) refused"), std::string::npos) << bar.line;
    auto conn = db_->Acquire();
    auto rows = conn->Query("SELECT n, state, reason FROM run_levels WHERE run_id = 'run1' ORDER BY n", {});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text(1), "accepted");
    EXPECT_EQ(rows[1].Text(1), "refused");
    EXPECT_EQ(rows[1].Text(2), "the account is barred");
}

TEST_P(AdminTest, SignOutEndsEverySessionAndRemoveScoreOnlyTheScore) {
    PF_SKIP_WITHOUT_STORE();
    // With the session from SignUp this makes two, the number the tool must report as ended.
    auto second = SignIn(ann_);  // a second device
    ASSERT_EQ(second.status, 200);
    auto out = tool_->SignOut(ann_.uid);
    ASSERT_TRUE(out.ok) << out.line;
    EXPECT_NE(out.line.find("2 session(s) ended"), std::string::npos) << out.line;
    server_->clock().Advance(kRevocationPollMs);
    EXPECT_EQ(server_->Call("GET", "/v1/db/users/" + ann_.uid, "", ann_.idToken).status, 401);
    EXPECT_EQ(server_->Call("GET", "/v1/db/users/" + ann_.uid, "", second.body["idToken"]).status, 401);
    EXPECT_EQ(server_->Post("/v1/token", {{"refreshToken", second.body["refreshToken"]}}).status, 401);
    EXPECT_EQ(server_->Call("GET", "/v1/db/users/" + bob_.uid, "", bob_.idToken).status, 200);  // bob untouched
    ASSERT_EQ(SignIn(ann_).status, 200);  // signed out, not barred

    // Ann's 500 goes: Bob's 300 leads, and Ann stays listed below every score.
    auto removed = tool_->RemoveScore(ann_.uid);
    ASSERT_TRUE(removed.ok) << removed.line;
    EXPECT_NE(removed.line.find("score 500 removed"), std::string::npos) << removed.line;
    // Unlike the ended sessions, the board is expected to follow without a step of the clock.
    EXPECT_EQ(Board(bob_), (std::vector<std::string>{bob_.uid, ann_.uid}));
    auto top = server_->Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=2&uid=" + bob_.uid, "", bob_.idToken);
    // Index 1 is the second row. Her board entry carries the username but not the save, which only
    // her own record below shows.
    EXPECT_EQ(top.body["top"][1]["value"], json({{"username", "ann"}})) << top.raw;
    auto own = server_->Call("GET", "/v1/db/users/" + ann_.uid, "", SignIn(ann_).body["idToken"]);
    EXPECT_EQ(own.body, json({{"username", "ann"}, {"save", "ANNSAVE"}}));
    // Removing a score that is already gone is answered with its own message, and the attempt is
    // still logged: hence two remove-score entries below.
    EXPECT_NE(tool_->RemoveScore(ann_.uid).line.find("no score"), std::string::npos);
    EXPECT_EQ(Log(), (std::vector<std::pair<std::string, std::string>>{
                         {"sign-out", ann_.uid}, {"remove-score", ann_.uid}, {"remove-score", ann_.uid}}));
}

TEST_P(AdminTest, BadOrUnknownIdsAndAddressesChangeNothingAndLogNothing) {
    PF_SKIP_WITHOUT_STORE();
    // One character more than the 128 allowed.
    const std::string longId(129, 'a');
    struct Case {
        const char* what;
        std::function<cloud::AdminTool::Outcome()> run;
        const char* says;
    };
    // The calls are stored as functions and run in the loop below, so each outcome is checked next
    // to its case. The slash case adds /save to a real id, which as a database path would name
    // Ann's save; the read after the loop shows that it is still there.
    const Case cases[] = {
        {"unknown id", [&] { return tool_->Bar("NoSuchUser"); }, "no account has the id \"NoSuchUser\""},
        {"slash", [&] { return tool_->SignOut(ann_.uid + "/save"); }, "not a user id"},
        {"control character", [&] { return tool_->RemoveScore("a\nb"); }, "not a user id"},
        {"empty", [&] { return tool_->Unbar(""); }, "1 to 128 characters"},
        {"too long", [&] { return tool_->Bar(longId); }, "1 to 128 characters"},
        {"unknown address", [&] { return tool_->FindUser("nobody@example.com"); }, "no account has that e-mail address"},
        {"broken address", [&] { return tool_->FindUser("ann@"); }, "not an e-mail address"},
    };
    for (const auto& c : cases) {
        auto out = c.run();
        EXPECT_FALSE(out.ok) << c.what;
        EXPECT_NE(out.line.find(c.says), std::string::npos) << c.what << ": " << out.line;
    }
    // This must come before the successful lookup below, since a lookup that finds someone writes
    // a log entry.
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Board(bob_), (std::vector<std::string>{ann_.uid, bob_.uid}));
    EXPECT_EQ(server_->Call("GET", "/v1/db/users/" + ann_.uid + "/save", "", ann_.idToken).body, "ANNSAVE");

    // FindUser takes an id as well as an address. The single session is the one Bob got from
    // SignUp.
    auto byId = tool_->FindUser(bob_.uid);
    ASSERT_TRUE(byId.ok) << byId.line;
    EXPECT_EQ(byId.answer["email"], "bob@example.com");
    EXPECT_EQ(byId.answer["HighScore"], 300);
    EXPECT_EQ(byId.answer["sessions"], 1);
    EXPECT_EQ(byId.answer["barred"], false);
}

// TEST_P bodies run only for the parameters a suite is instantiated with; this line supplies the
// stores for AdminTest.
PF_STORE_SUITE(AdminTest);

}  // namespace
}  // namespace cloudtest
