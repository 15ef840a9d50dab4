// A row's Watch on the start screen: the run is fetched (all of it) and
// checked before the app may take it; one that cannot be watched is one
// line under the board, and nothing is handed to the app.
#include "OnlineFixture.h"
#include "Scripts/persistence/Base64.h"
#include "Scripts/proof/LevelProof.h"
#include "tests/support/CannedHttp.h"

namespace onlinetest {
namespace {

using nlohmann::json;

// Two levels that chain (no replay is asked of them here: only their claims are read).
std::vector<proof::LevelProof> TwoLevels() {
    proof::LevelProof a;
    a.seed = 5;
    a.end = proof::End::Complete;
    a.endScore = 900;
    a.frames = 600;
    a.input = {{2, 1}, {40, 0}};
    proof::LevelProof b = a;
    b.virusLevel = 1;
    b.seed = 6;
    b.startScore = 900;
    b.endScore = 2100;
    b.end = proof::End::Failed;
    return {a, b};
}

json Level(int n, const proof::LevelProof& p) {
    const std::string bytes = proof::Encode(p);
    return {{"level", n}, {"score", p.endScore},
            {"proof", Base64::Encode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})}};
}

std::string Target(const std::string& uid, int from) { return "/v1/runs/best?uid=" + uid + "&from=" + std::to_string(from); }

class Watch : public OnlineFixture {};

TEST_F(Watch, ARowsWatchFetchesTheWholeRunOrSaysWhyNot) {
    const auto levels = TwoLevels();
    json bad = {{"uid", "bad"}, {"runId", "r"}, {"score", 2100}, {"levels", {Level(1, levels[0]), Level(2, levels[1])}}};
    bad["levels"][1]["score"] = 2000;
    testsupport::CannedHttp http({
        {"/v1/runs", {200, R"({"scores":"verified"})"}},
        // A run in two answers.
        {Target("star", 1), {200, json{{"uid", "star"}, {"runId", "r"}, {"score", 2100}, {"levels", {Level(1, levels[0])}}, {"next", 2}}.dump()}},
        {Target("star", 2), {200, json{{"uid", "star"}, {"runId", "r"}, {"score", 2100}, {"levels", {Level(2, levels[1])}}}.dump()}},
        {Target("gone", 1), {404, R"({"error":{"code":1,"message":"This player has no verified game to watch"}})"}},
        {Target("bad", 1), {200, bad.dump()}},
        {Target("busy", 1), {429, R"({"error":{"code":13,"message":"We have blocked all requests. Try again in 60 minutes."}})"}},
        // Its second answer is another run's.
        {Target("mixed", 1), {200, json{{"uid", "mixed"}, {"runId", "r"}, {"score", 2100}, {"levels", {Level(1, levels[0])}}, {"next", 2}}.dump()}},
        {Target("mixed", 2), {200, json{{"uid", "mixed"}, {"runId", "other"}, {"score", 2100}, {"levels", {Level(2, levels[1])}}}.dump()}},
    });
    ASSERT_GT(http.port(), 0);
    Launch({}, http.url());
    Boot();

    struct Case {
        const char* uid;
        const char* notice;  // "" for a run handed to the app
    };
    const Case cases[] = {
        {"star", ""},
        {"gone", "This player has no verified game to watch."},
        {"busy", "Too many games watched from here: try again later."},
        {"bad", "Could not load this game: the service's answer is damaged (level 2: its proof ends at 2100, the answer says 2000)."},
        {"mixed", "Could not load this game: the service's answer is damaged (the next answer is of another run)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        online().WatchBestRun(c.uid);
        EXPECT_TRUE(online().WatchLoading());
        EXPECT_EQ(Text(ui_->watchNoticeText), UIManagerScript::kWatchLoadingText);
        online().WatchBestRun("gone");  // a second Watch while the first loads is not taken
        ASSERT_TRUE(RunUntil([&] { return !online().WatchLoading(); }));
        Settle(0.1f);
        std::optional<proof::WatchedRun> run = online().TakeWatchRequest();
        EXPECT_EQ(Text(ui_->watchNoticeText), c.notice);
        EXPECT_EQ(Shown(ui_->watchNotice), *c.notice != '\0');
        if (*c.notice) {
            EXPECT_FALSE(run);
            continue;
        }
        ASSERT_TRUE(run);
        EXPECT_EQ(run->uid, "star");
        ASSERT_EQ(run->levels.size(), 2u);
        EXPECT_EQ(run->levels[1].proof, levels[1]);
        EXPECT_FALSE(online().TakeWatchRequest());  // handed over once
    }
}

}  // namespace
}  // namespace onlinetest
