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
#include "runner/InputScript.h"
#include "runner/ProofReplay.h"
#include "cloud/runs/ProofHeader.h"
#include "cloud/runs/RunService.h"
#include "cloud/runs/VerifierPool.h"
#include "cloud/sql/OpenDatabase.h"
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
    // The clock moves on by each level's playing time, and the built-in
    // player now and then takes most of an hour over one: sign-ins outlast it.
    o.idTokenLifetimeMs = int64_t{30} * 24 * 60 * 60 * 1000;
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

    // Sends a proof once its level could have been played: the test's clock
    // moves on by the level's frames at 60 a second (`inRealTime` false: at once).
    static Answer Submit(TestServer& s, const TestUser& u, const std::string& run, int level, const std::string& bytes,
                         bool inRealTime = true) {
        std::string error;
        if (auto header = cloud::ReadProofHeader(bytes, error); header && inRealTime)
            s.clock().Advance(int64_t{header->frames} * 1000 / 60 + 1);
        return s.Post(RunPath(run) + "/levels/" + std::to_string(level) + "/proof", {{"proof", Base64(bytes)}}, u.idToken);
    }
    static Answer Submit(TestServer& s, const TestUser& u, const std::string& run, int level, const LevelProof& p,
                         bool inRealTime = true) {
        return Submit(s, u, run, level, proof::Encode(p), inRealTime);
    }
    static Answer Ask(TestServer& s, const TestUser& u, const std::string& run, int level) {
        return s.Post(RunPath(run) + "/levels", {{"level", level}}, u.idToken);
    }
    // A new run whose level 1 (level 0 at speed 3) the built-in player clears; its proof not sent yet.
    static std::pair<std::string, LevelProof> RunWithAClearedLevel(TestServer& s, const TestUser& u) {
        for (int again = 0; again < 5; ++again) {
            Answer start = s.Post("/v1/runs", json::object(), u.idToken);
            EXPECT_EQ(start.status, 200) << start.raw;
            LevelProof p = Play(0, 3, start.body["seed"], 0);
            if (p.end == proof::End::Complete) return {start.body["runId"], p};
        }
        ADD_FAILURE() << "the built-in player lost level 1 five times";
        return {};
    }
    static std::string LevelState(TestServer& s, const TestUser& u, const std::string& run, int level) {
        const json levels = s.Call("GET", RunPath(run), "", u.idToken).body["levels"];
        for (const auto& l : levels)
            if (l["level"] == level) return l["state"];
        return "";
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
    ASSERT_EQ(start.body["level"], 1);
    // The built-in player loses a level now and then: the next try is a new run, as it would be for a player.
    auto [run, p1] = RunWithAClearedLevel(front, u);
    ASSERT_EQ(p1.end, proof::End::Complete);
    ASSERT_EQ(Submit(front, u, run, 1, p1).status, 202);
    // Waiting for its verdict, the claim shows in the player's own record only.
    json record = Record(front, u);
    EXPECT_EQ(record.value(cloud::kPendingField, json()), p1.endScore) << record;
    EXPECT_FALSE(record.contains("HighScore"));
    EXPECT_TRUE(Board(front, u)["user"].is_null());

    Answer second = Ask(front, u, run, 2);
    ASSERT_EQ(second.status, 200) << second.raw;
    // The game closed during level 2 and resumed it later: the level goes on on its own seed.
    Answer resumed = Ask(front, u, run, 2);
    ASSERT_EQ(resumed.status, 200) << resumed.raw;
    EXPECT_EQ(resumed.body["seed"], second.body["seed"]);
    const LevelProof p2 = Play(1, 3, resumed.body["seed"], p1.endScore);
    ASSERT_EQ(p2.end, proof::End::Complete);
    ASSERT_EQ(Submit(front, u, run, 2, p2).status, 202);
    Answer third = Ask(front, u, run, 3);
    ASSERT_EQ(third.status, 200) << third.raw;
    const LevelProof p3 = Play(2, 3, third.body["seed"], p2.endScore);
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

// What a client that does not play fair tries, each refused or of no use.
TEST_P(RunsTest, CheatsAreRefusedOrOfNoUse) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& server = Server(Verified(1));
    struct Cheat {
        const char* name;
        std::function<void(TestServer&, const TestUser&)> tryIt;
    };
    const Cheat cheats[] = {
        {"asking again for the open level's seed (seed shopping)",
         [](TestServer& s, const TestUser& u) {
             Answer start = s.Post("/v1/runs", json::object(), u.idToken);
             const std::string run = start.body["runId"];
             for (int i = 0; i < 5; ++i) {
                 Answer again = Ask(s, u, run, 1);
                 ASSERT_EQ(again.status, 200) << again.raw;
                 EXPECT_EQ(again.body["seed"], start.body["seed"]);
             }
             // The next level's seed is as fixed once it is out.
             auto [cleared, p] = RunWithAClearedLevel(s, u);
             ASSERT_EQ(Submit(s, u, cleared, 1, p).status, 202);
             Answer second = Ask(s, u, cleared, 2);
             ASSERT_EQ(second.status, 200) << second.raw;
             for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask(s, u, cleared, 2).body["seed"], second.body["seed"]);
         }},
        {"a proof sent sooner than its frames take to play",
         [](TestServer& s, const TestUser& u) {
             auto [run, p] = RunWithAClearedLevel(s, u);
             ASSERT_GT(p.frames, 600u);
             // Just inside the slack is still in time for a real player; a millisecond sooner is not.
             const int64_t least = cloud::RunService::MinPlayMs(p.frames);
             EXPECT_LT(least, int64_t{p.frames} * 1000 / 60);
             s.clock().Advance(least - 1);
             Answer fast = Submit(s, u, run, 1, p, /*inRealTime=*/false);
             EXPECT_EQ(fast.status, 400) << fast.raw;
             EXPECT_EQ(fast.code(), 4);
             EXPECT_NE(fast.message().find("s to play at 60 a second, but its seed was issued only"), std::string::npos)
                 << fast.raw;
             EXPECT_EQ(LevelState(s, u, run, 1), "refused");
             EXPECT_EQ(Submit(s, u, run, 1, p).status, 409) << "the level has had its one proof";
             auto [inTime, q] = RunWithAClearedLevel(s, u);
             s.clock().Advance(cloud::RunService::MinPlayMs(q.frames));
             EXPECT_EQ(Submit(s, u, inTime, 1, q, /*inRealTime=*/false).status, 202);
             EXPECT_EQ(Decided(s, u, inTime, 1)["state"], "accepted");
         }},
        {"asking for seeds after a refused level",
         [](TestServer& s, const TestUser& u) {
             // Refused at once (too fast) and refused by the replay (a forged score).
             auto [fast, p] = RunWithAClearedLevel(s, u);
             ASSERT_EQ(Submit(s, u, fast, 1, p, /*inRealTime=*/false).status, 400);
             auto [forged, q] = RunWithAClearedLevel(s, u);
             q.endScore += 1000;
             ASSERT_EQ(Submit(s, u, forged, 1, q).status, 202);
             // The next level was handed out while level 1 waited for its verdict.
             ASSERT_EQ(Ask(s, u, forged, 2).status, 200);
             ASSERT_EQ(Decided(s, u, forged, 1)["state"], "refused");
             for (const std::string& run : {fast, forged}) {
                 for (int level : {1, 2, 3}) {
                     Answer a = Ask(s, u, run, level);
                     EXPECT_EQ(a.status, 409) << level << ": " << a.raw;
                     EXPECT_NE(a.message().find("This run has ended: its level 1 was refused"), std::string::npos) << a.raw;
                 }
             }
         }},
    };
    int n = 0;
    for (const Cheat& c : cheats) {
        SCOPED_TRACE(c.name);
        c.tryIt(server, SignUp(server, "cheat" + std::to_string(n++) + "@example.com"));
    }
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

