// Verified scores: runs, seeds, proofs, the verifier workers and the board,
// against SQLite and PostgreSQL. Proofs come from levels the built-in player
// plays on the game's own core, as the game would send them.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "Scripts/persistence/Base64.h"
#include "Scripts/proof/LevelProof.h"
#include "app/pillfall/InputScript.h"
#include "app/pillfall/ProofReplay.h"
#include "cloud/runs/RunService.h"
#include "cloud/runs/VerifierPool.h"
#include "support/StoreParam.h"

namespace cloudtest {
namespace {

using nlohmann::json;
using proof::LevelProof;

std::string Base64(const std::string& bytes) {
    return ::Base64::Encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

cloud::CloudOptions Verified(int workers) {
    cloud::CloudOptions o = TestServer::Cheap();
    o.scores = cloud::ScoreMode::Verified;
    o.verifier.program = PILLFALL_VERIFY_BINARY;
    o.verifier.workers = workers;
    o.verifier.pollMs = 20;
    // A sanitized build on a busy machine replays ten times slower; the
    // refusals tested here are not the time limit.
    o.verifier.cpuSeconds = 120;
    return o;
}

LevelProof Play(int virusLevel, int speed, uint64_t seed, uint32_t start) {
    static auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    return runner::PlayAutoplayProof(
        {static_cast<uint8_t>(virusLevel), static_cast<uint8_t>(speed), false, seed, start}, resources);
}

// Seeds come from the service, so which turn matters differs between runs: a
// turn the wall blocks changes nothing, and a proof that still reaches its
// end is a good one. Leaves out the first turn whose absence the game's own
// replay notices.
void LeaveOutATurnThatMatters(LevelProof& p) {
    static auto resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    for (auto& c : p.input) {
        if (!(c.actions & runner::kRotate)) continue;
        c.actions &= ~runner::kRotate;
        if (!runner::Verify(p, resources).accepted) return;
        c.actions |= runner::kRotate;
    }
    ADD_FAILURE() << "no turn of the level changes its end";
}

class RunsTest : public StoreTest {
protected:
    static std::string RunPath(const std::string& run) { return "/v1/runs/" + run; }

    static Answer Submit(TestServer& s, const TestUser& u, const std::string& run, int level, const std::string& bytes) {
        return s.Post(RunPath(run) + "/levels/" + std::to_string(level) + "/proof", {{"proof", Base64(bytes)}}, u.idToken);
    }
    static Answer Submit(TestServer& s, const TestUser& u, const std::string& run, int level, const LevelProof& p) {
        return Submit(s, u, run, level, proof::Encode(p));
    }

    // The run's level once its verdict is in.
    static json Decided(TestServer& s, const TestUser& u, const std::string& run, int level) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            Answer a = s.Call("GET", RunPath(run), "", u.idToken);
            EXPECT_EQ(a.status, 200) << a.raw;
            for (const auto& l : a.body["levels"])
                if (l["level"] == level && l["state"] != "queued" && l["state"] != "issued") return l;
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "no verdict for level " << level << ": " << a.raw;
                return json();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    static json Record(TestServer& s, const TestUser& u) {
        return s.Call("GET", "/v1/db/users/" + u.uid, "", u.idToken).body;
    }
    static json Board(TestServer& s, const TestUser& u) {
        return s.Call("GET", "/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + u.uid, "", u.idToken).body;
    }
};

TEST_P(RunsTest, PlayedRunWithResumeIsVerifiedAndReachesTheBoard) {
    PF_SKIP_WITHOUT_STORE();
    // One instance takes the proofs and verifies none; a second on the same store verifies.
    TestServer& front = Server(Verified(0));
    const TestUser u = SignUp(front, "runner@example.com");
    Answer start = front.Post("/v1/runs", json::object(), u.idToken);
    ASSERT_EQ(start.status, 200) << start.raw;
    const std::string run = start.body["runId"];
    ASSERT_EQ(start.body["level"], 1);

    LevelProof p1 = Play(0, 1, start.body["seed"], 0);
    for (int again = 0; p1.end != proof::End::Complete && again < 5; ++again) {
        Answer resumed = front.Post(RunPath(run) + "/levels", {{"level", 1}}, u.idToken);
        ASSERT_EQ(resumed.status, 200) << resumed.raw;
        p1 = Play(0, 1, resumed.body["seed"], 0);
    }
    ASSERT_EQ(p1.end, proof::End::Complete);
    ASSERT_EQ(Submit(front, u, run, 1, p1).status, 202);
    // Waiting for its verdict, the claim shows in the player's own record only.
    json record = Record(front, u);
    EXPECT_EQ(record.value(cloud::kPendingField, json()), p1.endScore) << record;
    EXPECT_FALSE(record.contains("HighScore"));
    EXPECT_TRUE(Board(front, u)["user"].is_null());

    Answer second = front.Post(RunPath(run) + "/levels", {{"level", 2}}, u.idToken);
    ASSERT_EQ(second.status, 200) << second.raw;
    // The game closed during level 2 and resumed it later: the level starts
    // again on a new seed, and the first one is no good any more.
    Answer resumed = front.Post(RunPath(run) + "/levels", {{"level", 2}}, u.idToken);
    ASSERT_EQ(resumed.status, 200) << resumed.raw;
    EXPECT_NE(resumed.body["seed"], second.body["seed"]);
    const LevelProof stale = Play(1, 1, second.body["seed"], p1.endScore);
    Answer refused = Submit(front, u, run, 2, stale);
    EXPECT_EQ(refused.status, 400);
    EXPECT_NE(refused.message().find("seed"), std::string::npos) << refused.raw;

    // The built-in player loses a level now and then; resuming once more
    // gives a new seed, as it would for a player.
    LevelProof p2 = Play(1, 1, resumed.body["seed"], p1.endScore);
    for (int again = 0; p2.end != proof::End::Complete && again < 5; ++again) {
        resumed = front.Post(RunPath(run) + "/levels", {{"level", 2}}, u.idToken);
        ASSERT_EQ(resumed.status, 200) << resumed.raw;
        p2 = Play(1, 1, resumed.body["seed"], p1.endScore);
    }
    ASSERT_EQ(p2.end, proof::End::Complete);
    ASSERT_EQ(Submit(front, u, run, 2, p2).status, 202);
    Answer third = front.Post(RunPath(run) + "/levels", {{"level", 3}}, u.idToken);
    ASSERT_EQ(third.status, 200) << third.raw;
    const LevelProof p3 = Play(2, 1, third.body["seed"], p2.endScore);
    ASSERT_EQ(Submit(front, u, run, 3, p3).status, 202);
    EXPECT_EQ(Record(front, u).value(cloud::kPendingField, json()), p3.endScore);

    Server(Verified(2));
    for (int level = 1; level <= 3; ++level) {
        json l = Decided(front, u, run, level);
        EXPECT_EQ(l["state"], "accepted") << l;
    }
    record = Record(front, u);
    EXPECT_EQ(record.value("HighScore", json()), p3.endScore) << record;
    EXPECT_FALSE(record.contains(cloud::kPendingField)) << record;
    json board = Board(front, u);
    ASSERT_EQ(board["top"].size(), 1u) << board;
    EXPECT_EQ(board["top"][0]["key"], u.uid);
    EXPECT_EQ(board["top"][0]["value"]["HighScore"], p3.endScore);
}

TEST_P(RunsTest, RefusedProofsNeverReachTheBoard) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server(Verified(2));
    struct Case {
        const char* name;
        int level;  // the tampered proof is for this level; the ones before it are honest
        std::function<void(LevelProof&)> tamper;
        int status;          // at submission
        const char* reason;  // of the refusal, at submission or in the verdict
    };
    const Case cases[] = {
        {"one input line changed", 1, [](LevelProof& p) { LeaveOutATurnThatMatters(p); }, 202, "the replay"},
        {"forged end score", 1, [](LevelProof& p) { p.endScore += 1000; }, 202, "the proof claims"},
        {"later rules version", 1, [](LevelProof& p) { p.rulesVersion = proof::kRulesVersion + 1; }, 202, "rules version"},
        {"start score that does not chain", 2, [](LevelProof&) {}, 202, "does not chain"},
        {"seed not issued", 1, [](LevelProof& p) { p.seed += 1; }, 400, "seed"},
        {"over-long proof", 1, [](LevelProof& p) {
             p.frames = proof::kMaxFrames;
             for (uint32_t f = 1; f <= 33000; ++f) p.input.push_back({p.input.back().frame + 6, uint8_t(f % 2)});
         }, 400, "over the limit"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestUser u = SignUp(s, "refused" + std::to_string(n++) + "@example.com");
        Answer start = s.Post("/v1/runs", json::object(), u.idToken);
        const std::string run = start.body["runId"];
        uint64_t seed = start.body["seed"];
        uint32_t score = 0;
        int64_t honestBest = -1;
        for (int level = 1; level < c.level; ++level) {
            const LevelProof honest = Play(level - 1, 3, seed, score);
            ASSERT_EQ(Submit(s, u, run, level, honest).status, 202);
            ASSERT_EQ(Decided(s, u, run, level)["state"], "accepted");
            score = honest.endScore;
            honestBest = honest.endScore;
            seed = s.Post(RunPath(run) + "/levels", {{"level", level + 1}}, u.idToken).body["seed"];
        }
        // A chain that breaks: the level starts 50 points above where the last one ended.
        const uint32_t start0 = c.level > 1 ? score + 50 : score;
        LevelProof p = Play(c.level - 1, 3, seed, start0);
        c.tamper(p);
        Answer a = Submit(s, u, run, c.level, p);
        ASSERT_EQ(a.status, c.status) << a.raw;
        std::string reason = a.message();
        if (c.status == 202) {
            json verdict = Decided(s, u, run, c.level);
            EXPECT_EQ(verdict["state"], "refused") << verdict;
            reason = verdict.value("reason", "");
        } else {
            EXPECT_EQ(a.code(), 4);
        }
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        const json record = Record(s, u);
        EXPECT_FALSE(record.is_object() && record.contains(cloud::kPendingField)) << record;
        if (honestBest < 0) {
            EXPECT_FALSE(record.is_object() && record.contains("HighScore")) << record;
            EXPECT_TRUE(Board(s, u)["user"].is_null());
        } else {
            EXPECT_EQ(record.value("HighScore", json()), honestBest) << record;
        }
    }
}

TEST_P(RunsTest, OnlyTheServiceWritesHighScoreWhenVerified) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server(Verified(1));
    EXPECT_EQ(s.Call("GET", "/v1/runs").body, (json{{"scores", "verified"}}));
    const TestUser u = SignUp(s, "writer@example.com");
    const std::string rec = "/v1/db/users/" + u.uid;
    struct Case {
        const char* name;
        std::string path;
        json value;
    };
    const Case refused[] = {
        {"the field", rec + "/HighScore", 999999},
        {"the record with it", rec, {{"username", "x"}, {"HighScore", 999999}}},
        {"the pending claim", rec + "/" + cloud::kPendingField, 5},
    };
    for (const Case& c : refused) {
        Answer a = s.Call("PUT", c.path, c.value.dump(), u.idToken);
        EXPECT_EQ(a.status, 403) << c.name << ": " << a.raw;
        EXPECT_EQ(a.code(), 3) << c.name;
    }

    Answer start = s.Post("/v1/runs", json::object(), u.idToken);
    const LevelProof p = Play(0, 3, start.body["seed"], 0);
    ASSERT_EQ(Submit(s, u, start.body["runId"], 1, p).status, 202);
    ASSERT_EQ(Decided(s, u, start.body["runId"], 1)["state"], "accepted");
    // The game's own writes of the whole record keep the verified score.
    ASSERT_EQ(s.Call("PUT", rec, json{{"username", "Pat"}, {"save", "s"}}.dump(), u.idToken).status, 200);
    EXPECT_EQ(Record(s, u), (json{{"username", "Pat"}, {"save", "s"}, {"HighScore", p.endScore}}));
    ASSERT_EQ(s.Call("DELETE", rec, "", u.idToken).status, 200);
    EXPECT_EQ(Record(s, u), (json{{"HighScore", p.endScore}}));
    EXPECT_EQ(Board(s, u)["user"]["position"], 1);

    // Runs belong to their player.
    const TestUser other = SignUp(s, "other@example.com");
    EXPECT_EQ(s.Call("GET", "/v1/runs/" + start.body["runId"].get<std::string>(), "", other.idToken).status, 404);
    EXPECT_EQ(Submit(s, other, start.body["runId"], 1, p).status, 404);
    EXPECT_EQ(s.Post("/v1/runs", json::object()).status, 401);
}

TEST_P(RunsTest, OpenScoresAreWrittenByTheClient) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server();
    const TestUser u = SignUp(s, "open@example.com");
    EXPECT_EQ(s.Call("GET", "/v1/runs").body, (json{{"scores", "open"}}));
    EXPECT_EQ(s.Call("PUT", "/v1/db/users/" + u.uid + "/HighScore", "1234", u.idToken).status, 200);
    EXPECT_EQ(s.Post("/v1/runs", json::object(), u.idToken).status, 404);
    EXPECT_EQ(Board(s, u)["user"]["position"], 1);
}

TEST_P(RunsTest, LevelsStartOnlyInOrder) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server(Verified(0));
    const TestUser u = SignUp(s, "order@example.com");
    const std::string run = s.Post("/v1/runs", json::object(), u.idToken).body["runId"];
    // Level 2 waits for level 1's proof, and a level the player lost ends the run.
    EXPECT_EQ(s.Post(RunPath(run) + "/levels", {{"level", 2}}, u.idToken).status, 409);
    EXPECT_EQ(s.Post(RunPath(run) + "/levels", {{"level", 3}}, u.idToken).status, 409);
    EXPECT_EQ(s.Post(RunPath(run) + "/levels", {{"level", "2"}}, u.idToken).status, 400);
    EXPECT_EQ(s.Post(RunPath(run) + "/levels", {{"level", 2}}, u.idToken).status, 409);
    Answer bad = Submit(s, u, run, 1, std::string("garbage"));
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.code(), 4);
    EXPECT_EQ(s.Post(RunPath(run) + "/levels/1/proof", {{"proof", "%%%"}}, u.idToken).status, 400);
    EXPECT_EQ(Submit(s, u, run, 9, std::string("x")).status, 400);
}

