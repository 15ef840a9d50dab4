// Scoreboard reads the connection loop answers from what the instance holds:
// the same answer as the full path, and never one the full path would not
// give (a token signed out, expired or forged, a board that moved, a request
// out of the ordinary). Both stores; the store's notices are stood in for by
// a count the test moves, so it decides when the board has moved.
#include <gtest/gtest.h>

#include <atomic>

#include "cloud/sql/ChangeNotices.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

class TestNotices final : public cloud::ChangeNotices {
public:
    std::optional<uint64_t> Heard() const override {
        if (!listening) return std::nullopt;
        return count.load();
    }
    std::atomic<uint64_t> count{1};
    std::atomic<bool> listening{true};
};

class KeptReadsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        if (Skipped()) return;
        s_ = &Server();
        notices_ = std::make_shared<TestNotices>();
        s_->service().scoreboard().FollowNotices(notices_);
        ann_ = SignUp(*s_, "ann@example.com");
        bob_ = SignUp(*s_, "bob@example.com");
        ASSERT_EQ(s_->Call("PUT", "/v1/db/users/" + ann_.uid + "/HighScore", "50", ann_.idToken).status, 200);
        ASSERT_EQ(s_->Call("PUT", "/v1/db/users/" + bob_.uid + "/HighScore", "60", bob_.idToken).status, 200);
    }

    std::string Target() const { return "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + ann_.uid; }

    std::optional<cloud::HttpResponse> Kept(const std::string& target, const std::string& token,
                                            const std::string& method = "GET") {
        cloud::HttpRequest req;
        req.method = method;
        req.target = target;
        req.authorization = "Bearer " + token;
        return s_->service().HandleKept(req);
    }
    // A full read through the server, after which the instance holds the token and the rows.
    Answer Full(const std::string& target, const std::string& token) { return s_->Call("GET", target, "", token); }

    TestServer* s_ = nullptr;
    std::shared_ptr<TestNotices> notices_;
    TestUser ann_, bob_;
};

TEST_P(KeptReadsTest, AKeptReadIsTheFullPathsAnswer) {
    PF_SKIP_WITHOUT_STORE();
    EXPECT_FALSE(Kept(Target(), ann_.idToken)) << "nothing held yet: a worker answers";
    const auto full = Full(Target(), ann_.idToken);
    ASSERT_EQ(full.status, 200) << full.raw;
    auto kept = Kept(Target(), ann_.idToken);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 200);
    EXPECT_EQ(kept->contentType, "application/json");
    EXPECT_EQ(kept->body, full.raw);
    EXPECT_EQ(nlohmann::json::parse(kept->body)["user"]["position"], 2);
    bool noStore = false;
    for (const auto& [name, value] : kept->headers) noStore |= name == "Cache-Control" && value == "no-store";
    EXPECT_TRUE(noStore) << "a board that names who asks is kept by no cache on the way";
}

// After each change the loop leaves the read to a worker (or gives the full
// path's new answer), never the answer it held before.
TEST_P(KeptReadsTest, WhatTheLoopLeavesToAWorker) {
    PF_SKIP_WITHOUT_STORE();
    ASSERT_EQ(Full(Target(), ann_.idToken).status, 200);
    ASSERT_TRUE(Kept(Target(), ann_.idToken));

    // Requests the full path answers with an error or a board of another kind.
    struct Case {
        const char* what;
        std::string method, target, token;
        int fullStatus;
    };
    const std::string forged = ann_.idToken.substr(0, ann_.idToken.size() - 4) + "AAAA";
    const std::vector<Case> cases = {
        {"a forged token", "GET", Target(), forged, 401},
        {"no token", "GET", Target(), "", 401},
        {"top past the cap", "GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=500", ann_.idToken, 400},
        {"another order", "GET", "/v1/scoreboard?orderBy=%22Level%22", ann_.idToken, 400},
        {"a uid that is no key", "GET", "/v1/scoreboard?uid=a.b", ann_.idToken, 400},
        {"a broken query", "GET", "/v1/scoreboard?top=%zz", ann_.idToken, 400},
        {"the versus board", "GET", "/v1/scoreboard?board=versus", ann_.idToken, 200},
        {"a write", "PUT", Target(), ann_.idToken, 405},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Kept(c.target, c.token, c.method)) << c.what;
        EXPECT_EQ(s_->Call(c.method, c.target, "", c.token).status, c.fullStatus) << c.what;
    }

    // Another instance's write, heard as a notice.
    ++notices_->count;
    EXPECT_FALSE(Kept(Target(), ann_.idToken)) << "the board moved";
    ASSERT_EQ(Full(Target(), ann_.idToken).status, 200);
    EXPECT_TRUE(Kept(Target(), ann_.idToken)) << "held again after a full read";

    // A write through this instance, with no notice yet (it counts its own
    // commits where the store sends notices; SQLite sends none, so there a
    // notice stands for it).
    ASSERT_EQ(s_->Call("PUT", "/v1/db/users/" + ann_.uid + "/HighScore", "70", ann_.idToken).status, 200);
    if (GetParam() == "sqlite") ++notices_->count;
    if (auto kept = Kept(Target(), ann_.idToken)) {
        EXPECT_EQ(nlohmann::json::parse(kept->body)["user"]["position"], 1) << "never the board before the write";
    }
    ASSERT_EQ(Full(Target(), ann_.idToken).body["user"]["position"], 1);

    // Notices that may have gone unheard.
    ASSERT_TRUE(Kept(Target(), ann_.idToken));
    notices_->listening = false;
    EXPECT_FALSE(Kept(Target(), ann_.idToken)) << "not listening";
    notices_->listening = true;

    // Bob reads too, and then his session ends.
    ASSERT_EQ(Full(Target(), bob_.idToken).status, 200);
    ASSERT_TRUE(Kept(Target(), bob_.idToken));
    ASSERT_EQ(s_->Post("/v1/accounts:signOut", {{"refreshToken", bob_.refreshToken}}, bob_.idToken).status, 200);
    EXPECT_FALSE(Kept(Target(), bob_.idToken)) << "signed out";
    EXPECT_EQ(Full(Target(), bob_.idToken).status, 401);
    EXPECT_FALSE(Kept(Target(), bob_.idToken)) << "still signed out once the revocation is read";

    // Ann's token past its lifetime.
    ASSERT_TRUE(Kept(Target(), ann_.idToken) || Full(Target(), ann_.idToken).status == 200);
    s_->clock().Advance(TestServer::Cheap().idTokenLifetimeMs + 1);
    EXPECT_FALSE(Kept(Target(), ann_.idToken)) << "expired";
    EXPECT_EQ(Full(Target(), ann_.idToken).status, 401);
    EXPECT_FALSE(Kept(Target(), ann_.idToken)) << "expired, with the keys read again";
}

PF_STORE_SUITE(KeptReadsTest);

}  // namespace
}  // namespace cloudtest