// Watching is public, so one client address gets its share an hour: a
// refused ask or a broken one uses none of it.
TEST_P(RunsTest, WatchingIsLimitedPerClientAddress) {
    PF_SKIP_WITHOUT_STORE();
    cloud::CloudOptions o = Verified(0);
    o.watchesPerClient = 3;
    TestServer& s = Server(o);
    const auto best = [&s](const std::string& query) { return s.Call("GET", "/v1/runs/best" + query); };
    for (int i = 0; i < 5; ++i) ASSERT_EQ(best("?uid=").status, 400);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(best("?uid=nobody").status, 404) << i;
    for (int i = 0; i < 2; ++i) {
        Answer over = best("?uid=nobody");
        EXPECT_EQ(over.status, 429) << over.raw;
        EXPECT_EQ(over.code(), 13);
        EXPECT_NE(over.message().find("Try again in 60 minutes."), std::string::npos) << over.raw;
    }
    s.clock().Advance(60 * 60 * 1000 + 1);
    EXPECT_EQ(best("?uid=nobody").status, 404);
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

// A verifier that dies from outside (killed, stopped until it times out)
// costs the proof nothing: it stays queued and is accepted once a verifier
// runs. One that crashes on the proof itself (as running out of its memory
// limit does) counts, and the proof is refused after the attempts allowed.
TEST_P(RunsTest, VerifierFaultsLeaveHonestProofsQueued) {
    PF_SKIP_WITHOUT_STORE();
    struct Case {
        const char* name;
        int signal;  // sent to the verifier with the proof in hand
        int times;
        const char* state;
        int attempts;  // counted against the proof in the end
    };
    const Case cases[] = {
        {"killed from outside, more often than the attempts allowed", SIGKILL, 4, "accepted", 1},
        {"terminated from outside", SIGTERM, 4, "accepted", 1},
        {"hanging until the service gives up on it", SIGSTOP, 1, "accepted", 1},
        {"crashing on the proof", SIGABRT, 3, "refused", 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud::CloudOptions o = Verified(1);
        o.verifier.faultBackoffMs = 10;
        o.verifier.faultBackoffMaxMs = 50;
        if (c.signal == SIGSTOP) {
            // The wait for a verdict is the longer of the lease less a second and three times the CPU limit.
            o.verifier.cpuSeconds = 1;
            o.verifier.leaseMs = 3000;
        }
        TestServer& s = Server(o);
        std::atomic<int> leases{0};
        s.service().verifiers()->OnLeased([&](const cloud::LeasedProof&, pid_t pid) {
            if (leases++ < c.times) kill(pid, c.signal);
        });
        const TestUser u = SignUp(s, "fault" + std::to_string(n++) + "@example.com");
        auto [run, p] = RunWithAClearedLevel(s, u);
        ASSERT_EQ(Submit(s, u, run, 1, p).status, 202);
        const json l = Decided(s, u, run, 1);
        EXPECT_EQ(l["state"], c.state) << l;
        if (std::string(c.state) == "refused") {
            EXPECT_NE(l.value("reason", "").find("crashed on this proof 3 times"), std::string::npos) << l;
        }
        {
            auto conn = s.service().database().Acquire();
            auto rows = conn->Query("SELECT attempts FROM run_levels WHERE run_id = ?", {run});
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].Int(0), c.attempts);
        }
        EXPECT_EQ(s.service().verifiers()->decided(), 1);
        if (std::string(c.state) == "accepted") {
            EXPECT_EQ(Record(s, u).value("HighScore", json()), p.endScore);
        }
        servers_.clear();
    }
}

