// Watching a verified run: the answer's proofs checked before anything
// plays, and the playback in the level screen frame for frame the
// verifier's replay, whatever the watcher does meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Scripts/persistence/Base64.h"
#include "Scripts/proof/WatchedRun.h"
#include "runner/InputScript.h"
#include "runner/ProofReplay.h"
#include "runner/WatchPlayer.h"
#include "platform/services/client/CloudDatabase.h"
#include "tests/support/CannedHttp.h"
#include "tests/support/ShellRun.h"
#include "tests/support/TempFolder.h"
#include "wire/RunFields.h"

namespace {

using nlohmann::json;
using proof::End;
using proof::LevelProof;

std::string Base64Of(const LevelProof& p) {
    // The encoder is given a pointer and a length, so the encoded proof needs a named local that
    // lives through the call.
    const std::string bytes = proof::Encode(p);
    return Base64::Encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// A run of two autoplayed levels, the second on from the first; shared (each is a few thousand frames).
const std::vector<LevelProof>& TwoLevels() {
    // The lambda runs once, on the first call, and every test in this program shares its result.
    // The vector is const, so a test that wants a changed proof copies it first.
    static const std::vector<LevelProof> levels = [] {
        std::vector<LevelProof> out;
        out.push_back(runner::PlayAutoplayProof({0, 3, false, 41, 0}));
        // The last value is the score the level starts from. The second level takes the first
        // one's endScore, which is what makes the two chain, so they have to be played in this
        // order.
        out.push_back(runner::PlayAutoplayProof({1, 3, false, 42, out[0].endScore}));
        return out;
    }();
    return levels;
}

// Builds an answer that WatchedRun::From accepts: levels numbered from 1, each with the score its
// proof ends at. The tests then spoil single parts of it.
services::BestRunProofs AnswerOf(const std::vector<LevelProof>& levels) {
    services::BestRunProofs a;
    a.uid = "u1";
    a.runId = "r1";
    for (size_t i = 0; i < levels.size(); ++i)
        a.levels.push_back({static_cast<int>(i + 1), levels[i].endScore, Base64Of(levels[i])});
    // Scores carry on from level to level, so the last endScore is the run's. `levels` must not be
    // empty, as back() needs an element.
    a.score = levels.back().endScore;
    return a;
}

proof::WatchedRun Watched(const std::vector<LevelProof>& levels) {
    auto run = proof::WatchedRun::From(AnswerOf(levels));
    // The reason is recorded first because std::get below throws when From gave back an error
    // text, and the exception itself would not say why.
    if (auto* why = std::get_if<std::string>(&run)) ADD_FAILURE() << *why;
    return std::get<proof::WatchedRun>(run);
}

TEST(WatchedRun, AnswersThatAreNotTheVerifiedGameAreRefused) {
    // The last case marks this level Failed and expects a refusal for that alone, so it has to be
    // a won level to begin with.
    ASSERT_EQ(TwoLevels()[0].end, End::Complete);
    // `spoil` breaks one thing in a good answer; `error` is a piece of the refusal text, enough to
    // tell that the intended check refused it and not another.
    struct Case {
        const char* name;
        std::function<void(services::BestRunProofs&)> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"no levels", [](auto& a) { a.levels.clear(); }, "no levels"},
        {"not Base64", [](auto& a) { a.levels[0].proofBase64 = "%%%"; }, "not Base64"},
        {"not a proof", [](auto& a) { a.levels[1].proofBase64 = "AAAA"; }, "level 2: "},
        {"another rules version", [](auto& a) {
             LevelProof p = TwoLevels()[0];
             // Only the version number changes before the proof is encoded again, so it still
             // decodes and its scores still match.
             p.rulesVersion = proof::kRulesVersion + 1;
             a.levels[0].proofBase64 = Base64Of(p);
         }, "rules version"},
        {"a score the proof does not reach", [](auto& a) { a.levels[0].score += 1; }, "ends at"},
        {"levels that do not chain", [](auto& a) { std::swap(a.levels[0], a.levels[1]); }, "does not start where"},
        {"a best the run never reached", [](auto& a) { a.score += 5; }, "not at its best"},
        {"a level after a lost one", [](auto& a) {
             LevelProof lost = TwoLevels()[0];
             // endScore stays as it was, so the second level still starts where this one ends, and
             // only the loss is left to refuse.
             lost.end = End::Failed;
             a.levels[0].proofBase64 = Base64Of(lost);
         }, "follows a lost level"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new good answer, so one case's damage does not carry over to the
        // next.
        services::BestRunProofs a = AnswerOf(TwoLevels());
        c.spoil(a);
        auto run = proof::WatchedRun::From(a);
        ASSERT_TRUE(std::holds_alternative<std::string>(run)) << c.name;
        EXPECT_NE(std::get<std::string>(run).find(c.error), std::string::npos) << c.name << ": " << std::get<std::string>(run);
    }
    // A first page of a longer run need not end at the best.
    services::BestRunProofs page = AnswerOf({TwoLevels()[0]});
    // The same mismatch as in the "not at its best" case, but with `next` set: the score belongs
    // to level 2, which a later page brings, so From must accept it.
    page.score = TwoLevels()[1].endScore;
    page.next = 2;
    EXPECT_TRUE(std::holds_alternative<proof::WatchedRun>(proof::WatchedRun::From(page)));
}

TEST(WatchedRun, TheServiceAnswerIsCheckedForItsShape) {
    // The levels start at 3, not 1, because an answer may be a later page of a run. What counts is
    // that they follow one another without a gap.
    const json good = {{"uid", "u1"}, {"runId", "r1"}, {"score", 900},
                       {"levels", {{{"level", 3}, {"score", 500}, {"proof", "QQ=="}}, {{"level", 4}, {"score", 900}, {"proof", "QQ=="}}}}};
    auto ok = services::CloudDatabase::ParseBestRun(good);
    // The streamed std::get is evaluated only when the assertion fails, so it does not throw for a
    // good answer.
    ASSERT_TRUE(std::holds_alternative<services::BestRunProofs>(ok)) << std::get<std::string>(ok);
    EXPECT_EQ(std::get<services::BestRunProofs>(ok).levels[1].level, 4);
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
    };
    // Each change breaks one rule and keeps the others. For level 0, both numbers move, to 0 and
    // 1, so they still follow each other and only the zero is wrong. For `next`, 9 is given where
    // the last level is 4 and 5 would follow.
    const Case cases[] = {
        {"not an object", [](json& j) { j = json::array(); }},
        {"no uid", [](json& j) { j.erase("uid"); }},
        {"a score that is text", [](json& j) { j["score"] = "900"; }},
        {"levels that are no list", [](json& j) { j["levels"] = "x"; }},
        {"no levels", [](json& j) { j["levels"] = json::array(); }},
        {"a level without its proof", [](json& j) { j["levels"][1].erase("proof"); }},
        {"a proof that is a number", [](json& j) { j["levels"][0]["proof"] = 5; }},
        {"levels out of order", [](json& j) { j["levels"][1]["level"] = 6; }},
        {"level 0", [](json& j) { j["levels"][0]["level"] = 0; j["levels"][1]["level"] = 1; }},
        {"a next that does not follow", [](json& j) { j["next"] = 9; }},
        {"too many levels", [](json& j) {
             // Adds kMaxBestLevelsPerAnswer levels to the two already there, two over the limit.
             // Numbering goes on from 5, so the count alone is at fault.
             for (int n = 5; n < 5 + wire::run::kMaxBestLevelsPerAnswer; ++n)
                 j["levels"].push_back({{"level", n}, {"score", 900}, {"proof", "QQ=="}});
         }},
        {"proofs over the answer's bound", [](json& j) {
             // The first proof alone is kMaxBestProofTextBytes long, so the second one's 102400
             // characters take the sum over it while the number of levels stays at two.
             j["levels"][0]["proof"] = std::string(wire::run::kMaxBestProofTextBytes, 'A');
             j["levels"][1]["proof"] = std::string(100 * 1024, 'A');
         }},
    };
    for (const Case& c : cases) {
        json j = good;
        c.spoil(j);
        EXPECT_TRUE(std::holds_alternative<std::string>(services::CloudDatabase::ParseBestRun(j))) << c.name;
    }
}

// Plays the player's level to its end, doing `meddle` before each tick.
void PlayToTheEnd(runner::WatchPlayer& player, const std::function<void(int tick)>& meddle) {
    // The tick limit turns a playback that never ends into a failure below instead of a test that
    // hangs.
    for (int tick = 0; !player.levelOver() && tick < 400000; ++tick) {
        meddle(tick);
        player.Tick();
    }
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on with its own
    // checks.
    ASSERT_TRUE(player.levelOver());
}

TEST(WatchPlayer, PausesSpeedsAndTheWatchersInputLeaveTheVerifiedGameAsItWas) {
    // The first level with a pause of its own in the middle, which the replay keeps where it was.
    std::vector<LevelProof> levels = TwoLevels();
    LevelProof& first = levels[0];
    const uint32_t mid = first.frames / 2;
    uint8_t heldAtMid = 0;
    std::vector<proof::InputChange> input;
    // Keeps the changes before the middle and remembers the last one's actions, which are what is
    // held when the pause begins. With no earlier change that is 0.
    for (const proof::InputChange& c : first.input)
        if (c.frame < mid) input.push_back(c), heldAtMid = c.actions;
    // The pause bit is added to the held actions, so pausing does not also release a key. The
    // entry 90 frames later holds the same actions without the bit.
    input.push_back({mid, static_cast<uint8_t>(heldAtMid | proof::kPausedBit)});
    input.push_back({mid + 90, heldAtMid});
    // Changes from mid to mid + 90 are dropped so that frame numbers keep rising. With mid at 1000
    // the list has changes below 1000, then 1000, 1090, and those above 1090.
    for (const proof::InputChange& c : first.input)
        if (c.frame > mid + 90) input.push_back(c);
    first.input = input;
    // Playback is measured against the verifier's replay of the edited input, not against the
    // proof's own endScore, which the edit leaves untouched.
    const runner::ReplayResult verifier[] = {runner::Replay(levels[0]), runner::Replay(levels[1])};

    runner::WatchPlayer player(Watched({levels[0], levels[1]}), nullptr);
    // Asking for 3 must leave the speed at 1.
    player.SetSpeed(3);
    EXPECT_EQ(player.speed(), 1);
    // The watcher pauses, changes speed, and holds keys and taps the field all along.
    PlayToTheEnd(player, [&player](int tick) {
        // The last 50 of every 300 ticks are paused, and the speed changes every 500. The pauses
        // beginning at ticks 250, 550 and 1150 so fall under three different entries of kSpeeds.
        player.SetPaused(tick % 300 >= 250);
        player.SetSpeed(runner::WatchPlayer::kSpeeds[(tick / 500) % 3]);
        // This is the input of the engine the level plays in, so the presses would disturb the
        // game if the player let them through. Left and Right are never released, so from tick 3
        // on both are held.
        engine::Input& in = player.engine().input();
        in.SetKey(tick % 7 < 3 ? engine::Key::Left : engine::Key::Right, true);
        in.SetKey(engine::Key::Space, tick % 5 == 0);
        in.SetAction(engine::GameAction::SoftDrop, tick % 11 < 4);
        in.PressButton("Jump");
        in.SetPointer(200, 600, tick % 2 == 0);
    });
    // frame() counts frames of the game, not calls of Tick, so pauses and speeds must not show in
    // it.
    EXPECT_EQ(player.frame(), verifier[0].frames);
    EXPECT_EQ(player.endState(), verifier[0].state);
    EXPECT_EQ(player.endState()["score"], verifier[0].score);

    ASSERT_TRUE(player.HasNextLevel());
    // Called right after the level's end, before the automatic change is due, so this checks the
    // watcher's own step to the next level.
    ASSERT_TRUE(player.NextLevel());
    EXPECT_EQ(player.level().level, 2);
    PlayToTheEnd(player, [&player](int) { player.SetSpeed(4); });
    EXPECT_EQ(player.frame(), verifier[1].frames);
    EXPECT_EQ(player.endState(), verifier[1].state);
    EXPECT_FALSE(player.HasNextLevel());
    EXPECT_FALSE(player.NextLevel());
    // After its end the level's dialog goes on showing; the field stays as it ended.
    for (int i = 0; i < 30; ++i) player.Tick();
    EXPECT_EQ(player.endState(), verifier[1].state);
}

// A cleared level goes on to the next by itself after its pause, which a
// paused replay holds; the run's last level stays where it ended.
TEST(WatchPlayer, AClearedLevelGoesOnByItselfUnlessPaused) {
    runner::WatchPlayer player(Watched(TwoLevels()), nullptr);
    player.SetSpeed(4);
    // -1 means that no change of level is coming: here because the level is still being played,
    // and at the end of the test because there is no further level.
    EXPECT_EQ(player.TicksToNextLevel(), -1);
    PlayToTheEnd(player, [](int) {});
    const int wait = runner::WatchPlayer::kNextLevelAfterTicks;
    EXPECT_EQ(player.TicksToNextLevel(), wait - 1);  // the tick it ended in counts
    for (int i = 0; i < wait / 2; ++i) player.Tick();
    player.SetPaused(true);
    // Read after pausing. Ten times the full wait then passes, so a countdown that ran on during a
    // pause would certainly have changed the level.
    const int left = player.TicksToNextLevel();
    for (int i = 0; i < 10 * wait; ++i) player.Tick();
    EXPECT_EQ(player.level().level, 1);
    EXPECT_EQ(player.TicksToNextLevel(), left);
    player.SetPaused(false);
    // These ticks bring the countdown to 0 but do not change the level yet; that takes one tick
    // more.
    for (int i = 0; i < left; ++i) player.Tick();
    EXPECT_EQ(player.level().level, 1);
    EXPECT_EQ(player.TicksToNextLevel(), 0);
    // This tick both changes the level and plays its first frames. frame() is 4 at once, so the
    // speed set before the first level carries over.
    player.Tick();
    EXPECT_EQ(player.level().level, 2);
    EXPECT_FALSE(player.levelOver());
    EXPECT_EQ(player.frame(), 4u);  // its first tick, at the watcher's speed

    // The level it went on to plays as the verifier played it.
    const runner::ReplayResult verifier = runner::Replay(TwoLevels()[1]);
    PlayToTheEnd(player, [](int) {});
    EXPECT_EQ(player.endState(), verifier.state);
    EXPECT_EQ(player.TicksToNextLevel(), -1);
    // Twice the usual wait, to show that the last level neither moves on nor changes its end
    // state.
    for (int i = 0; i < 2 * wait; ++i) player.Tick();
    EXPECT_EQ(player.level().level, 2);
    EXPECT_EQ(player.endState(), verifier.state);
}

}  // namespace