TEST_P(RunsTest, StartingRunsIsLimitedPerPlayer) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server(Verified(0));
    const TestUser u = SignUp(s, "many@example.com");
    for (int i = 0; i < 120; ++i) ASSERT_EQ(s.Post("/v1/runs", json::object(), u.idToken).status, 200) << i;
    Answer over = s.Post("/v1/runs", json::object(), u.idToken);
    EXPECT_EQ(over.status, 429);
    EXPECT_EQ(over.code(), 13);
    // Another player is not held up, and the hour passes.
    EXPECT_EQ(s.Post("/v1/runs", json::object(), SignUp(s, "few@example.com").idToken).status, 200);
    s.clock().Advance(60 * 60 * 1000 + 1);
    const TestUser again{u.uid, s.Post("/v1/accounts:signInWithPassword", {{"email", u.email}, {"password", "secret1"}}).body["idToken"], "", u.email};
    EXPECT_EQ(s.Post("/v1/runs", json::object(), again.idToken).status, 200);
}

// A worker's lease ends: another takes the proof; the first one's late verdict is dropped.
TEST_P(RunsTest, ExpiredLeaseGoesToAnotherWorkerAndIsDecidedOnce) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server(Verified(0));
    const TestUser u = SignUp(s, "lease@example.com");
    Answer start = s.Post("/v1/runs", json::object(), u.idToken);
    const LevelProof p = Play(0, 3, start.body["seed"], 0);
    ASSERT_EQ(Submit(s, u, start.body["runId"], 1, p).status, 202);

    cloud::RunService& runs = s.service().runs();
    auto first = runs.Lease("w1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->attempts, 1);
    EXPECT_EQ(first->proof, proof::Encode(p));
    EXPECT_FALSE(runs.Lease("w2")) << "held by w1";
    s.clock().Advance(s.service().options().verifier.leaseMs + 1);
    auto second = runs.Lease("w2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->attempts, 2);

    cloud::ProofVerdict accepted{true, p.endScore, 1, 3, ""};
    EXPECT_FALSE(runs.Decide(*first, "w1", accepted));
    EXPECT_TRUE(runs.Decide(*second, "w2", accepted));
    EXPECT_FALSE(runs.Decide(*second, "w2", accepted));
    EXPECT_FALSE(runs.Lease("w3"));
    EXPECT_EQ(Record(s, u).value("HighScore", json()), p.endScore);
}

TEST_P(RunsTest, KilledVerifierLosesNoProof) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server(Verified(1));
    std::atomic<int> leases{0};
    s.service().verifiers()->OnLeased([&](const cloud::LeasedProof&, pid_t pid) {
        if (leases++ == 0) kill(pid, SIGKILL);  // dies with the proof in hand
    });
    const TestUser u = SignUp(s, "killed@example.com");
    Answer start = s.Post("/v1/runs", json::object(), u.idToken);
    const std::string run = start.body["runId"];
    const LevelProof p = Play(0, 3, start.body["seed"], 0);
    ASSERT_EQ(Submit(s, u, run, 1, p).status, 202);
    EXPECT_EQ(Decided(s, u, run, 1)["state"], "accepted");
    EXPECT_EQ(leases, 2);
    EXPECT_EQ(s.service().verifiers()->decided(), 1);
    auto conn = s.service().database().Acquire();
    auto rows = conn->Query("SELECT attempts FROM run_levels WHERE run_id = ?", {run});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Int(0), 2);
    EXPECT_EQ(Record(s, u).value("HighScore", json()), p.endScore);
}

PF_STORE_SUITE(RunsTest);

}  // namespace
}  // namespace cloudtest