// No verifier at the named place: honest proofs wait, the instance is not
// ready, and once the program is there they are verified and it is ready again.
TEST_P(RunsTest, AMissingVerifierLeavesProofsQueuedUntilOneRuns) {
    PF_SKIP_WITHOUT_STORE();
    const std::filesystem::path program = folder_ / "bin" / "pillfall-verify";
    cloud::CloudOptions o = Verified(1);
    o.verifier.program = program;
    o.verifier.faultBackoffMs = 10;
    o.verifier.faultBackoffMaxMs = 100;
    TestServer& s = Server(o);
    EXPECT_EQ(s.Call("GET", "/v1/ready").status, 200) << "not known yet: no verifier was needed";
    const TestUser u = SignUp(s, "missing@example.com");
    auto [run, p] = RunWithAClearedLevel(s, u);
    ASSERT_EQ(Submit(s, u, run, 1, p).status, 202);
    auto ready = [&](int status) {
        for (int i = 0; i < 1000 && s.Call("GET", "/v1/ready").status != status; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return s.Call("GET", "/v1/ready");
    };
    Answer notReady = ready(503);
    EXPECT_EQ(notReady.status, 503);
    EXPECT_NE(notReady.message().find("No verifier runs"), std::string::npos) << notReady.raw;
    EXPECT_EQ(s.Call("GET", "/v1/health").status, 200) << "alive, only not ready";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // many tries, none counted
    EXPECT_EQ(LevelState(s, u, run, 1), "queued");

    std::filesystem::create_directories(program.parent_path());
    std::filesystem::create_symlink(PILLFALL_VERIFY_BINARY, program);
    EXPECT_EQ(Decided(s, u, run, 1)["state"], "accepted");
    EXPECT_EQ(ready(200).status, 200);
    auto conn = s.service().database().Acquire();
    EXPECT_EQ(conn->Query("SELECT attempts FROM run_levels WHERE run_id = ?", {run}).at(0).Int(0), 1);
}

// A store made before levels kept the time their seed went out gains the
// column when the service opens it, and its runs go on.
TEST_P(RunsTest, AStoreFromBeforeIssueTimesGainsThem) {
    PF_SKIP_WITHOUT_STORE();
    {
        auto db = cloud::OpenDatabase(spec_, 1);
        auto conn = db->Acquire();
        conn->Exec("ALTER TABLE run_levels DROP COLUMN issued_at");
        conn->Exec("DROP TABLE schema_version");  // and from before schema versions
    }
    TestServer& s = Server(Verified(1));
    const TestUser u = SignUp(s, "older@example.com");
    auto [run, p] = RunWithAClearedLevel(s, u);
    Answer again = Ask(s, u, run, 1);
    EXPECT_EQ(again.status, 200) << again.raw;
    EXPECT_EQ(again.body["seed"], p.seed);
    EXPECT_EQ(Submit(s, u, run, 1, p, /*inRealTime=*/false).status, 400) << "the bound holds on the old store too";
    auto [next, q] = RunWithAClearedLevel(s, u);
    ASSERT_EQ(Submit(s, u, next, 1, q).status, 202);
    EXPECT_EQ(Decided(s, u, next, 1)["state"], "accepted");
}

// The handshake `serve` makes before it starts, and each worker after a fault.
TEST(VerifierHandshake, AnswersTheRulesVersionOrWhyNot) {
    std::string why;
    EXPECT_EQ(cloud::VerifierPool::Handshake(PILLFALL_VERIFY_BINARY, why), proof::kRulesVersion) << why;
    struct Case {
        const char* program;
        const char* why;
    };
    const Case cases[] = {
        {"/no/such/pillfall-verify", "cannot start /no/such/pillfall-verify"},
        {"/bin/false", "is not a verifier that runs here"},
        {"/bin/echo", "is not a verifier that runs here"},
    };
    for (const Case& c : cases) {
        why.clear();
        EXPECT_FALSE(cloud::VerifierPool::Handshake(c.program, why)) << c.program;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// The proofs of a listed player's best run are anyone's to watch; nobody
// else's, and nothing that was refused.
TEST_P(RunsTest, BestRunProofsArePublicForListedPlayersOnly) {
    PF_SKIP_WITHOUT_STORE();
    TestServer& s = Server(Verified(2));
    const auto best = [&s](const std::string& query) { return s.Call("GET", "/v1/runs/best" + query); };

    // A run of two cleared levels, then a worse run: the first is the one shown.
    const TestUser star = SignUp(s, "star@example.com");
    auto [run, p1] = RunWithAClearedLevel(s, star);
    ASSERT_EQ(Submit(s, star, run, 1, p1).status, 202);
    const uint64_t seed2 = Ask(s, star, run, 2).body["seed"];
    const LevelProof p2 = Play(1, 3, seed2, p1.endScore);
    ASSERT_EQ(Submit(s, star, run, 2, p2).status, 202);
    ASSERT_EQ(Decided(s, star, run, 2)["state"], "accepted");
    // Newer runs after it drop older proofs, never the best run's.
    for (int i = 0; i < cloud::kRunsKeepingProofs + 1; ++i) ASSERT_EQ(s.Post("/v1/runs", json::object(), star.idToken).status, 200);
    Answer watched = best("?uid=" + star.uid);
    ASSERT_EQ(watched.status, 200) << watched.raw;
    EXPECT_EQ(watched.body["uid"], star.uid);
    EXPECT_EQ(watched.body["runId"], run);
    EXPECT_EQ(watched.body["score"], p2.endScore);
    EXPECT_FALSE(watched.body.contains("next"));
    ASSERT_EQ(watched.body["levels"].size(), 2u) << watched.raw;
    const LevelProof* sent[] = {&p1, &p2};
    for (int i = 0; i < 2; ++i) {
        const json& l = watched.body["levels"][i];
        EXPECT_EQ(l["level"], i + 1);
        EXPECT_EQ(l["score"], sent[i]->endScore);
        EXPECT_EQ(l["proof"], Base64(proof::Encode(*sent[i])));
    }
    Answer second = best("?uid=" + star.uid + "&from=2");
    ASSERT_EQ(second.status, 200) << second.raw;
    ASSERT_EQ(second.body["levels"].size(), 1u);
    EXPECT_EQ(second.body["levels"][0]["level"], 2);

    // Level 1 accepted, level 2 refused: level 1 is the best game, and all there is of it.
    const TestUser cut = SignUp(s, "cut@example.com");
    auto [cutRun, c1] = RunWithAClearedLevel(s, cut);
    ASSERT_EQ(Submit(s, cut, cutRun, 1, c1).status, 202);
    LevelProof c2 = Play(1, 3, Ask(s, cut, cutRun, 2).body["seed"], c1.endScore);
    c2.endScore += 1000;
    ASSERT_EQ(Submit(s, cut, cutRun, 2, c2).status, 202);
    ASSERT_EQ(Decided(s, cut, cutRun, 2)["state"], "refused");
    Answer cutWatch = best("?uid=" + cut.uid);
    ASSERT_EQ(cutWatch.status, 200) << cutWatch.raw;
    ASSERT_EQ(cutWatch.body["levels"].size(), 1u);
    EXPECT_EQ(cutWatch.body["score"], c1.endScore);
    // A board reset by the operator clears the best from the record: the run is no longer the board's.
    const TestUser reset = SignUp(s, "reset@example.com");
    auto [resetRun, r1] = RunWithAClearedLevel(s, reset);
    ASSERT_EQ(Submit(s, reset, resetRun, 1, r1).status, 202);
    ASSERT_EQ(Decided(s, reset, resetRun, 1)["state"], "accepted");
    ASSERT_EQ(best("?uid=" + reset.uid).status, 200);
    cloud::OpenDatabase(spec_, 1)->Acquire()->Exec("DELETE FROM nodes WHERE path = ?", {"users/" + reset.uid + "/HighScore"});

    // Refused from its first level: never listed.
    const TestUser cheat = SignUp(s, "cheat@example.com");
    auto [cheatRun, forged] = RunWithAClearedLevel(s, cheat);
    forged.endScore += 1000;
    ASSERT_EQ(Submit(s, cheat, cheatRun, 1, forged).status, 202);
    ASSERT_EQ(Decided(s, cheat, cheatRun, 1)["state"], "refused");
    // Listed once, then the account deleted with its board row.
    const TestUser gone = SignUp(s, "gone@example.com");
    auto [goneRun, g1] = RunWithAClearedLevel(s, gone);
    ASSERT_EQ(Submit(s, gone, goneRun, 1, g1).status, 202);
    ASSERT_EQ(Decided(s, gone, goneRun, 1)["state"], "accepted");
    ASSERT_EQ(best("?uid=" + gone.uid).status, 200);
    ASSERT_EQ(s.Post("/v1/accounts:delete", json::object(), gone.idToken).status, 200);
    const TestUser idle = SignUp(s, "idle@example.com");

    struct Case {
        const char* name;
        std::string query;
        int status;
    };
    const Case refused[] = {
        {"a refused run", "?uid=" + cheat.uid, 404},
        {"a deleted account's", "?uid=" + gone.uid, 404},
        {"a best removed from the record", "?uid=" + reset.uid, 404},
        {"a player who never played", "?uid=" + idle.uid, 404},
        {"nobody", "?uid=nobody", 404},
        {"past the best level", "?uid=" + star.uid + "&from=3", 404},
        {"no uid", "", 400},
        {"a uid that is no key", "?uid=a%2Fb", 400},
        {"level 0", "?uid=" + star.uid + "&from=0", 400},
        {"a from that is no number", "?uid=" + star.uid + "&from=1x", 400},
        {"a broken query", "?uid=%zz", 400},
    };
    for (const Case& c : refused) {
        Answer a = best(c.query);
        EXPECT_EQ(a.status, c.status) << c.name << ": " << a.raw;
        EXPECT_FALSE(a.body.contains("levels")) << c.name;
    }
    EXPECT_EQ(s.Call("POST", "/v1/runs/best?uid=" + star.uid, "{}").status, 405);
    // An open board keeps no proofs to show.
    EXPECT_EQ(Server().Call("GET", "/v1/runs/best?uid=" + star.uid).status, 404);
}

PF_STORE_SUITE(RunsTest);

}  // namespace
}  // namespace cloudtest