namespace {

// `from` is the number of the first level wanted: 1 to begin with, then the `next` of the answer
// before.
std::string BestTarget(const std::string& uid, int from) {
    return "/v1/runs/best?uid=" + uid + "&from=" + std::to_string(from);
}

// The JSON form of an answer, with levels numbered up from `first`. A `next` of 0 leaves the key
// out, which marks the last page. The uid is fixed at "u1", whoever is asked for.
json AnswerJson(const std::vector<LevelProof>& levels, int first, int score, int next) {
    json out = {{"uid", "u1"}, {"runId", "r1"}, {"score", score}, {"levels", json::array()}};
    for (size_t i = 0; i < levels.size(); ++i)
        out["levels"].push_back({{"level", first + static_cast<int>(i)}, {"score", levels[i].endScore}, {"proof", Base64Of(levels[i])}});
    if (next) out["next"] = next;
    return out;
}

// Runs the real program. Its error output is joined to its normal output, so `out` holds whatever
// it printed, and the quotes keep the shell from reading the target.
testsupport::ShellResult Watch(const std::string& target, const testsupport::TempFolder& folder) {
    return testsupport::RunShell(std::string(PILLFALL_BINARY) + " --headless --data-dir " + folder.path() +
                                 " --watch '" + target + "' 2>&1");
}

// The whole headless path: the run fetched over HTTP in two answers, played, and each level's end printed.
TEST(WatchHeadless, PlaysTheFetchedRunToTheVerifiersEnds) {
    const std::vector<LevelProof>& run = TwoLevels();
    const int best = static_cast<int>(run[1].endScore);
    // Both pages carry the best of the whole run. The first one's `next` of 2 is what sends the
    // program back for the second.
    testsupport::CannedHttp http({
        {BestTarget("u1", 1), {200, AnswerJson({run[0]}, 1, best, 2).dump()}},
        {BestTarget("u1", 2), {200, AnswerJson({run[1]}, 2, best, 0).dump()}},
    });
    ASSERT_GT(http.port(), 0);
    testsupport::TempFolder folder("watch-headless");
    const testsupport::ShellResult r = Watch(http.url() + ":u1", folder);
    ASSERT_EQ(r.code, 0) << r.out;
    // Other lines may come before the result, so parsing starts at the first brace.
    const json out = json::parse(r.out.substr(r.out.find('{')));
    EXPECT_EQ(out["score"], best);
    ASSERT_EQ(out["levels"].size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const runner::ReplayResult verifier = runner::Replay(run[i]);
        EXPECT_EQ(out["levels"][i]["frames"], verifier.frames);
        // The printed state has been through text, so the verifier's goes the same way before the
        // two are compared.
        EXPECT_EQ(out["levels"][i]["state"], json::parse(verifier.state.dump())) << i;
    }
}

TEST(WatchHeadless, AGameThatCannotBeWatchedIsOneLineAndStatusOne) {
    const std::vector<LevelProof>& run = TwoLevels();
    // Shape, numbering and scores stay good, so this answer gets past the parser and is refused
    // only when the proofs are decoded.
    json damaged = AnswerJson(run, 1, static_cast<int>(run[1].endScore), 0);
    damaged["levels"][1]["proof"] = "AAAA";
    // "other" is answered with the run of "u1", which must be refused as another player's. For
    // "gone", the service's own message is what the watcher gets to read.
    testsupport::CannedHttp http({
        {BestTarget("gone", 1), {404, R"({"error":{"code":1,"message":"This player has no verified game to watch"}})"}},
        {BestTarget("junk", 1), {200, "<html>not json"}},
        {BestTarget("odd", 1), {200, R"({"uid":"odd","levels":[]})"}},
        {BestTarget("u1", 1), {200, damaged.dump()}},
        {BestTarget("other", 1), {200, AnswerJson(run, 1, static_cast<int>(run[1].endScore), 0).dump()}},
    });
    testsupport::TempFolder folder("watch-refused");
    // A port nothing listens on: bound and closed again.
    int closedPort = 0;
    {
        testsupport::CannedHttp gone({});
        closedPort = gone.port();
    }
    struct Case {
        std::string target;
        const char* line;
    };
    const Case cases[] = {
        {http.url() + ":gone", "pillfall: This player has no verified game to watch."},
        {http.url() + ":junk", "pillfall: Could not load this game: The service gave an answer that is not JSON"},
        {http.url() + ":odd", "pillfall: Could not load this game: Unexpected answer: the answer is not a run's proofs"},
        {http.url() + ":u1", "pillfall: Could not load this game: the service's answer is damaged (level 2: "},
        {http.url() + ":other", "pillfall: Could not load this game: Unexpected answer: another player's run"},
        {"http://127.0.0.1:" + std::to_string(closedPort) + ":u1", "pillfall: Could not load this game: no connection to the service."},
        {"u1", "pillfall: --watch: expected URL:UID"},
        {"ftp://host:u1", "pillfall: --watch: expected URL:UID"},
    };
    for (const Case& c : cases) {
        const testsupport::ShellResult r = Watch(c.target, folder);
        EXPECT_NE(r.code, 0) << c.target;
        // rfind from position 0 finds the text only at the very start, so `line` may be just the
        // beginning of the message.
        EXPECT_EQ(r.out.rfind(c.line, 0), 0u) << c.target << ": " << r.out;
        // Exactly one line break: error output is in here too, so a stray log line beside the
        // message would fail the case.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.target << ": " << r.out;
    }
}

}  // namespace
